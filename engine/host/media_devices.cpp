#include "media_devices.h"

#include <utility>

namespace engine::host {
namespace {
// Set and read on the user-interface thread only, like all media state.
SoundDevice* g_sound = nullptr;
MusicDevice* g_music = nullptr;
MovieDevice* g_movie = nullptr;
} // namespace

SoundDevice* soundDevice() {
    return g_sound;
}
MusicDevice* musicDevice() {
    return g_music;
}
MovieDevice* movieDevice() {
    return g_movie;
}
SoundDevice* setSoundDevice(SoundDevice* device) {
    return std::exchange(g_sound, device);
}
MusicDevice* setMusicDevice(MusicDevice* device) {
    return std::exchange(g_music, device);
}
MovieDevice* setMovieDevice(MovieDevice* device) {
    return std::exchange(g_movie, device);
}

} // namespace engine::host
