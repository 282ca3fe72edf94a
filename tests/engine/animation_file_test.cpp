/*
 * Exercises the animation file format in both directions: a plain stream of chunks, each with a
 * four-letter tag and a 32-bit little-endian length that counts its 8 header bytes, saved inside a
 * CEFX wrapper whose length is the plain size plus 8 and whose body is zlib data of the stream.
 * everythingDocument builds one record of every object type and action kind, and the write-order,
 * round-trip and refusal tests start from it. The expectSame helpers compare documents field by
 * field after load, save and load. The refusal cases feed malformed bytes to the reader and check
 * that exactly one message is shown and the document is left emptied.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "../support/file_size_limit.h"
#include "../support/scoped_env.h"
#include "../support/temp_folder.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/media_file.h"
#include "core/picture_conversion.h"
#include "core/quantizer.h"
#include "file_test_support.h"
#include "zinga32.h"

namespace engine {
namespace {

using namespace engine::testing;

std::unique_ptr<EngineObject> object(EngineDocument& doc, ObjectTypeTag tag) {
    // The document pointer is passed so the new object belongs to that document, but it is not
    // added to its object list; callers push it themselves.
    return createObject(&doc, std::uint32_t(tag));
}

// A document with one record of every object type and action kind, labels, scripts,
// recipients, files, a background and a global scale.
std::unique_ptr<EngineDocument> everythingDocument() {
    // Every field set below differs from what createDocument gives, so a field the writer or
    // reader dropped would show up in the comparison.
    auto doc = createDocument();
    doc->headerText = "Zinga greeting";
    doc->infoText = "Made for you";
    doc->stage.frameDuration = 3;
    doc->stage.reserved1 = 0x12345678;
    doc->backgroundKind = background_kind::kVertical;
    doc->backgroundColours = {10, 200, 30, 40};
    doc->globalScale = 75;
    doc->recipientType = 2;
    doc->firstRecipient = "me@example.org";
    doc->recipients = {"you@example.org", "them@example.org"};
    doc->fileList = {"card.zga", "music.mid"};

    auto bitmap = object(*doc, ObjectTypeTag::BITM);
    bitmap->width = 5;
    bitmap->height = 3;
    bitmap->hotSpotX = 2;
    bitmap->hotSpotY = -1;
    bitmap->paletteObject = -1;
    // Rows are strideFor(5) bytes long and start white, 255; the three padding bytes of each row
    // are then zeroed, because a loaded picture comes back with zero padding and the data is
    // compared byte for byte.
    bitmap->data.assign(strideFor(5) * 3, 255);
    for (std::size_t row = 0; row < 3; ++row) { // row padding is not stored by packed rows
        std::fill_n(bitmap->data.begin() + std::ptrdiff_t(row * strideFor(5) + 5), 3, 0);
    }
    bitmap->data[strideFor(5) + 2] = 17; // one dark pixel in the middle row
    // This label, together with the POSN action's label and the first script's label, accounts for
    // the three LABL chunks written at the end.
    bitmap->label = "picture";
    bitmap->labelByte = 9;
    doc->objects.push_back(std::move(bitmap));

    auto sprite = object(*doc, ObjectTypeTag::SPRT);
    sprite->width = 2;
    sprite->height = 2;
    sprite->frameCount = 1;
    // Arbitrary values whose only purpose is to show the two kept sprite fields survive a round
    // trip.
    sprite->spriteKept1 = 0xABCD;
    sprite->spriteKept2 = 7;
    sprite->hotSpotX = 1;
    sprite->hotSpotY = 1;
    // One frame chunk with one black sub-chunk.
    Bytes flic;
    // The frame size covers its 16-byte header and the 6-byte sub-chunk, which carries only a size
    // and a type and no payload.
    put32(flic, 16 + 6);
    put16(flic, 0xF1FA);
    put16(flic, 1);
    flic.resize(flic.size() + 8, 0);
    put32(flic, 6);
    put16(flic, 13);
    sprite->data = flic;
    doc->objects.push_back(std::move(sprite));

    auto text = object(*doc, ObjectTypeTag::TEXT);
    text->textBoxWidth = 300;
    text->textBoxHeight = 40;
    text->textOriginX = -5;
    text->textOriginY = 12;
    text->alignment = text_align::kCentre | text_align::kWordWrap;
    text->pointSize = 18;
    // The height is derived from 18 points at the object's resolution; after loading, the reader
    // derives it again from the stored point size, as the round trip checks.
    text->font.height = fontHeightForPointSize(18, text->screenPixelsPerInch);
    text->font.italic = 1;
    text->font.weight = 700;
    text->font.underline = 1;
    text->font.charSet = 238;
    // The face name is set both in the font and on the object, since expectSameObject compares the
    // two separately.
    text->font.faceName = "Arial";
    text->faceName = "Arial";
    text->text = "Happy birthday";
    doc->objects.push_back(std::move(text));

    auto shape = object(*doc, ObjectTypeTag::SHAP);
    shape->shapeKind = shape_kind::kRectangle;
    shape->shapeWidth = 120;
    shape->shapeHeight = 60;
    doc->objects.push_back(std::move(shape));

    auto poly = object(*doc, ObjectTypeTag::POLY);
    // Negative coordinates check that points are stored as signed values.
    poly->points = {{0, 0}, {-10, 20}, {30, -40}};
    doc->objects.push_back(std::move(poly));

    auto wave = object(*doc, ObjectTypeTag::WAVE);
    // Only channels, bits and rate are set; the loader derives block alignment 2·16 / 8 = 4 and
    // the byte rate from them.
    wave->waveFormat.channels = 2;
    wave->waveFormat.bitsPerSample = 16;
    wave->waveFormat.samplesPerSecond = 22050;
    wave->data = {1, 2, 3, 4, 5, 6, 7, 8};
    doc->objects.push_back(std::move(wave));

    auto midi = object(*doc, ObjectTypeTag::MIDI);
    midi->data = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    doc->objects.push_back(std::move(midi));

    auto movie = object(*doc, ObjectTypeTag::MOVY);
    movie->data = {'R', 'I', 'F', 'F'};
    doc->objects.push_back(std::move(movie));

    auto palette = object(*doc, ObjectTypeTag::PALT);
    for (int i = 0; i < 256; ++i) {
        // Every entry differs, but only entries 10 to 245 are compared after loading.
        palette->palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i),
                                            std::uint8_t(i / 2), 0};
    }
    doc->objects.push_back(std::move(palette));

    auto group = object(*doc, ObjectTypeTag::GRUP);
    group->compression = 2; // time mode
    group->hotSpotX = 320;
    group->hotSpotY = 240;
    // The inner script names objects 0 and 3 and action 0 of the document, which all exist by the
    // time the file is read back.
    auto inner = createScript();
    inner->start = 1;
    inner->length = 5;
    inner->objectIndices = {0, 3};
    inner->actionIndices = {0};
    group->groupScripts.push_back(std::move(inner));
    doc->objects.push_back(std::move(group));

    // A second group with no scripts and default fields, so both a filled and an empty GRUP are
    // written.
    auto emptyGroup = object(*doc, ObjectTypeTag::GRUP);
    doc->objects.push_back(std::move(emptyGroup));

    // Returns a reference to the pointed-to action, which does not move when later push_backs grow
    // the vector of pointers.
    const auto add = [&](ActionKindTag kind) -> EngineAction& {
        doc->actions.push_back(createAction(std::uint32_t(kind)));
        return *doc->actions.back();
    };
    auto& posn = add(ActionKindTag::POSN);
    posn.positionX = -20;
    posn.positionY = 300;
    posn.label = "move";
    add(ActionKindTag::PATH).path = {{1, 2}, {-3, 4}};
    auto& rotr = add(ActionKindTag::ROTR);
    rotr.rotateStart = 10;
    rotr.rotateTurns = 2;
    rotr.rotateEnd = -900;
    auto& scal = add(ActionKindTag::SCAL);
    scal.scaleStart = 50;
    scal.scaleEnd = 150;
    auto& bstr = add(ActionKindTag::BSTR);
    bstr.stretchStartWidth = 1;
    bstr.stretchStartHeight = 2;
    bstr.stretchEndWidth = 3;
    bstr.stretchEndHeight = 4;
    add(ActionKindTag::LAYR).layer = 3;
    auto& colr = add(ActionKindTag::COLR);
    colr.penColour = 0x010000F0;
    colr.fillColour = 0x00123456;
    add(ActionKindTag::TRAN).keyColour = 7;
    auto& brop = add(ActionKindTag::BROP);
    brop.blitMode = 2;
    brop.blitKeyColour = 200;
    auto& grad = add(ActionKindTag::GRAD);
    grad.gradientKind = 3;
    // 0x7FFFFFFF checks that the largest 32-bit value is kept unchanged.
    grad.gradientValues = {1, -2, 3, 0x7FFFFFFF};
    auto& pala = add(ActionKindTag::PALA);
    pala.paletteFirst = 20;
    pala.paletteLast = 40;
    pala.palettePeriod = 5;
    auto& vols = add(ActionKindTag::VOLS);
    vols.volumeStart = 1;
    vols.volumeEnd = 2;
    vols.balanceStart = 3;
    vols.balanceEnd = 4;
    add(ActionKindTag::WAIT).conditions = 0x6; // bit 0 is never stored
    auto& loop = add(ActionKindTag::LOOP);
    loop.conditions = 0x9;
    loop.loopRepeatCount = 4;
    auto& link = add(ActionKindTag::LINK);
    link.linkLeft = 1;
    link.linkTop = 2;
    link.linkRight = 3;
    link.linkBottom = 4;
    // Kind 2 carries the link text; the LINK added right after keeps kind 0, for which no text is
    // written.
    link.linkKind = 2;
    link.linkTarget = 99;
    link.linkText = "http://example.org/";
    add(ActionKindTag::LINK); // kind 0: no text
    add(ActionKindTag::TMPO).tempo = 6;
    auto& test = add(ActionKindTag::TEST);
    test.testInvert = 1;
    test.testLeft = 10;
    test.testTop = 20;
    test.testRight = 30;
    test.testBottom = 40;
    auto& trns = add(ActionKindTag::TRNS);
    trns.transitionKind = 5;
    trns.transitionSteps = 12;
    add(ActionKindTag::PAMB).mirrorFlags = 3;
    add(ActionKindTag::LINE).lineWidth = 4;

    auto script = createScript();
    script->start = 0;
    script->length = 60;
    script->objectIndices = {0, 1, 2};
    // Action index 20 is the last action added, LINE; with this list the actions run from 0 to 20,
    // so WAIT sits at index 12.
    script->actionIndices = {0, 5, 20};
    script->label = "timeline";
    script->labelByte = 1;
    doc->scripts.push_back(std::move(script));
    // The second script has no label, so only three labels are written in all.
    auto second = createScript();
    second->start = 60;
    second->length = 1;
    doc->scripts.push_back(std::move(second));
    return doc;
}

void expectSameScript(const EngineScript& a, const EngineScript& b) {
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.objectIndices, b.objectIndices);
    EXPECT_EQ(a.actionIndices, b.actionIndices);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.labelByte, b.labelByte);
}

void expectSameObject(const EngineObject& a, const EngineObject& b) {
    SCOPED_TRACE(fourCCText(a.type));
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.labelByte, b.labelByte);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.hotSpotX, b.hotSpotX);
    EXPECT_EQ(a.hotSpotY, b.hotSpotY);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.shapeKind, b.shapeKind);
    EXPECT_EQ(a.shapeWidth, b.shapeWidth);
    EXPECT_EQ(a.shapeHeight, b.shapeHeight);
    EXPECT_EQ(a.frameCount, b.frameCount);
    EXPECT_EQ(a.spriteKept1, b.spriteKept1);
    EXPECT_EQ(a.spriteKept2, b.spriteKept2);
    EXPECT_EQ(a.textBoxWidth, b.textBoxWidth);
    EXPECT_EQ(a.textBoxHeight, b.textBoxHeight);
    EXPECT_EQ(a.textOriginX, b.textOriginX);
    EXPECT_EQ(a.textOriginY, b.textOriginY);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.paletteObject, b.paletteObject);
    EXPECT_EQ(a.faceName, b.faceName);
    // The point size is compared only for text objects.
    if (a.type == std::uint32_t(ObjectTypeTag::TEXT)) {
        EXPECT_EQ(a.pointSize, b.pointSize);
    }
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font.height, b.font.height);
    EXPECT_EQ(a.font.italic, b.font.italic);
    EXPECT_EQ(a.font.underline, b.font.underline);
    EXPECT_EQ(a.font.weight, b.font.weight);
    EXPECT_EQ(a.font.charSet, b.font.charSet);
    EXPECT_EQ(a.font.faceName, b.font.faceName);
    EXPECT_EQ(a.waveFormat.channels, b.waveFormat.channels);
    EXPECT_EQ(a.waveFormat.bitsPerSample, b.waveFormat.bitsPerSample);
    EXPECT_EQ(a.waveFormat.samplesPerSecond, b.waveFormat.samplesPerSecond);
    if (a.type == std::uint32_t(ObjectTypeTag::PALT)) {
        // Entries 0–9 and 246–255 are left out of the comparison.
        for (int i = 10; i < 246; ++i) { // the fixed entries are replaced when prepared
            EXPECT_EQ(a.palette[std::size_t(i)], b.palette[std::size_t(i)]);
        }
    }
    if (a.type == std::uint32_t(ObjectTypeTag::GRUP) ||
        a.type == std::uint32_t(ObjectTypeTag::BITM)) {
        // Only whether the object is a group in time mode, compression 2, is compared; no other
        // compression value is required to survive the round trip.
        EXPECT_EQ(a.compression == 2 && a.type == std::uint32_t(ObjectTypeTag::GRUP),
                  b.compression == 2 && b.type == std::uint32_t(ObjectTypeTag::GRUP));
    }
    // ASSERT here ends only this helper when the script counts differ, so the loop below never
    // indexes past the shorter list.
    ASSERT_EQ(a.groupScripts.size(), b.groupScripts.size());
    for (std::size_t i = 0; i < a.groupScripts.size(); ++i) {
        expectSameScript(*a.groupScripts[i], *b.groupScripts[i]);
    }
}

void expectSameAction(const EngineAction& a, const EngineAction& b) {
    SCOPED_TRACE(fourCCText(a.kind));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.positionX, b.positionX);
    EXPECT_EQ(a.positionY, b.positionY);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.rotateStart, b.rotateStart);
    EXPECT_EQ(a.rotateTurns, b.rotateTurns);
    EXPECT_EQ(a.rotateEnd, b.rotateEnd);
    EXPECT_EQ(a.scaleStart, b.scaleStart);
    EXPECT_EQ(a.scaleEnd, b.scaleEnd);
    EXPECT_EQ(a.labelByte, b.labelByte);
    EXPECT_EQ(a.stretchStartWidth, b.stretchStartWidth);
    EXPECT_EQ(a.stretchStartHeight, b.stretchStartHeight);
    EXPECT_EQ(a.stretchEndWidth, b.stretchEndWidth);
    EXPECT_EQ(a.stretchEndHeight, b.stretchEndHeight);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.penColour, b.penColour);
    EXPECT_EQ(a.fillColour, b.fillColour);
    EXPECT_EQ(a.keyColour, b.keyColour);
    EXPECT_EQ(a.blitMode, b.blitMode);
    EXPECT_EQ(a.blitKeyColour, b.blitKeyColour);
    EXPECT_EQ(a.gradientKind, b.gradientKind);
    EXPECT_EQ(a.gradientValues, b.gradientValues);
    EXPECT_EQ(a.paletteFirst, b.paletteFirst);
    EXPECT_EQ(a.paletteLast, b.paletteLast);
    EXPECT_EQ(a.palettePeriod, b.palettePeriod);
    EXPECT_EQ(a.volumeStart, b.volumeStart);
    EXPECT_EQ(a.volumeEnd, b.volumeEnd);
    EXPECT_EQ(a.balanceStart, b.balanceStart);
    EXPECT_EQ(a.balanceEnd, b.balanceEnd);
    EXPECT_EQ(a.conditions, b.conditions);
    EXPECT_EQ(a.loopRepeatCount, b.loopRepeatCount);
    EXPECT_EQ(a.linkLeft, b.linkLeft);
    EXPECT_EQ(a.linkTop, b.linkTop);
    EXPECT_EQ(a.linkRight, b.linkRight);
    EXPECT_EQ(a.linkBottom, b.linkBottom);
    EXPECT_EQ(a.linkKind, b.linkKind);
    EXPECT_EQ(a.linkTarget, b.linkTarget);
    EXPECT_EQ(a.linkText, b.linkText);
    EXPECT_EQ(a.tempo, b.tempo);
    EXPECT_EQ(a.testInvert, b.testInvert);
    EXPECT_EQ(a.testLeft, b.testLeft);
    EXPECT_EQ(a.testTop, b.testTop);
    EXPECT_EQ(a.testRight, b.testRight);
    EXPECT_EQ(a.testBottom, b.testBottom);
    EXPECT_EQ(a.transitionKind, b.transitionKind);
    EXPECT_EQ(a.transitionSteps, b.transitionSteps);
    EXPECT_EQ(a.mirrorFlags, b.mirrorFlags);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
}

void expectSameDocument(const EngineDocument& a, const EngineDocument& b) {
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.headerText, b.headerText);
    EXPECT_EQ(a.infoText, b.infoText);
    EXPECT_EQ(a.backgroundKind, b.backgroundKind);
    EXPECT_EQ(a.backgroundColours, b.backgroundColours);
    EXPECT_EQ(a.globalScale, b.globalScale);
    EXPECT_EQ(a.recipientType, b.recipientType);
    EXPECT_EQ(a.firstRecipient, b.firstRecipient);
    EXPECT_EQ(a.recipients, b.recipients);
    EXPECT_EQ(a.fileList, b.fileList);
    // A count mismatch ends this helper before the loop could index past the shorter vector; the
    // caller's test goes on.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        expectSameObject(*a.objects[i], *b.objects[i]);
    }
    ASSERT_EQ(a.actions.size(), b.actions.size());
    for (std::size_t i = 0; i < a.actions.size(); ++i) {
        expectSameAction(*a.actions[i], *b.actions[i]);
    }
    ASSERT_EQ(a.scripts.size(), b.scripts.size());
    for (std::size_t i = 0; i < a.scripts.size(); ++i) {
        expectSameScript(*a.scripts[i], *b.scripts[i]);
    }
}

// size is the expected inflated length; the buffer is cut down to whatever uncompress actually
// produced.
Bytes inflateAll(std::span<const std::uint8_t> packed, std::size_t size) {
    Bytes out(size);
    uLongf outSize = uLongf(size);
    EXPECT_EQ(uncompress(out.data(), &outSize, packed.data(), uLong(packed.size())), Z_OK);
    out.resize(outSize);
    return out;
}

// The length field is taken as given rather than computed from plain, so refusal cases can promise
// more or less than the body inflates to.
Bytes wrap(const Bytes& plain, std::uint32_t length) {
    Bytes out = {'C', 'E', 'F', 'X'};
    put32(out, length);
    uLongf size = compressBound(uLong(plain.size()));
    Bytes packed(size);
    compress(packed.data(), &size, plain.data(), uLong(plain.size()));
    packed.resize(size);
    append(out, packed);
    return out;
}

// ---- the bytes of written files ---------------------------------------------------------

TEST(AnimationFileWrite, NewDocumentBeginsWithTheDocumentedBytes) {
    auto doc = createDocument();
    const Bytes plain = writePlainStream(*doc);
    const Bytes expected = {0x45, 0x46, 0x58, 0x1A, 0x09, 0x00, 0x00, 0x00, 0x00, 0x53, 0x54, 0x41,
                            0x47, 0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x40, 0x80, 0x02, 0xE0,
                            0x01, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Any new default field or chunk in a new document's stream breaks this whole-stream
    // comparison.
    EXPECT_EQ(plain, expected); // nothing else: no background, scale, lists or scripts

    const Bytes saved = saveAnimation(*doc);
    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{'C', 'E', 'F', 'X'}));
    // The wrapper promises the plain size plus 8, the 8 header bytes included.
    EXPECT_EQ(loadLE32(&saved[4]), plain.size() + 8);
    EXPECT_EQ(inflateAll(std::span(saved).subspan(8), plain.size()), plain);
}

TEST(AnimationFileWrite, ChunksComeInTheFixedOrder) {
    auto doc = everythingDocument();
    const Bytes plain = writePlainStream(*doc);
    std::vector<std::string> tags;
    std::size_t position = 0;
    // Walks the chunk headers using only each chunk's own length; landing exactly on the end of
    // the stream shows every written length is consistent with the next header.
    while (position + 8 <= plain.size()) {
        const std::string tag(plain.begin() + std::ptrdiff_t(position),
                              plain.begin() + std::ptrdiff_t(position) + 4);
        std::uint32_t length = loadLE32(&plain[position + 4]);
        if (tag == "BITM")
            length -= 768; // stored lengths of pictures claim 768 more
        tags.push_back(tag);
        position += length;
    }
    EXPECT_EQ(position, plain.size());
    // The order is header, stage, background, global scale, recipients, one FILE for each
    // file-list entry, then objects and actions in document order, one SCPT holding both scripts,
    // and the three labels last.
    const std::vector<std::string> expected = {std::string("EFX\x1A", 4),
                                               "STAG",
                                               "BACK",
                                               "GSCL",
                                               "RECP",
                                               "FILE",
                                               "FILE",
                                               "BITM",
                                               "SPRT",
                                               "TEXT",
                                               "SHAP",
                                               "POLY",
                                               "WAVE",
                                               "MIDI",
                                               "MOVY",
                                               "PALT",
                                               "GRUP",
                                               "GRUP",
                                               "POSN",
                                               "PATH",
                                               "ROTR",
                                               "SCAL",
                                               "BSTR",
                                               "LAYR",
                                               "COLR",
                                               "TRAN",
                                               "BROP",
                                               "GRAD",
                                               "PALA",
                                               "VOLS",
                                               "WAIT",
                                               "LOOP",
                                               "LINK",
                                               "LINK",
                                               "TMPO",
                                               "TEST",
                                               "TRNS",
                                               "PAMB",
                                               "LINE",
                                               "SCPT",
                                               "LABL",
                                               "LABL",
                                               "LABL"};
    EXPECT_EQ(tags, expected);
}

TEST(AnimationFileWrite, RawPictureLengthClaims780ExtraBytes) {
    auto doc = createDocument();
    auto bitmap = createObject(doc.get(), std::uint32_t(ObjectTypeTag::BITM));
    bitmap->width = 4;
    bitmap->height = 2;
    bitmap->data = {1, 2, 3, 4, 5, 6, 7, 8}; // nothing repeats: packing cannot win
    doc->objects.push_back(std::move(bitmap));
    const Bytes plain = writePlainStream(*doc);
    const Bytes newDocument = writePlainStream(*createDocument());
    // Whatever writePlainStream adds beyond a new document's bytes is the one picture chunk.
    const Bytes chunkBytes(plain.begin() + std::ptrdiff_t(newDocument.size()), plain.end());
    const Bytes expected = {'B',  'I',  'T', 'M', 0x1C, 0x03, 0, 0, // 796 = 8 + 780 + 8
                            4,    0,    2,   0,   0,    0,    0, 0, 0, 0,
                            0xFF, 0xFF, 1,   2,   3,    4,    5, 6, 7, 8};
    EXPECT_EQ(chunkBytes, expected); // the chunk itself occupies 8 + 12 + 8 bytes
}

TEST(AnimationFileWrite, PicturesPackRowsOverTheirWidthOnly) {
    auto doc = createDocument();
    auto bitmap = createObject(doc.get(), std::uint32_t(ObjectTypeTag::BITM));
    bitmap->width = 5;
    bitmap->height = 2;
    // Raw rows are 8 bytes (bottom row first); padding bytes are not packed.
    bitmap->data = {9, 9, 9, 9, 9, 0xEE, 0xEE, 0xEE, 7, 7, 7, 7, 7, 0xEE, 0xEE, 0xEE};
    doc->objects.push_back(std::move(bitmap));
    const Bytes plain = writePlainStream(*doc);
    // at is the size of a new document's stream, so the bytes from there on are only the added
    // picture chunk.
    const std::size_t at = writePlainStream(*createDocument()).size();
    const Bytes chunkBytes(plain.begin() + std::ptrdiff_t(at), plain.end());
    // Top row (7s) first: each row one repeat packet over exactly 5 bytes.
    const Bytes expected = {'B', 'I', 'T', 'M', 0x18, 0x03, 0, 0, // 8 + 780 + 4
                            5,   0,   2,   0,   0,    0,    0, 0, 2, 0, 0xFF, 0xFF, 252, 7, 252, 9};
    EXPECT_EQ(chunkBytes, expected);

    // Reading the packed rows back rebuilds 8-byte rows and fills the padding with zeros, not the
    // 0xEE written in.
    auto loaded = createDocument();
    ASSERT_EQ(loadAnimation(*loaded, plain), LoadError::None);
    const EngineObject& picture = *loaded->objects.at(0);
    EXPECT_EQ(picture.rowStride, 8u);
    EXPECT_EQ(picture.data, (Bytes{9, 9, 9, 9, 9, 0, 0, 0, 7, 7, 7, 7, 7, 0, 0, 0}));
}

TEST(AnimationFileWrite, RecipientsOnlyWhenTheListHasMoreThanTheFirst) {
    auto doc = createDocument();
    doc->firstRecipient = "only@example.org";
    const Bytes plain = writePlainStream(*doc);
    // A first recipient with an empty list writes no RECP chunk, so the stream equals a new
    // document's.
    EXPECT_EQ(plain, writePlainStream(*createDocument()));

    doc->recipients = {"b"};
    const Bytes withList = writePlainStream(*doc);
    const std::size_t at = plain.size();
    // The body holds the recipient type, the number of list entries beyond the first, then the
    // first recipient and each list entry as text.
    Bytes body;
    put8(body, 0);
    put8(body, 1);
    putText(body, "only@example.org");
    putText(body, "b");
    EXPECT_EQ(Bytes(withList.begin() + std::ptrdiff_t(at), withList.end()), chunk("RECP", body));
}

TEST(AnimationFileWrite, TextChunkDerivesPointSizeAndStyleFromTheFont) {
    auto doc = createDocument();
    auto text = createObject(doc.get(), std::uint32_t(ObjectTypeTag::TEXT));
    text->screenPixelsPerInch = 96;
    text->font.height = -16; // 12 points at 96 pixels per inch
    text->font.weight = 700;
    text->font.italic = 1;
    text->font.faceName = "Modern";
    text->text = "Hi";
    doc->objects.push_back(std::move(text));
    const Bytes plain = writePlainStream(*doc);
    const std::size_t at = writePlainStream(*createDocument()).size();
    Bytes body;
    put16(body, 0xFFFF); // no box
    put16(body, 0);
    put16(body, 0);
    put16(body, 0);
    put16(body, 0);
    // The point size is written from the height: (96 / 2 + 16·72) / 96 = 1200 / 96, truncated to
    // 12.
    put16(body, 12);
    put8(body, 3); // italic | bold
    // The face name takes a fixed 33-byte field, padded with zeros.
    Bytes face(33, 0);
    std::copy_n("Modern", 6, face.begin());
    append(body, face);
    putText(body, "Hi");
    // A final character-set byte of 0.
    put8(body, 0);
    EXPECT_EQ(Bytes(plain.begin() + std::ptrdiff_t(at), plain.end()), chunk("TEXT", body));
}

// Point size and font height convert with truncation toward zero both ways:
// height = (-(points x ppi) - 36) / 72 when read, points = (ppi / 2 - height x 72) / ppi
// when written.
TEST(AnimationFileText, FontFollowsPointSizeStyleAndResolution) {
    struct Case {
        std::int32_t ppi;
        std::uint16_t points;
        std::uint8_t style;
        std::int32_t height; // read
        std::uint8_t italic, underline;
        std::int32_t weight;
    };
    // Style bits are 1 for italic, 2 for bold and 4 for underline: bold reads as weight 700, and
    // no bold reads as 400. The first row works out as (−12·96 − 36) / 72 = −1188 / 72 = −16.5,
    // truncated to −16.
    const std::vector<Case> cases = {
        {96, 12, 0, -16, 0, 0, 400},  // -16.5
        {96, 18, 1, -24, 1, 0, 400},  // -24.5
        {120, 10, 2, -17, 0, 0, 700}, // -17.17
        {96, 0, 4, 0, 0, 1, 400},     // -0.5: a zero height
        {72, 30, 7, -30, 1, 1, 700},  // -30.5
    };
    // The resolution setting stays in effect after this test, so the old value is saved here and
    // put back at the end.
    const std::int32_t resolution = screenPixelsPerInch();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points at " + std::to_string(c.ppi));
        setScreenPixelsPerInch(c.ppi);
        Bytes body;
        put16(body, 200);
        put16(body, 50);
        put16(body, 3);
        put16(body, 4);
        put16(body, 8);
        put16(body, c.points);
        put8(body, c.style);
        Bytes face(33, 0);
        std::copy_n("Courier", 7, face.begin());
        append(body, face);
        putText(body, "Hello");
        put8(body, 0); // keep the default character set
        Bytes plain = plainHeader();
        append(plain, chunk("TEXT", body));
        auto doc = createDocument();
        ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
        const EngineObject& text = *doc->objects.at(0);
        EXPECT_EQ(text.font.height, c.height);
        EXPECT_EQ(text.font.italic, c.italic);
        EXPECT_EQ(text.font.underline, c.underline);
        EXPECT_EQ(text.font.weight, c.weight);
        EXPECT_EQ(text.font.faceName, "Courier");
        EXPECT_EQ(text.font.charSet, 0);
        EXPECT_EQ(text.text, "Hello");
        // Written back, the point size comes from the height (a zero height gives 0).
        const Bytes saved = writePlainStream(*doc);
        const std::size_t at = writePlainStream(*createDocument()).size();
        // Writing the loaded object back gives the same body, style byte and face field included.
        EXPECT_EQ(Bytes(saved.begin() + std::ptrdiff_t(at), saved.end()), chunk("TEXT", body));
    }

    struct Written {
        std::int32_t ppi, height;
        std::uint16_t points;
    };
    const std::vector<Written> written = {
        {96, -16, 12}, {96, -17, 13}, {120, -17, 10}, {96, 20, 0xFFF2 /* -14.5 */}, {96, 0, 0}};
    for (const Written& w : written) {
        SCOPED_TRACE(std::to_string(w.height) + " at " + std::to_string(w.ppi));
        setScreenPixelsPerInch(w.ppi);
        auto doc = createDocument();
        doc->objects.push_back(createObject(doc.get(), std::uint32_t(ObjectTypeTag::TEXT)));
        doc->objects.back()->font.height = w.height;
        const Bytes plain = writePlainStream(*doc);
        const std::size_t at = writePlainStream(*createDocument()).size();
        // The offset skips the new-document bytes, the 8-byte chunk header and the five 16-bit
        // fields that come before the point size.
        EXPECT_EQ(loadLE16(&plain[at + 8 + 10]), w.points);
    }
    setScreenPixelsPerInch(resolution);
}

TEST(AnimationFileWrite, WaitNeverStoresBitZeroAndPaletteBitsAreCleared) {
    auto doc = createDocument();
    doc->stage.flags = 0x40F7;
    doc->actions.push_back(createAction(std::uint32_t(ActionKindTag::WAIT)));
    doc->actions.back()->conditions = 0xFFFFFFFF;
    const Bytes plain = writePlainStream(*doc);
    // The offset skips the 9-byte header chunk, the stage's 8-byte chunk header and its 2-byte
    // version. The 0xF0 bits of the flags, the palette number, are written as zero.
    EXPECT_EQ(loadLE16(&plain[9 + 8 + 2]), 0x4007);
    // Conditions of all ones are written with bit 0 cleared.
    EXPECT_EQ(Bytes(plain.end() - 12, plain.end()),
              (Bytes{'W', 'A', 'I', 'T', 12, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

// Each fixed-size action's body byte by byte, as the format's table lays it out: the
// writer puts exactly these bytes after the chunk header, and the reader takes them
// back into the same fields.
TEST(AnimationFileWrite, FixedSizeActionsHaveTheirDocumentedBodies) {
    struct Case {
        const char* tag;
        void (*set)(EngineAction&);
        Bytes body;
    };
    // Fields are little-endian and signed fields are two's complement, so negative values appear
    // as runs of 0xFF.
    const Case cases[] = {
        {"POSN",
         [](EngineAction& a) { a.positionX = -2, a.positionY = 300; },
         {0xFE, 0xFF, 0x2C, 1}},
        {"ROTR",
         [](EngineAction& a) { a.rotateStart = -900, a.rotateTurns = 2, a.rotateEnd = 450; },
         {0x7C, 0xFC, 2, 0, 0xC2, 1}},
        {"SCAL", [](EngineAction& a) { a.scaleStart = 50, a.scaleEnd = 150; }, {50, 0, 150, 0}},
        {"BSTR",
         [](EngineAction& a) {
             a.stretchStartWidth = 1, a.stretchStartHeight = 2, a.stretchEndWidth = 3,
             a.stretchEndHeight = -1;
         },
         {1, 0, 2, 0, 3, 0, 0xFF, 0xFF}},
        {"LAYR", [](EngineAction& a) { a.layer = 61; }, {61}},
        {"COLR",
         [](EngineAction& a) { a.penColour = 0x01000005, a.fillColour = 0x00123456; },
         {5, 0, 0, 1, 0x56, 0x34, 0x12, 0}},
        {"TRAN", [](EngineAction& a) { a.keyColour = 7; }, {7}},
        {"BROP", [](EngineAction& a) { a.blitMode = 2, a.blitKeyColour = 200; }, {2, 200}},
        {"GRAD",
         [](EngineAction& a) {
             a.gradientKind = 3, a.gradientValues = {1, -2, 0x01020304, 0};
         },
         {3, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"PALA",
         [](EngineAction& a) { a.paletteFirst = 20, a.paletteLast = 40, a.palettePeriod = 0x105; },
         {20, 40, 5, 1}},
        {"VOLS",
         [](EngineAction& a) {
             a.volumeStart = 1, a.volumeEnd = 2, a.balanceStart = 3, a.balanceEnd = 4;
         },
         {1, 2, 3, 4}},
        {"WAIT", [](EngineAction& a) { a.conditions = 0x12; }, {0x12, 0, 0, 0}},
        {"LOOP",
         [](EngineAction& a) { a.conditions = 0x9, a.loopRepeatCount = 4; },
         {9, 0, 0, 0, 4, 0}},
        {"TMPO", [](EngineAction& a) { a.tempo = 6; }, {6, 0}},
        {"TEST",
         [](EngineAction& a) {
             a.testInvert = 1, a.testLeft = 10, a.testTop = -20, a.testRight = 30,
             a.testBottom = 40;
         },
         {1, 0, 10, 0, 0xEC, 0xFF, 30, 0, 40, 0}},
        {"TRNS",
         [](EngineAction& a) { a.transitionKind = 5, a.transitionSteps = 12; },
         {5, 0, 12, 0}},
        {"PAMB", [](EngineAction& a) { a.mirrorFlags = 3; }, {3, 0}},
        {"LINE", [](EngineAction& a) { a.lineWidth = 4; }, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const Bytes expected = chunk(c.tag, c.body);
        auto doc = createDocument();
        // The tag's four bytes read as a little-endian 32-bit value give the action kind.
        doc->actions.push_back(
            createAction(loadLE32(reinterpret_cast<const std::uint8_t*>(c.tag))));
        c.set(*doc->actions.back());
        const Bytes plain = writePlainStream(*doc);
        ASSERT_GE(plain.size(), expected.size());
        EXPECT_EQ(Bytes(plain.end() - std::ptrdiff_t(expected.size()), plain.end()), expected);

        // The same bytes after a bare header must load as exactly one action, and that action must
        // write back to the same stream.
        Bytes stream = plainHeader();
        append(stream, expected);
        auto loaded = createDocument();
        ASSERT_EQ(loadAnimation(*loaded, stream), LoadError::None);
        ASSERT_EQ(loaded->actions.size(), 1u);
        EXPECT_EQ(writePlainStream(*loaded), plain);
    }
}

// ---- load, save, load -------------------------------------------------------------------

TEST(AnimationFileRoundTrip, EveryRecordKeepsEveryField) {
    auto original = everythingDocument();
    const Bytes saved = saveAnimation(*original);
    auto loaded = createDocument();
    // The recorder collects any message the load shows; a good file must show none.
    MessageRecorder recorder;
    ASSERT_EQ(loadAnimation(*loaded, saved), LoadError::None);
    EXPECT_TRUE(recorder.messages.empty());
    expectSameDocument(*original, *loaded);
    // EfxIsLoaded reports 1 once records have been read; a stream with only its header gives 0.
    EXPECT_EQ(EfxIsLoaded(loaded.get()), 1);
    // What was loaded writes back to the same bytes.
    EXPECT_EQ(writePlainStream(*loaded), writePlainStream(*original));

    // Derived data was built on the way in.
    const EngineObject& picture = *loaded->objects[0];
    EXPECT_EQ(picture.mask.size(), picture.data.size());
    EXPECT_EQ(picture.mask[0], 1);                // white border pixel: transparent
    EXPECT_EQ(picture.mask[strideFor(5) + 2], 0); // the dark pixel: opaque
    const EngineObject& sprite = *loaded->objects[1];
    // The 2 × 2 sprite's first frame is decoded into 2 rows of 4 bytes.
    EXPECT_EQ(sprite.firstFrameImage.size(), 8u);
    // nextFrame points past the only frame, at the end of the data.
    EXPECT_EQ(sprite.nextFrame, sprite.data.size());
    // Loading builds a background image for the default 640 × 480 stage.
    EXPECT_EQ(loaded->backgroundImage.size(), 640u * 480u);
    const EngineObject& wave = *loaded->objects[5];
    EXPECT_EQ(wave.waveFormat.blockAlign, 4);
    EXPECT_EQ(wave.waveFormat.averageBytesPerSecond, 4u * 22050);
    EXPECT_EQ(wave.waveHeader.length, 8u);
    EXPECT_EQ(loaded->objects[2]->font.height, fontHeightForPointSize(18, 96));
    // Index 12 is the WAIT action, whose stored conditions came through as 0x6.
    EXPECT_EQ(loaded->actions[12]->conditions, 0x6u);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnimationFileRoundTrip, MidiAndMovieGetTheirPlayerFilesOnlyWhenWanted) {
    const auto tmpdir =
        std::filesystem::temp_directory_path() / ("zga-media-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmpdir);
    // TMPDIR points at a per-process folder for the test's duration, so any file the media code
    // writes can be seen and counted there.
    test_support::ScopedEnv scope("TMPDIR", tmpdir.string());
    auto original = everythingDocument();
    auto loaded = createDocument();
    ASSERT_EQ(loadAnimation(*loaded, saveAnimation(*original)), LoadError::None);
    // Objects 6 and 7 are the MIDI and movie records of everythingDocument.
    EngineObject& music = *loaded->objects[6];
    EngineObject& movie = *loaded->objects[7];
    // Reading keeps the data in memory and writes nothing.
    EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
    EXPECT_TRUE(music.temporaryFile.empty());
    EXPECT_TRUE(movie.temporaryFile.empty());
    EXPECT_EQ(music.data, original->objects[6]->data);
    EXPECT_EQ(movie.data, original->objects[7]->data);

    // The players' files, made once when first wanted.
    ASSERT_TRUE(ensureMediaFile(music));
    ASSERT_TRUE(ensureMediaFile(movie));
    const std::string midi = music.temporaryFile;
    const std::string avi = movie.temporaryFile;
    // rfind at position 0 succeeding means the MIDI file name begins with "midi".
    EXPECT_EQ(std::filesystem::path(midi).filename().string().rfind("midi", 0), 0u);
    EXPECT_EQ(std::filesystem::path(avi).extension(), ".avi");
    const std::string midiBytes(original->objects[6]->data.begin(),
                                original->objects[6]->data.end());
    EXPECT_EQ(contentOf(midi), midiBytes);
    // A second call reuses the file already made rather than writing another.
    ASSERT_TRUE(ensureMediaFile(music));
    EXPECT_EQ(music.temporaryFile, midi);
    // Other types need none; a picture is left alone.
    EXPECT_TRUE(ensureMediaFile(*loaded->objects[0]));
    EXPECT_TRUE(loaded->objects[0]->temporaryFile.empty());

    EXPECT_EQ(std::filesystem::path(midi).parent_path(), tmpdir);
    // Clearing the document removes both player files, leaving the folder empty.
    clearDocument(*loaded);
    EXPECT_FALSE(std::filesystem::exists(midi));
    EXPECT_FALSE(std::filesystem::exists(avi));
    EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
    std::filesystem::remove_all(tmpdir);
}

TEST(AnimationFileRoundTrip, LoadsWhileTheTemporaryFolderCannotBeWritten) {
    auto original = everythingDocument();
    const auto dir =
        std::filesystem::temp_directory_path() / ("zga-tmpdir-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "card.zga").string();
    std::string error;
    // The file is saved before TMPDIR is changed, so only loading runs with an unusable temporary
    // folder.
    ASSERT_TRUE(saveAnimationFile(*original, path, &error)) << error;
    { std::ofstream(dir / "not-a-folder") << "x"; }
    // A $TMPDIR below a plain file cannot hold anything, whoever runs the test.
    const std::string unwritable[] = {(dir / "not-a-folder" / "tmp").string(),
                                      (dir / "missing").string()};
    for (const std::string& tmpdir : unwritable) {
        SCOPED_TRACE(tmpdir);
        test_support::ScopedEnv scope("TMPDIR", tmpdir);
        auto loaded = createDocument();
        ASSERT_EQ(loadAnimationFile(*loaded, path), LoadError::None);
        expectSameDocument(*original, *loaded);
        auto viaBytes = createDocument();
        // Loading from bytes in memory must succeed the same way.
        ASSERT_EQ(loadAnimation(*viaBytes, saveAnimation(*original)), LoadError::None);
        // Playing is what needs the folder: the music cannot have its file and stays
        // silent, nothing else changes.
        EXPECT_FALSE(ensureMediaFile(*loaded->objects[6]));
        EXPECT_TRUE(loaded->objects[6]->temporaryFile.empty());
        EXPECT_EQ(loaded->objects[6]->data, original->objects[6]->data);
    }
    // Only card.zga and not-a-folder remain, so neither load nor the failed media call created
    // anything here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
    std::filesystem::remove_all(dir);
}

TEST(AnimationFileRoundTrip, FileOnDiskAndThroughTheExport) {
    const test_support::TempFolder scratch("zga-test");
    ASSERT_TRUE(scratch.valid());
    const std::filesystem::path& dir = scratch.path;
    const std::string path = (dir / "card.zga").string();
    auto original = everythingDocument();
    std::string error;
    ASSERT_TRUE(saveAnimationFile(*original, path, &error)) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary left

    auto loaded = createDocument();
    ASSERT_EQ(loadAnimationFile(*loaded, path), LoadError::None);
    expectSameDocument(*original, *loaded);

    // EfxSerialize reads from a descriptor's position and writes at it.
    const int in = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    // EfxClear empties the new document before the file is read into it.
    EngineDocument* viaExport = EfxCreate();
    EfxClear(viaExport);
    // Mode 1 reads from the descriptor; mode 0 below writes to one. Both report success as 1.
    EXPECT_EQ(EfxSerialize(viaExport, in, 1), 1);
    ::close(in);
    expectSameDocument(*original, *viaExport);

    const std::string second = (dir / "second.zga").string();
    const int out = ::open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    EXPECT_EQ(EfxSerialize(viaExport, out, 0), 1);
    ::close(out);
    EfxDestroy(viaExport);
    auto again = createDocument();
    ASSERT_EQ(loadAnimationFile(*again, second), LoadError::None);
    expectSameDocument(*original, *again);

    // A save that fails part way leaves the old file as it was, and nothing beside it.
    const auto contents = [](const std::string& file) {
        std::ifstream stream(file, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    };
    const Bytes before = contents(path);
    ASSERT_GT(before.size(), 256u); // so that half of it is a real part of the new file
    auto changed = everythingDocument();
    changed->headerText = "changed";
    error.clear();
    {
        // The size limit lets the write fail part way through; the limit is lifted again when the
        // block ends.
        const test_support::FileSizeLimit limit(before.size() / 2);
        EXPECT_FALSE(saveAnimationFile(*changed, path, &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(path), before);
    // Only card.zga and second.zga are in the folder, so the failed save left nothing beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2); // both files

    // So does a save into a folder that is not there.
    error.clear();
    // A save into a missing folder fails with an error text and leaves the existing file
    // untouched.
    EXPECT_FALSE(
        saveAnimationFile(*createDocument(), (dir / "missing" / "x.zga").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(path), before);
}

// ---- reading rules ------------------------------------------------------------------------

TEST(AnimationFileRead, OnlyTheFirstChunkGivesAnEmptyDocument) {
    auto doc = createDocument();
    // A stream with only the header chunk loads, keeps its text and leaves the document without
    // records.
    ASSERT_EQ(loadAnimation(*doc, plainHeader("hello")), LoadError::None);
    EXPECT_EQ(doc->headerText, "hello");
    EXPECT_EQ(EfxIsLoaded(doc.get()), 0);
    EXPECT_TRUE(doc->objects.empty());
}

TEST(AnimationFileRead, LabelBeyondItsListIsSkipped) {
    auto source = createDocument();
    for (int i = 0; i < 5; ++i) {
        source->objects.push_back(createObject(source.get(), std::uint32_t(ObjectTypeTag::SHAP)));
    }
    Bytes plain = writePlainStream(*source);
    Bytes label;
    // The first byte picks the list, and 1 reaches the objects here; the second byte becomes
    // labelByte, followed by a 16-bit index and the text.
    put8(label, 1);
    put8(label, 4);
    // Index 7 lies past the five shapes, so this label is skipped instead of refusing the file.
    put16(label, 7);
    putText(label, "ghost");
    append(plain, chunk("LABL", label));
    Bytes good;
    put8(good, 1);
    put8(good, 4);
    put16(good, 4);
    putText(good, "last");
    append(plain, chunk("LABL", good));
    Bytes unknownKind;
    // An unknown list kind 9 is ignored in the same way.
    put8(unknownKind, 9);
    put8(unknownKind, 0);
    put16(unknownKind, 0);
    putText(unknownKind, "nobody");
    append(plain, chunk("LABL", unknownKind));

    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    ASSERT_EQ(doc->objects.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(doc->objects[std::size_t(i)]->label.has_value());
    }
    EXPECT_EQ(doc->objects[4]->label, "last");
    EXPECT_EQ(doc->objects[4]->labelByte, 4);
}

TEST(AnimationFileRead, FixedSizeActionsTakeTheirSizeWhateverTheLength) {
    Bytes plain = plainHeader();
    Bytes posn;
    put16(posn, 0xFFF6); // -10
    put16(posn, 20);
    // The claimed length is ignored: POSN reads its 4 bytes, and the LAYR chunk right after them
    // still loads.
    append(plain, chunk("POSN", posn, 100)); // the length claims far more
    Bytes layer = {5};
    append(plain, chunk("LAYR", layer));
    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    ASSERT_EQ(doc->actions.size(), 2u);
    EXPECT_EQ(doc->actions[0]->positionX, -10);
    EXPECT_EQ(doc->actions[0]->positionY, 20);
    EXPECT_EQ(doc->actions[1]->layer, 5);
}

// Nothing seeks by the length field: each reader consumes what it reads, and the next
// chunk header is taken from there. Each case is followed by the bytes of a SHAP
// chunk placed where the reader stops; that shape must load with its fields.
TEST(AnimationFileRead, ChunksFollowWhatTheirReaderConsumed) {
    Bytes shape;
    put16(shape, 2);
    put16(shape, 33);
    put16(shape, 44);
    const Bytes shapeChunk = chunk("SHAP", shape);

    struct Case {
        const char* name;
        Bytes chunkBytes;    // with the length it claims
        std::size_t records; // objects and actions the whole stream then holds
    };
    std::vector<Case> cases;
    // The point count is the claimed body length divided by 4, rounded down, so 6 and 7 both give
    // one point and only those 4 bytes are read; the shape chunk follows right after them.
    Bytes path;
    put16(path, 1);
    put16(path, 2);
    // A body of 6 bytes holds one point; the other 2 bytes are not read.
    cases.push_back({"path of 4n + 2 bytes", chunk("PATH", path, 8 + 6), 2});
    Bytes poly;
    put16(poly, 5);
    put16(poly, 6);
    cases.push_back({"polygon of 4n + 3 bytes", chunk("POLY", poly, 8 + 7), 2});
    Bytes link;
    for (int i = 0; i < 6; ++i)
        put16(link, 0); // link kind 0: no text is read
    cases.push_back({"link of kind 0 with a longer body", chunk("LINK", link, 8 + 40), 2});
    Bytes recipients;
    put8(recipients, 1);
    // A count of 0 means the first recipient only; RECP adds no record, so the expected total is
    // 1.
    put8(recipients, 0); // only the first recipient
    putText(recipients, "a");
    cases.push_back(
        {"recipients met before the body ends", chunk("RECP", recipients, 8 + 4 + 20), 1});
    Bytes sprite;
    // A data size of 0 means no frame bytes are read, so the shape follows the 18-byte header.
    put32(sprite, 0); // no FLIC data, whatever the body holds
    put16(sprite, 2);
    put16(sprite, 2);
    sprite.resize(18, 0);
    cases.push_back(
        {"sprite whose data size is below its body", chunk("SPRT", sprite, 8 + 18 + 50), 2});
    Bytes stage;
    const auto header = StageHeader{}.toBytes();
    stage.assign(header.begin(), header.end());
    // The claimed 10 is below the header's own size, yet the whole header is read and the shape is
    // found after it.
    cases.push_back({"stage with a body of 10", chunk("STAG", stage, 8 + 10), 1});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes plain = plainHeader();
        append(plain, c.chunkBytes);
        append(plain, shapeChunk);
        auto doc = createDocument();
        // reportErrors is off so that any reader complaint about the odd lengths shows no message.
        ASSERT_EQ(loadAnimation(*doc, plain, {.reportErrors = false}), LoadError::None);
        ASSERT_EQ(doc->objects.size() + doc->actions.size(), c.records);
        const EngineObject& loaded = *doc->objects.back();
        EXPECT_EQ(loaded.type, std::uint32_t(ObjectTypeTag::SHAP));
        EXPECT_EQ(loaded.shapeKind, 2);
        EXPECT_EQ(loaded.shapeWidth, 33);
        EXPECT_EQ(loaded.shapeHeight, 44);
    }
}

TEST(AnimationFileRead, StageHeaderMovesThePaletteNumberOutOfTheFlags) {
    Bytes plain = plainHeader();
    StageHeader stage;
    stage.flags = 0x4033; // palette number 3, engine palette already
    const auto header = stage.toBytes();
    Bytes body(header.begin(), header.end());
    putText(body, "info");
    append(plain, chunk("STAG", body));
    auto doc = createDocument();
    // The number is seen while reading (the background would use it); preparation
    // then resets it.
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    EXPECT_EQ(doc->stage.flags, 0x4003);
    EXPECT_EQ(doc->infoText, "info");
    EXPECT_EQ(doc->paletteNumber, 0);
}

TEST(AnimationFileRead, ShortChunkAtTheEndKeepsWhatWasRead) {
    Bytes plain = plainHeader();
    Bytes shape;
    put16(shape, 2);
    put16(shape, 55);
    append(plain, chunk("SHAP", shape, 14)); // claims 6 body bytes, has 4
    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    ASSERT_EQ(doc->objects.size(), 1u);
    EXPECT_EQ(doc->objects[0]->shapeKind, 2);
    EXPECT_EQ(doc->objects[0]->shapeWidth, 55);
    // The third field is missing from the stream, so the created object's default of 100 remains.
    EXPECT_EQ(doc->objects[0]->shapeHeight, 100); // default kept

    // A stage header cut off after its size: version, flags and size come from the
    // file, the rest stays as it was.
    Bytes stagePlain = plainHeader();
    Bytes stage;
    put16(stage, 2);
    put16(stage, 0x4007);
    put16(stage, 320);
    put16(stage, 200);
    append(stagePlain, chunk("STAG", stage, 8 + 18 + 1));
    auto staged = createDocument();
    // A value set before loading shows which stage fields the short chunk did not reach.
    staged->stage.frameDuration = 5;
    ASSERT_EQ(loadAnimation(*staged, stagePlain), LoadError::None);
    EXPECT_EQ(staged->stage.version, 2);
    EXPECT_EQ(staged->stage.flags, 0x4007);
    EXPECT_EQ(staged->stage.width, 320);
    EXPECT_EQ(staged->stage.height, 200);
    EXPECT_EQ(staged->stage.frameDuration, 5);
    EXPECT_EQ(staged->stage.reserved1, 0xFFFFFFFFu);
}

TEST(AnimationFileRead, RecipientsStopWhenTheBodyEnds) {
    Bytes plain = plainHeader();
    Bytes body;
    put8(body, 3);
    put8(body, 5); // promises 6 strings, holds 2
    putText(body, "first");
    putText(body, "second");
    append(plain, chunk("RECP", body));
    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    EXPECT_EQ(doc->recipientType, 3);
    EXPECT_EQ(doc->firstRecipient, "first");
    EXPECT_EQ(doc->recipients, std::vector<std::string>{"second"});
}

TEST(AnimationFileRead, BackgroundIsBuiltWhenRead) {
    Bytes plain = plainHeader();
    Bytes body;
    put16(body, 1);
    append(body, {42, 0, 0, 0});
    append(plain, chunk("BACK", body));
    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    EXPECT_EQ(doc->backgroundKind, 1);
    // Kind 1 with a first colour of 42 fills every pixel of the default 640 × 480 stage with 42.
    ASSERT_EQ(doc->backgroundImage.size(), 640u * 480u);
    EXPECT_TRUE(std::all_of(doc->backgroundImage.begin(), doc->backgroundImage.end(),
                            [](std::uint8_t v) { return v == 42; }));
}

// The index of the entry of `palette` with exactly this colour (-1 when none has it).
int exactIndex(const Palette& palette, int red, int green, int blue) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i].red == red && palette[i].green == green && palette[i].blue == blue) {
            return int(i);
        }
    }
    return -1;
}

// A gradient read from a file is dithered into the built-in palette its stage header
// names (the document has not been prepared yet); its colours come from palette 0.
// Black to (204, 0, 0) over four columns passes through red 51, 102, 153 and 204:
// colours both palette 0 (its colour cube) and palette 3 (its dark red ramp) hold
// exactly, at different places, so each pixel is that entry and no error is spread.
TEST(AnimationFileRead, GradientUsesThePaletteNumberOfTheStageHeader) {
    const int darkRed = exactIndex(builtinPalette(0), 204, 0, 0);
    // A positive index is required, so the colour lies past entry 0 and can be told apart from the
    // start colour.
    ASSERT_GT(darkRed, 0);
    StageHeader stage;
    // Bit 0x4000 is absent here, unlike the 0x4033 case above.
    stage.flags = 0x0033; // palette number 3, pictures not yet in the engine palette
    stage.width = 4;
    stage.height = 2;
    const auto header = stage.toBytes();
    Bytes plain = plainHeader();
    append(plain, chunk("STAG", Bytes(header.begin(), header.end())));
    Bytes back;
    put16(back, background_kind::kHorizontal);
    // The gradient runs from entry 0 to the dark red entry, both looked up in palette 0.
    append(back, {0, std::uint8_t(darkRed), 0, 0});
    append(plain, chunk("BACK", back));

    const auto expectedWith = [](int paletteNumber) {
        Bytes row;
        for (int red : {51, 102, 153, 204}) {
            const int index = exactIndex(builtinPalette(paletteNumber), red, 0, 0);
            EXPECT_GE(index, 0) << "palette " << paletteNumber << " lacks red " << red;
            row.push_back(std::uint8_t(index));
        }
        Bytes image = row; // both rows alike (the stride of 4 columns is 4)
        image.insert(image.end(), row.begin(), row.end());
        return image;
    };
    // Unless palettes 0 and 3 place these reds differently, the test could not show which palette
    // was used.
    ASSERT_NE(expectedWith(3), expectedWith(0)); // the case tells the two apart

    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    EXPECT_EQ(doc->backgroundImage, expectedWith(3));
    EXPECT_EQ(doc->paletteNumber, 0); // reset by the preparation that follows
}

TEST(AnimationFileRead, BackgroundFollowsALaterStageSize) {
    Bytes plain = plainHeader();
    Bytes back;
    put16(back, 1);
    append(back, {42, 0, 0, 0});
    append(plain, chunk("BACK", back));
    StageHeader stage;
    stage.width = 10;
    stage.height = 3;
    const auto header = stage.toBytes();
    append(plain, chunk("STAG", Bytes(header.begin(), header.end())));
    auto doc = createDocument();
    ASSERT_EQ(loadAnimation(*doc, plain), LoadError::None);
    // The background given before the stage is rebuilt for the later 10 × 3 stage, with rows of
    // strideFor(10) bytes.
    EXPECT_EQ(doc->backgroundImage.size(), strideFor(10) * 3);
    EXPECT_EQ(doc->backgroundImage[0], 42);
    // And what was loaded loads again.
    auto again = createDocument();
    // A document whose background came before its stage must still save to a file that loads.
    EXPECT_EQ(loadAnimation(*again, saveAnimation(*doc)), LoadError::None);
}

// ---- refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Bytes bytes;
    LoadError error;
};

Bytes plainWith(const Bytes& chunkBytes) {
    // Every refusal built with this sits after a valid header chunk holding the text "x", so the
    // chunk itself is what gets judged.
    Bytes plain = plainHeader("x");
    append(plain, chunkBytes);
    return plain;
}

std::vector<RefusalCase> refusalCases() {
    std::vector<RefusalCase> cases;
    // An empty input and a cut-off header are Invalid, as is a first tag that is not the header;
    // later problems give BadOrCorrupted.
    cases.push_back({"empty", {}, LoadError::Invalid});
    cases.push_back({"short header", {'E', 'F', 'X', 0x1A, 9, 0}, LoadError::Invalid});
    cases.push_back({"unknown first tag", chunk("RIFF", {0}), LoadError::Invalid});
    cases.push_back(
        {"unknown tag", plainWith(chunk("JUNK", {1, 2, 3})), LoadError::BadOrCorrupted});
    // A length of 4 cannot even cover the 8-byte chunk header.
    cases.push_back({"length below 8", plainWith(chunk("SHAP", {}, 4)), LoadError::BadOrCorrupted});

    Bytes huge;
    put16(huge, 20000);
    put16(huge, 20000);
    huge.resize(12, 0);
    cases.push_back({"picture beyond the limits", plainWith(chunk("BITM", huge, 8 + 780)),
                     LoadError::BadOrCorrupted});
    Bytes raw;
    put16(raw, 100);
    put16(raw, 100);
    raw.resize(12, 0);
    // 50 pixel bytes for a 100 × 100 picture, which needs 10 000.
    raw.resize(12 + 50, 1); // 50 of 10000 pixels
    cases.push_back({"raw picture without its pixels",
                     plainWith(chunk("BITM", raw, std::uint32_t(8 + 780 + 50))),
                     LoadError::BadOrCorrupted});
    Bytes packed;
    put16(packed, 8192);
    put16(packed, 8192);
    put32(packed, 0);
    put16(packed, 2);
    put16(packed, 0xFFFF);
    append(packed, {0x81, 0}); // 128 pixels claimed to stand for 64 Mi
    cases.push_back({"packed picture claiming too much",
                     plainWith(chunk("BITM", packed, 8 + 780 + 2)), LoadError::BadOrCorrupted});
    // A picture's length must include the 780 extra bytes; 100 does not.
    cases.push_back({"picture length below the 780 extra",
                     plainWith(chunk("BITM", Bytes(12, 0), 100)), LoadError::BadOrCorrupted});

    Bytes sprite;
    put32(sprite, 0xFFFFFFFF);
    put16(sprite, 60000);
    put16(sprite, 60000);
    sprite.resize(18, 0);
    cases.push_back(
        {"sprite beyond the limits", plainWith(chunk("SPRT", sprite)), LoadError::BadOrCorrupted});

    // Each 8192 x 2048 sprite is 16 MiB of first frame from 26 bytes of file: five of
    // them are more than a file of this size may decode to.
    Bytes sprites;
    for (int i = 0; i < 5; ++i) {
        Bytes header;
        put32(header, 0);
        put16(header, 8192);
        put16(header, 2048);
        header.resize(18, 0);
        append(sprites, chunk("SPRT", header));
    }
    cases.push_back({"sprites beyond what the file can stand for", plainWith(sprites),
                     LoadError::BadOrCorrupted});

    // Start 0, length 10, one object and no actions, then the object index 3, while the stream
    // holds no objects.
    Bytes script;
    put16(script, 0);
    put16(script, 10);
    put16(script, 1);
    put16(script, 0);
    put16(script, 3); // object 3 does not exist
    cases.push_back({"script naming a missing object", plainWith(chunk("SCPT", script)),
                     LoadError::BadOrCorrupted});
    // The record promises 40 object indices but the body ends after its counts.
    Bytes cut;
    put16(cut, 0);
    put16(cut, 10);
    put16(cut, 40);
    put16(cut, 0);
    cases.push_back(
        {"script record cut off", plainWith(chunk("SCPT", cut)), LoadError::BadOrCorrupted});
    Bytes group;
    put16(group, 0);
    put32(group, 0);
    append(group, {1, 2, 3});
    cases.push_back(
        {"group record cut off", plainWith(chunk("GRUP", group)), LoadError::BadOrCorrupted});

    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{0, 480}, {640, -1}, {20000, 2}, {16384, 16384}}) {
        StageHeader stage;
        stage.width = std::int16_t(width);
        stage.height = std::int16_t(height);
        const auto header = stage.toBytes();
        cases.push_back({"stage beyond the limits",
                         plainWith(chunk("STAG", Bytes(header.begin(), header.end()))),
                         LoadError::BadOrCorrupted});
    }

    const Bytes plain = plainHeader("abc");
    // Only the plain size plus 8 is accepted; one more or one less is refused as BadLength.
    cases.push_back({"wrapper too short for its promise",
                     wrap(plain, std::uint32_t(plain.size() + 9)), LoadError::BadLength});
    cases.push_back({"wrapper promising less", wrap(plain, std::uint32_t(plain.size() + 7)),
                     LoadError::BadLength});
    cases.push_back({"wrapper length below 8", wrap(plain, 3), LoadError::BadLength});
    cases.push_back(
        {"wrapper length above any stream", wrap(plain, 0xFFFFFFFF), LoadError::BadLength});
    Bytes notZlib;
    putTag(notZlib, "CEFX");
    put32(notZlib, 20);
    append(notZlib, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    cases.push_back({"wrapper body that does not inflate", notZlib, LoadError::Corrupted});
    storeLE32(&notZlib[4], 4); // the body is judged before the length
    cases.push_back(
        {"wrapper body that does not inflate, length below 8", notZlib, LoadError::Corrupted});
    // The promised length matches the inflated size exactly, so cutting 5 bytes from the zlib body
    // is reported as Corrupted, not as a length problem.
    Bytes truncated = wrap(plainWith(chunk("POLY", Bytes(4000, 7))), 4000 + 8 + 10 + 8);
    truncated.resize(truncated.size() - 5);
    cases.push_back({"wrapper body cut off", truncated, LoadError::Corrupted});
    // The wrapper is first made with 0 and then given the correct length, so it unwraps and the
    // unknown tag inside is what gets refused.
    Bytes wrappedJunk = wrap(plainWith(chunk("JUNK", {})), 0);
    storeLE32(&wrappedJunk[4], std::uint32_t(plainWith(chunk("JUNK", {})).size() + 8));
    cases.push_back({"wrapped unknown tag", wrappedJunk, LoadError::BadOrCorrupted});
    return cases;
}

TEST(AnimationFileRefusal, EachIsReportedAndLeavesTheDocumentCleared) {
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        // Starting from a full document shows that a refusal empties what was there before.
        auto doc = everythingDocument();
        MessageRecorder recorder;
        // readAnimation reports through the message box, which the recorder captures.
        EXPECT_EQ(readAnimation(*doc, c.bytes), c.error);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].caption, "Zinga DLL");
        EXPECT_EQ(recorder.messages[0].type, host::MessageType::Plain);
        EXPECT_EQ(recorder.messages[0].parentWindow, nullptr);
        EXPECT_EQ(recorder.messages[0].text, loadErrorMessage(c.error));
        EXPECT_EQ(recorder.messages[0].buttons, host::buttons::kOK);
        EXPECT_TRUE(doc->objects.empty());
        EXPECT_TRUE(doc->actions.empty());
        EXPECT_TRUE(doc->scripts.empty());
        EXPECT_TRUE(doc->headerText.empty());
        EXPECT_TRUE(doc->fileList.empty());
        EXPECT_EQ(doc->backgroundKind, 0);
    }
}

TEST(AnimationFileRefusal, CallersMayLowerTheLimits) {
    // maxImagePixels and maxDecodedImageBytes tighten the limits for this one call only; the
    // default call at 1918 accepts the 11 × 10 picture refused under them.
    const LoadOptions small{
        .reportErrors = false, .maxImagePixels = 100, .maxDecodedImageBytes = 1000};
    const auto withPicture = [](int width, int height) {
        auto doc = createDocument();
        doc->stage.width = 10;
        doc->stage.height = 10;
        auto picture = createObject(doc.get(), std::uint32_t(ObjectTypeTag::BITM));
        picture->width = std::uint16_t(width);
        picture->height = std::uint16_t(height);
        picture->data.assign(strideFor(std::size_t(width)) * std::size_t(height), 3);
        doc->objects.push_back(std::move(picture));
        return writePlainStream(*doc);
    };
    auto doc = createDocument();
    EXPECT_EQ(loadAnimation(*doc, withPicture(10, 10), small), LoadError::None);
    EXPECT_EQ(loadAnimation(*doc, withPicture(11, 10), small), LoadError::BadOrCorrupted);
    EXPECT_EQ(loadAnimation(*doc, withPicture(11, 10)), LoadError::None);

    // 41 pictures of 2 x 16 bytes each with its mask: more than 1000 bytes in all.
    Bytes pictures = withPicture(4, 4);
    // The bytes after a new document's stream are the single picture chunk, which is appended 40
    // more times to make 41 pictures.
    const Bytes picture(pictures.begin() +
                            std::ptrdiff_t(writePlainStream(*createDocument()).size()),
                        pictures.end());
    for (int i = 0; i < 40; ++i) {
        append(pictures, picture);
    }
    EXPECT_EQ(loadAnimation(*doc, pictures, small), LoadError::BadOrCorrupted);

    // The stage obeys the picture limit; so does the stage a background is built for.
    auto stage = createDocument();
    stage->stage.width = 11;
    stage->stage.height = 10;
    // 11 × 10 = 110 stage pixels exceeds the 100-pixel limit.
    EXPECT_EQ(loadAnimation(*doc, writePlainStream(*stage), small), LoadError::BadOrCorrupted);
    Bytes back = plainHeader();
    Bytes body;
    put16(body, 2);
    append(body, {1, 2, 3, 4});
    append(back, chunk("BACK", body)); // for the default 640 x 480 stage
    auto fresh = createDocument();
    // The background for the default 640 × 480 stage is far beyond 100 pixels, so loading is
    // refused and no image is left behind.
    EXPECT_EQ(loadAnimation(*fresh, back, small), LoadError::BadOrCorrupted);
    EXPECT_TRUE(fresh->backgroundImage.empty());
}

TEST(AnimationFileRefusal, MessageTexts) {
    EXPECT_EQ(loadErrorMessage(LoadError::Invalid), "Invalid Zinga File");
    EXPECT_EQ(loadErrorMessage(LoadError::Corrupted), "Corrupted Zinga File");
    EXPECT_EQ(loadErrorMessage(LoadError::BadLength), "Corrupted Zinga File (Bad Length)");
    EXPECT_EQ(loadErrorMessage(LoadError::BadOrCorrupted), "Bad or Corrupted Zinga File");
}

TEST(AnimationFileRefusal, WrapperPromisingLittleStopsInflatingAtOnce) {
    // 64 MiB of zeros packs into about 64 KiB; the wrapper promises 100 bytes.
    const Bytes zeros(64u << 20, 0);
    Bytes bomb = wrap(zeros, 108);
    Bytes plain;
    EXPECT_EQ(unwrapCompressed(bomb, plain), LoadError::BadLength);
    EXPECT_TRUE(plain.empty());
    EXPECT_LT(plain.capacity(), 1u << 20); // never grown toward what the stream holds
}

TEST(AnimationFileRefusal, WrapperPromisingMoreThanItsBodyHoldsAllocatesLittle) {
    // A body of a few hundred bytes promising nearly 1 GiB: refused without making
    // room for the promise.
    const Bytes plain = plainHeader("abc");
    // One more than the largest plain stream the reader allows, with the 8 header bytes added.
    Bytes liar = wrap(plain, std::uint32_t(kMaxPlainStreamSize) + 8);
    Bytes out;
    EXPECT_EQ(unwrapCompressed(liar, out), LoadError::BadLength);
    EXPECT_TRUE(out.empty());
    EXPECT_LT(out.capacity(), 1u << 20);
}

TEST(AnimationFileWrite, SavedFileIsAZlibStreamOfThePlainStream) {
    const auto doc = everythingDocument();
    const Bytes plain = writePlainStream(*doc);
    const Bytes saved = saveAnimation(*doc);
    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(loadLE32(&saved[4]), plain.size() + 8);
    EXPECT_EQ(inflateAll(std::span(saved).subspan(8), plain.size()), plain);
}

TEST(AnimationFileRefusal, EveryTruncationLoadsOrIsRefusedCleanly) {
    const Bytes plain = writePlainStream(*everythingDocument());
    // Every seventh prefix of the plain stream either loads or is refused; a refused one must hold
    // no objects or scripts.
    for (std::size_t size = 0; size < plain.size(); size += 7) {
        auto doc = createDocument();
        const LoadError error =
            loadAnimation(*doc, std::span(plain).first(size), {.reportErrors = false});
        if (error != LoadError::None) {
            EXPECT_TRUE(doc->objects.empty());
            EXPECT_TRUE(doc->scripts.empty());
        }
    }
    const Bytes saved = saveAnimation(*everythingDocument());
    // Any cut-off saved file from 8 bytes on must be refused, since its zlib body is incomplete.
    for (std::size_t size = 8; size < saved.size(); size += 3) {
        auto doc = createDocument();
        EXPECT_NE(loadAnimation(*doc, std::span(saved).first(size), {.reportErrors = false}),
                  LoadError::None);
        EXPECT_TRUE(doc->objects.empty());
    }
}

TEST(AnimationFileRefusal, UnreadableFileIsInvalid) {
    auto doc = createDocument();
    MessageRecorder recorder;
    // A path that cannot be opened is reported as Invalid, with its message shown once.
    EXPECT_EQ(loadAnimationFile(*doc, "/nonexistent/card.zga"), LoadError::Invalid);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Invalid Zinga File");
}

} // namespace
} // namespace engine
