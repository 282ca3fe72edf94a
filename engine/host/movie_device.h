#pragma once

#include <cstdint>
#include <string>

namespace engine::host {

// The movie player: shows a clip in a child window of the playback window.
// Ids and notifications work as for MusicDevice (music_device.h).
class MovieDevice {
public:
    virtual ~MovieDevice() = default;

    // Loads whatever the player needs before the first clip (called when a movie
    // object is made); false when no player is available.
    virtual bool loadDriver() = 0;
    // Releases what loadDriver() loaded (called when a movie object is freed).
    virtual void unloadDriver() = 0;

    // Opens `movieFile` in a hidden child window of `parentWindow`; 0 on failure.
    virtual std::uint32_t open(const std::string& movieFile, void* parentWindow) = 0;
    virtual void show(std::uint32_t id) = 0;
    // The child window's handle, or null.
    virtual void* window(std::uint32_t id) = 0;
    // The clip's frame size in pixels; false when unknown.
    virtual bool sourceSize(std::uint32_t id, std::int32_t& width, std::int32_t& height) = 0;
    virtual bool play(std::uint32_t id, void* notifyWindow) = 0;
    virtual void pause(std::uint32_t id) = 0;
    virtual void close(std::uint32_t id) = 0;
    // Moves the child window; coordinates in the parent's pixels.
    virtual void move(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) = 0;
};

} // namespace engine::host
