#include "ffmpeg_movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdio>

#include "fluid_music.h"
#include "host/sound_device.h"

namespace engine::media {
namespace {
constexpr std::int32_t kMaxSide = 4096;
} // namespace

struct MovieClip::Av {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double timeBase = 0;
    bool draining = false;

    ~Av() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scale);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::unique_ptr<MovieClip> MovieClip::open(const std::string& path) {
    std::unique_ptr<MovieClip> clip(new MovieClip);
    clip->m_av = std::make_unique<Av>();
    Av& av = *clip->m_av;
    // A movie object holds an AVI clip. Only the AVI reader is given the file, and it
    // may open no other file or address: a playlist or a reference format posing as
    // a clip would otherwise make a received animation read elsewhere.
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi) {
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&av.format, path.c_str(), avi, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(av.format, nullptr) < 0) {
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    av.stream = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (av.stream < 0 || !decoder) {
        return nullptr;
    }
    AVStream* stream = av.format->streams[av.stream];
    av.codec = avcodec_alloc_context3(decoder);
    if (!av.codec || avcodec_parameters_to_context(av.codec, stream->codecpar) < 0 ||
        avcodec_open2(av.codec, decoder, nullptr) < 0) {
        return nullptr;
    }
    // A clip larger than any stage is refused rather than allocated.
    if (av.codec->width <= 0 || av.codec->height <= 0 || av.codec->width > kMaxSide ||
        av.codec->height > kMaxSide) {
        return nullptr;
    }
    clip->m_width = av.codec->width;
    clip->m_height = av.codec->height;
    av.timeBase = av_q2d(stream->time_base);
    av.frame = av_frame_alloc();
    av.packet = av_packet_alloc();
    if (!av.frame || !av.packet) {
        return nullptr;
    }
    return clip;
}

MovieClip::~MovieClip() = default;

bool MovieClip::nextFrame(std::vector<std::uint32_t>& pixels, double& seconds) {
    Av& av = *m_av;
    for (;;) {
        const int received = avcodec_receive_frame(av.codec, av.frame);
        if (received == 0) {
            // Frames whose size changed mid-clip are scaled to the first frame's size.
            av.scale = sws_getCachedContext(
                av.scale, av.frame->width, av.frame->height, AVPixelFormat(av.frame->format),
                m_width, m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!av.scale) {
                return false;
            }
            pixels.resize(std::size_t(m_width) * std::size_t(m_height));
            std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels.data()), nullptr,
                                       nullptr, nullptr};
            int strides[4] = {m_width * 4, 0, 0, 0};
            sws_scale(av.scale, av.frame->data, av.frame->linesize, 0, av.frame->height, planes,
                      strides);
            const std::int64_t pts = av.frame->best_effort_timestamp;
            seconds = pts == AV_NOPTS_VALUE ? seconds : double(pts) * av.timeBase;
            av_frame_unref(av.frame);
            return true;
        }
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN))) {
            return false;
        }
        if (av.draining) {
            return false;
        }
        // The decoder wants input: the next packet of our stream, or the end.
        for (;;) {
            const int read = av_read_frame(av.format, av.packet);
            if (read < 0) {
                avcodec_send_packet(av.codec, nullptr);
                av.draining = true;
                break;
            }
            if (av.packet->stream_index == av.stream) {
                const int sent = avcodec_send_packet(av.codec, av.packet);
                av_packet_unref(av.packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    return false;
                }
                break;
            }
            av_packet_unref(av.packet);
        }
    }
}

FfmpegMovie::FfmpegMovie(NotifyPoster poster, MovieScreen* screen)
    : m_poster(std::move(poster)), m_screen(screen) {
    // A clip that cannot be played gets one line of ours, not the decoder's chatter.
    av_log_set_level(AV_LOG_QUIET);
}

FfmpegMovie::~FfmpegMovie() {
    close(m_id);
}

std::uint32_t FfmpegMovie::open(const std::string& movieFile, void* parentWindow) {
    if (!m_screen) {
        return 0;
    }
    close(m_id);
    auto clip = MovieClip::open(movieFile);
    if (!clip) {
        std::fprintf(stderr, "zinga: a movie of the animation is not an AVI clip it can play\n");
        return 0;
    }
    void* child = m_screen->createChild(parentWindow, clip->width(), clip->height());
    if (!child) {
        return 0;
    }
    m_clip = std::move(clip);
    m_child = child;
    m_id = nextMediaDeviceId();
    m_playedSeconds = 0;
    m_quit = false;
    m_running = false;
    m_thread = std::thread([this] { run(); });
    return m_id;
}

void FfmpegMovie::show(std::uint32_t id) {
    if (id != 0 && id == m_id) {
        m_screen->showChild(m_child);
    }
}

void* FfmpegMovie::window(std::uint32_t id) {
    return id != 0 && id == m_id ? m_child : nullptr;
}

bool FfmpegMovie::sourceSize(std::uint32_t id, std::int32_t& width, std::int32_t& height) {
    if (id == 0 || id != m_id || !m_clip) {
        return false;
    }
    width = m_clip->width();
    height = m_clip->height();
    return true;
}

bool FfmpegMovie::play(std::uint32_t id, void* notifyWindow) {
    if (id == 0 || id != m_id) {
        return false;
    }
    std::lock_guard guard(m_lock);
    m_notifyWindow = notifyWindow;
    m_notifyPending = true;
    m_running = true;
    m_wake.notify_all();
    return true;
}

void FfmpegMovie::pause(std::uint32_t id) {
    if (id == 0 || id != m_id) {
        return;
    }
    std::lock_guard guard(m_lock);
    m_running = false;
    if (m_notifyPending && m_poster) {
        m_poster(m_notifyWindow, host::kMediaNotifyMessage, host::notify_code::kAborted, m_id);
    }
    m_notifyPending = false;
}

void FfmpegMovie::stopThread() {
    {
        std::lock_guard guard(m_lock);
        m_quit = true;
        m_running = false;
        m_wake.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void FfmpegMovie::close(std::uint32_t id) {
    if (id == 0 || id != m_id) {
        return;
    }
    stopThread();
    {
        std::lock_guard guard(m_lock);
        if (m_notifyPending && m_poster) {
            m_poster(m_notifyWindow, host::kMediaNotifyMessage, host::notify_code::kAborted, m_id);
        }
        m_notifyPending = false;
    }
    m_screen->destroyChild(m_child);
    m_child = nullptr;
    m_clip.reset();
    m_id = 0;
}

void FfmpegMovie::move(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) {
    if (id != 0 && id == m_id) {
        m_screen->moveChild(m_child, x, y, width, height);
    }
}

// The decoding thread: waits while paused, shows each frame at its time, and tells
// the notify window when the clip has ended.
void FfmpegMovie::run() {
    using Clock = std::chrono::steady_clock;
    std::vector<std::uint32_t> pixels;
    double frameSeconds = 0;
    for (;;) {
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, [this] { return m_running || m_quit; });
        if (m_quit) {
            return;
        }
        // Clip time zero on the wall clock, so that a resume goes on where it stopped.
        const auto origin = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(m_playedSeconds));
        while (m_running && !m_quit) {
            guard.unlock();
            const bool more = m_clip->nextFrame(pixels, frameSeconds);
            guard.lock();
            if (!more) {
                m_running = false;
                if (m_notifyPending && m_poster) {
                    m_poster(m_notifyWindow, host::kMediaNotifyMessage,
                             host::notify_code::kSuccessful, m_id);
                }
                m_notifyPending = false;
                break;
            }
            const auto due = origin + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(frameSeconds));
            m_wake.wait_until(guard, due, [this] { return !m_running || m_quit; });
            if (!m_running || m_quit) {
                break; // paused or closing: this frame is skipped
            }
            m_playedSeconds = frameSeconds;
            m_screen->presentFrame(m_child, pixels.data(), m_clip->width(), m_clip->height());
        }
    }
}

} // namespace engine::media
