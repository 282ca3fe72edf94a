#include "demo_animation.h"

#include "../engine_media/test_media_files.h"
#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/palette.h"

namespace player_test {

using namespace engine;

namespace {

std::uint16_t addObject(EngineDocument& d, std::unique_ptr<EngineObject> object) {
    d.objects.push_back(std::move(object));
    return std::uint16_t(d.objects.size() - 1);
}

std::uint16_t addPosition(EngineDocument& d, int x, int y) {
    auto action = createAction(fourCC("POSN"));
    action->positionX = x;
    action->positionY = y;
    d.actions.push_back(std::move(action));
    return std::uint16_t(d.actions.size() - 1);
}

void addScript(EngineDocument& d, int frames, std::uint16_t object, int action) {
    auto script = createScript();
    script->start = 0;
    script->length = std::uint16_t(frames);
    script->objectIndices.push_back(object);
    if (action >= 0) {
        script->actionIndices.push_back(std::uint16_t(action));
    }
    d.scripts.push_back(std::move(script));
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// FLIC frame chunks of a side x side square whose colour changes every frame: each
// frame carries the engine palette (a 256-colour chunk) and the image (byte runs).
std::vector<std::uint8_t> spriteFrames(int side, std::initializer_list<std::uint8_t> colours) {
    const Palette palette = builtinPalette(0);
    std::vector<std::uint8_t> out;
    for (const std::uint8_t colour : colours) {
        std::vector<std::uint8_t> colourChunk;
        put16(colourChunk, 1); // one packet: skip 0, all 256 entries
        colourChunk.push_back(0);
        colourChunk.push_back(0);
        for (const auto& entry : palette) {
            colourChunk.push_back(entry.red);
            colourChunk.push_back(entry.green);
            colourChunk.push_back(entry.blue);
        }
        std::vector<std::uint8_t> runs;
        for (int y = 0; y < side; ++y) {
            runs.push_back(1);                  // packets on the line (not relied on)
            runs.push_back(std::uint8_t(side)); // repeat the next byte `side` times
            runs.push_back(colour);
        }
        const std::uint32_t frameSize =
            16 + (6 + std::uint32_t(colourChunk.size())) + (6 + std::uint32_t(runs.size()));
        put32(out, frameSize);
        put16(out, kFlicFrameType);
        put16(out, 2);
        for (int i = 0; i < 8; ++i) {
            out.push_back(0);
        }
        put32(out, 6 + std::uint32_t(colourChunk.size()));
        put16(out, 4); // 256-level colour
        out.insert(out.end(), colourChunk.begin(), colourChunk.end());
        put32(out, 6 + std::uint32_t(runs.size()));
        put16(out, 15); // byte runs
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

} // namespace

std::unique_ptr<EngineDocument> demoAnimation(int frames) {
    auto d = createDocument();
    d->backgroundKind = background_kind::kSolid;
    d->backgroundColours = {200, 200, 200, 200};

    // A 32 x 32 picture of two colours in quarters.
    auto picture = createObject(d.get(), fourCC("BITM"));
    picture->width = 32;
    picture->height = 32;
    picture->rowStride = 32;
    picture->data.resize(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture->data[std::size_t(y * 32 + x)] = ((x / 16) ^ (y / 16)) ? 20 : 100;
        }
    }
    const auto pictureIndex = addObject(*d, std::move(picture));
    addScript(*d, frames, pictureIndex, addPosition(*d, 100, 100));

    auto text = createObject(d.get(), fourCC("TEXT"));
    text->text = "Zinga!";
    text->pointSize = 36;
    text->font.height = fontHeightForPointSize(36, text->screenPixelsPerInch);
    const auto textIndex = addObject(*d, std::move(text));
    addScript(*d, frames, textIndex, addPosition(*d, 320, 240));

    auto shape = createObject(d.get(), fourCC("SHAP"));
    const auto shapeIndex = addObject(*d, std::move(shape));
    auto colour = createAction(fourCC("COLR"));
    colour->penColour = 0x01000000 + 30;
    colour->fillColour = 0x01000000 + 60;
    d->actions.push_back(std::move(colour));
    addScript(*d, frames, shapeIndex, int(d->actions.size() - 1));
    d->scripts.back()->actionIndices.push_back(addPosition(*d, 500, 360));

    auto sprite = createObject(d.get(), fourCC("SPRT"));
    sprite->width = 24;
    sprite->height = 24;
    sprite->frameCount = 3;
    sprite->hotSpotX = 12;
    sprite->hotSpotY = 12;
    sprite->data = spriteFrames(24, {150, 180, 210});
    decodeSprite(*sprite);
    const auto spriteIndex = addObject(*d, std::move(sprite));
    addScript(*d, frames, spriteIndex, addPosition(*d, 150, 380));

    auto sound = createObject(d.get(), fourCC("WAVE"));
    sound->waveFormat = {1, 1, 11025, 11025, 1, 8};
    sound->data = media_test::squareWave(0.5);
    sound->waveHeader = {0, sound->data.size()};
    const auto soundIndex = addObject(*d, std::move(sound));
    addScript(*d, frames, soundIndex, -1);

    // A 32 x 24 clip of 40 frames at 10 a second, centred on (560, 100).
    auto movie = createObject(d.get(), fourCC("MOVY"));
    movie->data = media_test::aviFile(32, 24, 40, 10);
    const auto movieIndex = addObject(*d, std::move(movie));
    addScript(*d, frames, movieIndex, addPosition(*d, 560, 100));

    auto music = createObject(d.get(), fourCC("MIDI"));
    music->data = media_test::midiFile(2);
    const auto musicIndex = addObject(*d, std::move(music));
    addScript(*d, frames, musicIndex, -1);
    return d;
}

bool saveDemoAnimation(const std::string& path, int frames) {
    auto d = demoAnimation(frames);
    return saveAnimationFile(*d, path);
}

} // namespace player_test
