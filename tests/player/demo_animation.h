#pragma once

#include <memory>
#include <string>

#include "core/engine_document.h"

namespace player_test {

// A short animation made in code: a solid background, a picture, a text, an ellipse,
// a sprite changing colour, a movie (frame f of 32 x 24 pixels has red f x 40, green
// 255 - f x 40 and blue 128, each modulo 256) centred on (560, 100), a half-second
// sound and a MIDI tune, over `frames` frames (frame duration 1/30 s), not looping.
std::unique_ptr<engine::EngineDocument> demoAnimation(int frames = 45);

// Saves it to `path`; false on failure.
bool saveDemoAnimation(const std::string& path, int frames = 45);

} // namespace player_test
