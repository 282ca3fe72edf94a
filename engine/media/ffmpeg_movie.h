#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/movie_device.h"
#include "media_output.h"

namespace engine::media {

// One decoded clip: FFmpeg's demuxer and video decoder, frames converted to
// 0xAARRGGBB. Audio tracks of the clip are not played.
class MovieClip {
public:
    // Opens `path`; null when it holds no decodable video of a sane size.
    static std::unique_ptr<MovieClip> open(const std::string& path);
    ~MovieClip();

    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    // Decodes the next frame into `pixels` (width x height) and gives its time in
    // seconds from the start; false at the end of the clip or on an error.
    bool nextFrame(std::vector<std::uint32_t>& pixels, double& seconds);

private:
    MovieClip() = default;
    struct Av;
    std::unique_ptr<Av> m_av;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

// The movie player: each clip is decoded on its own thread at its own pace into a
// child window the host's MovieScreen provides.
class FfmpegMovie final : public host::MovieDevice {
public:
    FfmpegMovie(NotifyPoster poster, MovieScreen* screen);
    ~FfmpegMovie() override;

    bool loadDriver() override { return true; }
    void unloadDriver() override {}
    std::uint32_t open(const std::string& movieFile, void* parentWindow) override;
    void show(std::uint32_t id) override;
    void* window(std::uint32_t id) override;
    bool sourceSize(std::uint32_t id, std::int32_t& width, std::int32_t& height) override;
    bool play(std::uint32_t id, void* notifyWindow) override;
    void pause(std::uint32_t id) override;
    void close(std::uint32_t id) override;
    void move(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
              std::int32_t height) override;

private:
    void stopThread();
    void run();

    NotifyPoster m_poster;
    MovieScreen* m_screen;
    std::unique_ptr<MovieClip> m_clip;
    std::uint32_t m_id = 0;
    void* m_child = nullptr;

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = false; // the thread should decode (not paused, not closing)
    bool m_quit = false;
    void* m_notifyWindow = nullptr;
    bool m_notifyPending = false;
    double m_playedSeconds = 0; // clip time reached, kept across a pause
};

} // namespace engine::media
