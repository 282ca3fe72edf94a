#include "demo_animation.h"

#include "../engine_media/test_media_files.h"
#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/four_cc.h"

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

    auto sound = createObject(d.get(), fourCC("WAVE"));
    sound->waveFormat = {1, 1, 11025, 11025, 1, 8};
    sound->data = media_test::squareWave(0.5);
    sound->waveHeader = {0, sound->data.size()};
    const auto soundIndex = addObject(*d, std::move(sound));
    addScript(*d, frames, soundIndex, -1);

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
