#pragma once

#include "movie_device.h"
#include "music_device.h"
#include "sound_device.h"

namespace engine::host {

// The media devices the engine plays through, installed by the host (the Qt
// window, the player, tests). Each may be null: the engine then behaves as on a
// machine without that device (sounds, music or movies simply do not play). The
// devices must outlive their installation; installing returns the previous one.
SoundDevice* soundDevice();
MusicDevice* musicDevice();
MovieDevice* movieDevice();
SoundDevice* setSoundDevice(SoundDevice* device);
MusicDevice* setMusicDevice(MusicDevice* device);
MovieDevice* setMovieDevice(MovieDevice* device);

} // namespace engine::host
