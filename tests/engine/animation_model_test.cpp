/*
 * Checks the animation engine's document model through its C-style entry points and its internal
 * factory functions. A document comes from EfxCreate and is released through EfxDestroy by a
 * unique_ptr deleter. Objects and actions are built from four-character tags, and tags the
 * factories don't know yield base records with type or kind 0. Object operations go through each
 * record's ops table: activate selects or creates a per-script instance, and the setters then
 * change that current instance. Later tests cover clearing a document that has a running playback
 * timer, converting picture pixels to the engine palette during preparation, and sending the info
 * text to the message host.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../support/engine_messages.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "host/message_host.h"
#include "playback_fixtures.h"
#include "zinga32.h"

namespace engine {
namespace {

struct DocumentDeleter {
    // The document must be released through EfxDestroy rather than delete, so DocumentHandle
    // carries this deleter.
    void operator()(EngineDocument* document) const { EfxDestroy(document); }
};
using DocumentHandle = std::unique_ptr<EngineDocument, DocumentDeleter>;

DocumentHandle newDocument() {
    return DocumentHandle(EfxCreate());
}

TEST(AnimationModel, NewDocumentHasTheDefaults) {
    DocumentHandle document = newDocument();
    // A null handle would make every later field check dereference null, so ASSERT stops the test
    // here.
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->stage.width, 640);
    EXPECT_EQ(document->stage.height, 480);
    EXPECT_EQ(document->stage.frameDuration, 1);
    // frameInterval is derived from stage.frameDuration; the next test but one traces how a
    // duration of 1 gives 33.
    EXPECT_EQ(document->frameInterval, 33u);
    EXPECT_EQ(document->stage.flags, 0x4003);
    EXPECT_EQ(document->globalScale, 100);
    EXPECT_TRUE(document->infoText.empty());
    EXPECT_TRUE(document->headerText.empty());
    EXPECT_EQ(document->transitionKind, -1);
    EXPECT_EQ(document->paletteNumber, 0);
    // A fresh document's engine palette is compared by value against built-in palette 0, matching
    // paletteNumber 0.
    EXPECT_EQ(document->enginePalette, builtinPalette(0));
    // Defaults alone don't count as loaded; the clear test shows that adding objects, actions and
    // scripts makes this non-zero.
    EXPECT_EQ(EfxIsLoaded(document.get()), 0);
}

TEST(AnimationModel, StageHeaderBytesRoundTrip) {
    // This is the serialized form of a default-constructed header, compared byte for byte, so any
    // change to field order, size or byte order shows up here.
    const std::uint8_t expected[StageHeader::kSize] = {0x01, 0x00, 0x03, 0x40, 0x80, 0x02,
                                                       0xE0, 0x01, 0x01, 0x00, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const StageHeader header;
    const auto bytes = header.toBytes();
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof expected));

    // Field values at the edges of their types (a negative width, 32767, 65535 and full 32-bit
    // reserved words) check that fromBytes reads back exactly what toBytes wrote.
    StageHeader odd;
    odd.version = 7;
    odd.flags = 0xB4F5;
    odd.width = -3;
    odd.height = 32767;
    odd.frameDuration = 65535;
    odd.reserved1 = 0x12345678;
    odd.reserved2 = 0x9ABCDEF0;
    const auto oddBytes = odd.toBytes();
    EXPECT_EQ(StageHeader::fromBytes(oddBytes), odd);
}

TEST(AnimationModel, FrameIntervalRoundsToMilliseconds) {
    // The expected values match duration * 1000 / 30 rounded to the nearest millisecond: 1 gives
    // 33.33, so 33, and 2 gives 66.67, so 67.
    EXPECT_EQ(frameIntervalFor(1), 33u);
    EXPECT_EQ(frameIntervalFor(2), 67u);
    EXPECT_EQ(frameIntervalFor(30), 1000u);
    // 65535 * 1000 is 65,535,000, which still fits in 32 bits, and dividing by 30 gives exactly
    // 2,184,500.
    EXPECT_EQ(frameIntervalFor(65535), 2184500u);
}

TEST(AnimationModel, UnknownTagsGiveBaseRecords) {
    DocumentHandle document = newDocument();
    // EFX_FOURCC packs the four characters into one tag value; BLOB is not a tag the object
    // factory knows.
    EngineObject* object = EfxCreateObject(document.get(), EFX_FOURCC('B', 'L', 'O', 'B'));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, 0u);
    // Base records make no instance when activated, so the setters have nothing to
    // write to and change nothing.
    object->ops.activate(*object, 1, 0, 30);
    EXPECT_TRUE(object->instances.empty());
    EXPECT_EQ(object->currentInstance, nullptr);
    object->ops.setPosition(*object, 5, 5);
    object->ops.setSize(*object, 7, 7);
    EXPECT_TRUE(object->instances.empty());
    EXPECT_EQ(object->currentInstance, nullptr);
    // The test owns records it created outside the document, so it deletes them itself.
    delete object;

    // A null document is accepted when creating an action.
    EngineAction* action = EfxCreateAction(nullptr, EFX_FOURCC('N', 'O', 'P', 'E'));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->kind, 0u);
    delete action;
}

TEST(AnimationModel, KnownTagsKeepTheirType) {
    DocumentHandle document = newDocument();
    for (const char* tag :
         {"BITM", "SPRT", "TEXT", "SHAP", "POLY", "WAVE", "MIDI", "MOVY", "PALT", "GRUP"}) {
        std::unique_ptr<EngineObject> object(
            EfxCreateObject(document.get(), EFX_FOURCC(tag[0], tag[1], tag[2], tag[3])));
        ASSERT_NE(object, nullptr) << tag;
        // fourCCText turns the stored tag back into its four characters, so this checks the known
        // tag is kept unchanged in type.
        EXPECT_EQ(fourCCText(object->type), tag);
        // Each object records the document it was created for.
        EXPECT_EQ(object->document, document.get());
    }
    for (const char* tag :
         {"POSN", "PATH", "ROTR", "SCAL", "BSTR", "LAYR", "COLR", "TRAN", "BROP", "GRAD",
          "PALA", "VOLS", "WAIT", "LOOP", "LINK", "TMPO", "TEST", "TRNS", "PAMB", "LINE"}) {
        std::unique_ptr<EngineAction> action(
            EfxCreateAction(nullptr, EFX_FOURCC(tag[0], tag[1], tag[2], tag[3])));
        ASSERT_NE(action, nullptr) << tag;
        EXPECT_EQ(fourCCText(action->kind), tag);
    }
}

TEST(AnimationModel, RecordsStartWithTheirDefaults) {
    struct ObjectCase {
        const char* tag;
        // Expected values for each record type; TEXT differs from the others in textBoxWidth,
        // faceName and instance fill.
        std::uint16_t shapeKind, shapeWidth, shapeHeight;
        std::int16_t textBoxWidth;
        const char* faceName;
        std::uint16_t waveFormatTag;
        ColorRef instanceFill;
    };
    for (const ObjectCase c : {
             ObjectCase{"SHAP", shape_kind::kEllipse, 100, 100, 0, "", 1, 0x808080},
             ObjectCase{"TEXT", 0, 0, 0, -1, "Modern", 1, 0xFF000000},
             ObjectCase{"BITM", 0, 0, 0, 0, "", 1, 0x808080},
             ObjectCase{"WAVE", 0, 0, 0, 0, "", 1, 0x808080},
             ObjectCase{"PALT", 0, 0, 0, 0, "", 1, 0x808080},
         }) {
        // The brace list carries a trailing 0, so fourCC receives a terminated five-character
        // array.
        auto o = createObject(nullptr, fourCC({c.tag[0], c.tag[1], c.tag[2], c.tag[3], 0}));
        EXPECT_EQ(o->shapeKind, c.shapeKind) << c.tag;
        EXPECT_EQ(o->shapeWidth, c.shapeWidth) << c.tag;
        EXPECT_EQ(o->shapeHeight, c.shapeHeight) << c.tag;
        EXPECT_EQ(o->textBoxWidth, c.textBoxWidth) << c.tag;
        EXPECT_EQ(o->faceName, c.faceName) << c.tag;
        EXPECT_EQ(o->waveFormat.formatTag, c.waveFormatTag) << c.tag;
        // paletteObject starts at -1 for every tested type; a test below sets it to 0 to pick the
        // first object of the document.
        EXPECT_EQ(o->paletteObject, -1) << c.tag;
        // A palette object's entries start zero like every other field of a record.
        EXPECT_EQ(o->palette, Palette{}) << c.tag;
        o->ops.activate(*o, 0, 0, 30);
        // Only types whose activate makes an instance reach these checks; WAVE makes none, as the
        // next test shows, so its instance fill is never checked.
        if (o->currentInstance) {
            const ObjectInstance& i = *o->currentInstance;
            EXPECT_EQ(i.fillColour, c.instanceFill) << c.tag;
            EXPECT_EQ(i.penColour, 0u) << c.tag;
            EXPECT_EQ(i.layer, 16) << c.tag;
            EXPECT_EQ(i.scale, 100) << c.tag;
            EXPECT_EQ(i.keyColour, -1) << c.tag;
            EXPECT_EQ(i.mirrorFlags, 0) << c.tag;
            // The drawn fields start at -1 while mirrorFlags starts at 0, so the two sides differ
            // on a new instance.
            EXPECT_EQ(i.drawnMirrorFlags, -1) << c.tag;
            EXPECT_EQ(i.drawnLineWidth, -1) << c.tag;
        }
    }

    struct ActionCase {
        const char* tag;
        // A plain function pointer is enough because each lambda below captures nothing.
        bool (*holdsDefault)(const EngineAction&);
    };
    for (const ActionCase c : {
             ActionCase{
                 "SCAL",
                 [](const EngineAction& a) { return a.scaleStart == 100 && a.scaleEnd == 100; }},
             ActionCase{"BSTR",
                        [](const EngineAction& a) {
                            return a.stretchStartWidth == 100 && a.stretchStartHeight == 100 &&
                                   a.stretchEndWidth == 100 && a.stretchEndHeight == 100;
                        }},
             ActionCase{"LAYR", [](const EngineAction& a) { return a.layer == 16; }},
             ActionCase{"COLR",
                        [](const EngineAction& a) {
                            return a.penColour == 0 && a.fillColour == 0x808080;
                        }},
             ActionCase{"TRAN", [](const EngineAction& a) { return a.keyColour == 255; }},
             ActionCase{
                 "BROP",
                 [](const EngineAction& a) { return a.blitMode == 0 && a.blitKeyColour == 255; }},
             ActionCase{"PALA",
                        [](const EngineAction& a) {
                            return a.paletteFirst == 10 && a.paletteLast == 245 &&
                                   a.palettePeriod == 1;
                        }},
             ActionCase{"VOLS",
                        [](const EngineAction& a) {
                            return a.volumeStart == 255 && a.volumeEnd == 255 &&
                                   a.balanceStart == 128 && a.balanceEnd == 128;
                        }},
             ActionCase{
                 "WAIT",
                 [](const EngineAction& a) { return a.isLoop == 0 && a.loopRepeatCount == 0; }},
             ActionCase{
                 "LOOP",
                 [](const EngineAction& a) { return a.isLoop == 1 && a.loopRepeatCount == 0; }},
             ActionCase{"LINK",
                        [](const EngineAction& a) {
                            return a.linkLeft == 0 && a.linkTop == 0 && a.linkRight == 100 &&
                                   a.linkBottom == 100 && a.linkKind == 0 && a.linkTarget == 0 &&
                                   !a.linkText;
                        }},
             ActionCase{"TRNS",
                        [](const EngineAction& a) {
                            return a.transitionKind == 0 && a.transitionSteps == 30;
                        }},
         }) {
        auto a = createAction(fourCC({c.tag[0], c.tag[1], c.tag[2], c.tag[3], 0}));
        EXPECT_TRUE(c.holdsDefault(*a)) << c.tag;
    }
}

TEST(AnimationModel, WaveOperationsOnlySetThePlayFlags) {
    auto wave = createObject(nullptr, fourCC("WAVE"));
    // A wave only raises shouldPlay on activate and creates no instance, so instance setters have
    // nothing to change.
    wave->ops.activate(*wave, 1, 0, 30);
    EXPECT_TRUE(wave->instances.empty());
    EXPECT_EQ(wave->currentInstance, nullptr);
    EXPECT_EQ(wave->shouldPlay, 1);

    wave->isPlaying = 1;
    // reset clears both shouldPlay and isPlaying, even when playback had already begun.
    wave->ops.reset(*wave);
    EXPECT_EQ(wave->shouldPlay, 0);
    EXPECT_EQ(wave->isPlaying, 0);

    wave->shouldPlay = 1;
    wave->isPlaying = 1;
    // restart behaves like reset here: both flags drop to 0 and still no instance exists.
    wave->ops.restart(*wave);
    EXPECT_EQ(wave->shouldPlay, 0);
    EXPECT_EQ(wave->isPlaying, 0);
    EXPECT_TRUE(wave->instances.empty());
}

TEST(AnimationModel, ThreeScriptsGiveThreeInstances) {
    auto picture = createObject(nullptr, fourCC("BITM"));
    picture->ops.activate(*picture, 1, 0, 30);
    ASSERT_NE(picture->currentInstance, nullptr);
    picture->ops.setPosition(*picture, 120, 45);
    picture->ops.setLayer(*picture, 3);

    picture->ops.activate(*picture, 2, 0, 30); // copy of the first as it stands
    ASSERT_EQ(picture->instances.size(), 2u);
    // Activating with a new script id makes that script's instance current, so later setters
    // change it and leave the first alone.
    EXPECT_EQ(picture->currentInstance->scriptId, 2u);
    EXPECT_EQ(picture->currentInstance->position.x, 120);
    EXPECT_EQ(picture->currentInstance->position.y, 45);
    EXPECT_EQ(picture->currentInstance->layer, 3);
    picture->ops.setPosition(*picture, 7, 8);

    picture->ops.activate(*picture, 3, 0, 30); // fresh defaults
    ASSERT_EQ(picture->instances.size(), 3u);
    EXPECT_EQ(picture->currentInstance->position.x, 0);
    EXPECT_EQ(picture->currentInstance->layer, 16);

    picture->ops.activate(*picture, 1, 0, 30); // an existing instance is selected again
    EXPECT_EQ(picture->instances.size(), 3u);
    EXPECT_EQ(picture->currentInstance->position.x, 120);
    // findInstance looks an instance up by script id; the position 7,8 set while script 2 was
    // current stayed with it.
    EXPECT_EQ(picture->findInstance(2)->position.x, 7);
}

TEST(AnimationModel, SetSizeKeepsAtLeastOnePixel) {
    auto picture = createObject(nullptr, fourCC("BITM"));
    // Without a current instance setSize does nothing, so the clamping below is seen only after
    // activate.
    picture->ops.setSize(*picture, 0, -5); // no instance yet: nothing happens
    picture->ops.activate(*picture, 1, 0, 30);
    // Sizes below 1 clamp up to 1, so 0 and -5 both become 1.
    picture->ops.setSize(*picture, 0, -5);
    EXPECT_EQ(picture->currentInstance->drawWidth, 1);
    EXPECT_EQ(picture->currentInstance->drawHeight, 1);
    // Sizes above 32767 clamp down to it: 100000 becomes 32767, while 200 is kept.
    picture->ops.setSize(*picture, 200, 100000);
    EXPECT_EQ(picture->currentInstance->drawWidth, 200);
    EXPECT_EQ(picture->currentInstance->drawHeight, 32767);
}

TEST(AnimationModel, ScriptsAndIndexLists) {
    // A script created with no document still gets start 0 and length 30.
    EngineScript* script = EfxCreateScript(nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->start, 0);
    EXPECT_EQ(script->length, 30);
    EXPECT_TRUE(script->objectIndices.empty());
    EXPECT_TRUE(script->actionIndices.empty());
    // Start 65530 with length 10 makes the active frames 65530 to 65539, so the window reaches
    // past 65535 without wrapping.
    script->start = 65530;
    script->length = 10;
    EXPECT_TRUE(script->isActiveAt(65535));
    EXPECT_TRUE(script->isActiveAt(65539));
    EXPECT_FALSE(script->isActiveAt(65540));
    // Had the end wrapped to 16 bits it would be 4 and frame 3 would count as active; the check
    // shows it does not.
    EXPECT_FALSE(script->isActiveAt(3));
    script->label = "title";
    EfxScriptDestroy(script); // frees lists and label (checked by the sanitizer build)
}

TEST(AnimationModel, ClearEmptiesEverythingButTheStage) {
    DocumentHandle document = newDocument();
    EngineDocument& d = *document;
    d.stage.width = 320;
    d.stage.flags = 0x4007;
    d.infoText = "info";
    d.headerText = "header";
    d.objects.emplace_back(EfxCreateObject(&d, EFX_FOURCC('M', 'I', 'D', 'I')));
    d.actions.emplace_back(EfxCreateAction(&d, EFX_FOURCC('W', 'A', 'I', 'T')));
    d.scripts.emplace_back(EfxCreateScript(&d));
    // The fake window records timers that are started and killed, so the test can see what clear
    // does to playback.
    playback_test::FakeWindow window(d);
    // Starting playback sets a pending timer and stores its id in d.timerId.
    startPlayback(d, window.now);
    ASSERT_TRUE(window.timerPending);
    // The id is kept here because EfxClear sets d.timerId to 0.
    const std::uint32_t timer = d.timerId;
    // waitList holds a raw pointer to an action owned by d.actions, so clear has to empty both
    // together.
    d.waitList.push_back(d.actions.back().get());
    d.fileList = {"a.txt"};
    d.recipients = {"x@example.org"};
    d.firstRecipient = "y@example.org";
    d.backgroundKind = background_kind::kSolid;
    d.backgroundImage.assign(16, 1);
    d.globalScale = 50;
    d.transitionKind = 3;
    // With objects, actions and a script present the document now counts as loaded.
    EXPECT_NE(EfxIsLoaded(&d), 0);

    EfxClear(&d);
    // Clearing kills the pending timer first, and it is killed only once.
    EXPECT_FALSE(window.timerPending) << "the pending timer is killed";
    EXPECT_EQ(window.killed, std::vector<std::uint32_t>{timer});
    EXPECT_EQ(d.timerId, 0u);
    EXPECT_EQ(EfxIsLoaded(&d), 0);
    EXPECT_TRUE(d.objects.empty() && d.actions.empty() && d.scripts.empty());
    EXPECT_TRUE(d.waitList.empty() && d.linkList.empty());
    EXPECT_TRUE(d.infoText.empty() && d.headerText.empty());
    EXPECT_TRUE(d.fileList.empty() && d.recipients.empty() && d.firstRecipient.empty());
    EXPECT_TRUE(d.backgroundImage.empty());
    EXPECT_EQ(d.backgroundKind, background_kind::kNone);
    // frameInterval drops to 0 rather than going back to the 33 of a new document.
    EXPECT_EQ(d.frameInterval, 0u);
    EXPECT_EQ(d.transitionKind, -1);
    // globalScale and transitionKind go back to their new-document values, 100 and -1.
    EXPECT_EQ(d.globalScale, 100);
    // The stage header is kept, so the width and flags set above survive the clear.
    EXPECT_EQ(d.stage.width, 320);
    EXPECT_EQ(d.stage.flags, 0x4007);

    // The entry points accept a null document: clear and destroy return, and IsLoaded reports 0.
    EfxClear(nullptr);
    EfxDestroy(nullptr);
    EXPECT_EQ(EfxIsLoaded(nullptr), 0);
}

// A 2 x 2 picture stored in another palette, bottom-up with a stride of 4.
std::unique_ptr<EngineObject> twoByTwoPicture(EngineDocument& document, std::uint8_t a,
                                              std::uint8_t b) {
    auto picture = createObject(&document, fourCC("BITM"));
    picture->width = 2;
    picture->height = 2;
    picture->rowStride = 4;
    // Each row holds two pixel bytes then two zero padding bytes, and the second row swaps a and
    // b.
    picture->data = {a, b, 0, 0, b, a, 0, 0};
    return picture;
}

TEST(AnimationModel, PreparationConvertsPicturesOfAnotherPalette) {
    // Palette 1 is a grey ramp: its last middle entry is near white, the first
    // middle entry near black. In palette 0 those land on grey entries.
    auto document = createDocument();
    // kUnprepared marks this document's pictures as still in palette 1, so preparation must
    // convert them.
    document->stage.flags = stage_flags::kOwnBackground | stage_flags::kUnprepared;
    document->paletteNumber = 1;
    document->objects.push_back(twoByTwoPicture(*document, 255, 0));
    prepareDocument(*document);

    // Preparation swaps kUnprepared for kEnginePalette and sets paletteNumber to 0, which keeps a
    // second call from converting again.
    EXPECT_EQ(document->stage.flags, stage_flags::kOwnBackground | stage_flags::kEnginePalette);
    EXPECT_EQ(document->paletteNumber, 0);
    const auto& pixels = document->objects[0]->data;
    EXPECT_EQ(pixels[0], 255); // white stays white
    EXPECT_EQ(pixels[1], 0);   // black stays black
    EXPECT_EQ(pixels[2], 0);   // padding untouched
}

TEST(AnimationModel, PreparationUsesTheNamedPaletteObjectAndFixesItsDisplayColours) {
    auto document = createDocument();
    document->stage.flags = stage_flags::kOwnBackground;
    auto palette = createObject(document.get(), fourCC("PALT"));
    for (auto& entry : palette->palette) {
        entry = {1, 2, 3, 0};
    }
    palette->palette[40] = {255, 0, 0, 0}; // pure red in entry 40
    document->objects.push_back(std::move(palette));
    auto picture = twoByTwoPicture(*document, 40, 40);
    // paletteObject 0 names the first object in the document, the PALT record pushed above, as the
    // picture's palette.
    picture->paletteObject = 0;
    document->objects.push_back(std::move(picture));
    prepareDocument(*document);

    const Palette& engineColours = builtinPalette(0);
    const auto& converted = document->objects[1]->data;
    // The converted byte indexes the engine palette, and the colour found there must be the pure
    // red of entry 40.
    const PaletteEntry& chosen = engineColours[converted[0]];
    EXPECT_EQ(chosen, (PaletteEntry{255, 0, 0, 0}));
    const Palette& fixed = document->objects[0]->palette;
    // The test checks that entries 0, 9, 246 and 255 of the palette object take the engine's
    // colours, while entry 10 keeps the value written above.
    EXPECT_EQ(fixed[0], engineColours[0]);
    EXPECT_EQ(fixed[9], engineColours[9]);
    EXPECT_EQ(fixed[246], engineColours[246]);
    EXPECT_EQ(fixed[255], engineColours[255]);
    EXPECT_EQ(fixed[10], (PaletteEntry{1, 2, 3, 0}));
}

TEST(AnimationModel, PreparedDocumentsAreNotConvertedAgain) {
    auto document = createDocument();
    document->paletteNumber = 1; // bit 14 set: the pictures are in the engine palette
    // The values 17 and 200 would change if a conversion ran, so unchanged bytes show none did.
    document->objects.push_back(twoByTwoPicture(*document, 17, 200));
    prepareDocument(*document);
    EXPECT_EQ(document->objects[0]->data[0], 17);
    EXPECT_EQ(document->objects[0]->data[1], 200);
}

TEST(AnimationModel, DisplayInfoGoesThroughTheMessageHost) {
    // The recorder captures message-box calls made through the message host while it exists.
    test_support::EngineMessageRecorder recorder;
    DocumentHandle document = newDocument();
    document->infoText = "Happy birthday from Ann";
    // With a document the call shows its infoText and returns the host's OK answer.
    EXPECT_EQ(EfxDisplayInfo(document.get(), nullptr), host::answer::kOK);
    // A null document returns 0, and the size check below shows it sends no message.
    EXPECT_EQ(EfxDisplayInfo(nullptr, nullptr), 0);

    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].caption, "Zinga Information");
    EXPECT_EQ(recorder.messages[0].text, "Happy birthday from Ann");
    EXPECT_EQ(recorder.messages[0].type, host::MessageType::Information);
}

} // namespace
} // namespace engine
