#include "video_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <random>

#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/media_state.h"
#include "host/headless_window.h"
#include "host/media_devices.h"
#include "sound_settings.h"
#include "soundtrack.h"

namespace video_export {
namespace {

using engine::host::HeadlessEnd;
using engine::host::HeadlessOptions;
using engine::host::HeadlessWindow;
using engine::host::ShownFrame;

// Stereo frames of the mixed sound track per thirtieth of a second.
constexpr std::uint64_t kFramesPerThirtieth = kSampleRate / kFramesPerSecond;
// The longest a frame of the file lasts, in thirtieths of a second.
constexpr std::uint64_t kLongestFrame = 2 * kFramesPerSecond;
static_assert(kFramesPerThirtieth * kFramesPerSecond == kSampleRate);

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// The output file: a temporary file in the target's folder, renamed over the target by
// commit(); removed otherwise.
class TemporaryOutput {
public:
    explicit TemporaryOutput(const std::string& target) : m_target(target) {}
    ~TemporaryOutput() {
        if (!m_path.empty() && !m_committed) {
            std::remove(m_path.c_str());
        }
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Creates the file with the permissions of any new file (0666 less the umask).
    bool create(std::string& error) {
        const std::size_t slash = m_target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_target.substr(0, slash);
        const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
            const std::string path = folder + "/." + name + "." + suffix + ".part";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = path;
                return true;
            }
            if (errno != EEXIST) {
                error = "cannot create a file in " + folder + ": " + std::strerror(errno);
                return false;
            }
        }
        error = "cannot create a file in " + folder;
        return false;
    }

    const std::string& path() const { return m_path; }

    bool commit(std::string& error) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        const int syncError = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!synced) {
            error = "cannot write " + m_target + ": " + std::strerror(syncError);
            return false;
        }
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0) {
            error = "cannot write " + m_target + ": " + std::strerror(errno);
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_target;
    std::string m_path;
    bool m_committed = false;
};

bool hasSoundOrMusic(const engine::EngineDocument& document) {
    for (const auto& object : document.objects) {
        const auto tag = engine::ObjectTypeTag{object->type};
        if (tag == engine::ObjectTypeTag::WAVE || tag == engine::ObjectTypeTag::MIDI) {
            return true;
        }
    }
    return false;
}

// Installs devices for the length of a run and puts the previous ones back.
class InstalledDevices {
public:
    InstalledDevices(engine::host::SoundDevice* sound, engine::host::MusicDevice* music)
        : m_sound(engine::host::setSoundDevice(sound)),
          m_music(engine::host::setMusicDevice(music)),
          m_movie(engine::host::setMovieDevice(nullptr)) {
        engine::resetMediaState();
    }
    ~InstalledDevices() {
        engine::resetMediaState();
        engine::host::setMovieDevice(m_movie);
        engine::host::setMusicDevice(m_music);
        engine::host::setSoundDevice(m_sound);
    }
    InstalledDevices(const InstalledDevices&) = delete;
    InstalledDevices& operator=(const InstalledDevices&) = delete;

private:
    engine::host::SoundDevice* m_sound;
    engine::host::MusicDevice* m_music;
    engine::host::MovieDevice* m_movie;
};

std::string unfinishedText(HeadlessEnd end, const ExportOptions& options) {
    if (end == HeadlessEnd::TimeLimit && !options.limitChosen) {
        const std::uint64_t seconds = options.maxThirtieths / kFramesPerSecond;
        return "the animation has not ended after " +
               (seconds % 60 == 0 ? std::to_string(seconds / 60) + " minutes"
                                  : std::to_string(seconds) + " seconds") +
               " of playing time (it may loop for ever)";
    }
    if (end == HeadlessEnd::TickLimit) {
        return "the animation plays frames that take no time and does not end";
    }
    return {};
}

// The encoders and the file they write into.
class Encoder {
public:
    ~Encoder() {
        if (m_format) {
            if (m_format->pb) {
                avio_closep(&m_format->pb);
            }
            avformat_free_context(m_format);
        }
    }

    bool open(const std::string& path, const ExportOptions& options, int width, int height,
              bool audio, std::string& error) {
        const bool mp4 = options.container == Container::Mp4;
        // The muxer reopens its file by this name to move the index to the front.
        const std::string url = "file:" + path;
        avformat_alloc_output_context2(&m_format, nullptr, mp4 ? "mp4" : "webm", url.c_str());
        if (!m_format) {
            error = "this system's FFmpeg cannot write " + std::string(mp4 ? "MP4" : "WebM");
            return false;
        }
        m_width = width + (width & 1);
        m_height = height + (height & 1);
        if (!openVideo(options, error) || (audio && !openAudio(mp4, error))) {
            return false;
        }
        int result = avio_open(&m_format->pb, url.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            error = "cannot write " + path + ": " + averror(result);
            return false;
        }
        AVDictionary* muxerOptions = nullptr;
        if (mp4) {
            // The index at the front, so that playback starts while the file downloads.
            av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
        }
        result = avformat_write_header(m_format, &muxerOptions);
        av_dict_free(&muxerOptions);
        if (result < 0) {
            error = "cannot start the video: " + averror(result);
            return false;
        }
        m_packet.reset(av_packet_alloc());
        return m_packet != nullptr;
    }

    // Converts a shown picture to the encoder's pixels (kept until the next one).
    bool setPicture(const engine::FrameBuffer& screen, const engine::Palette& palette) {
        if (av_frame_make_writable(m_picture.get()) < 0) {
            return false;
        }
        const int w = screen.width;
        const int h = screen.height;
        std::uint8_t lookup[256][3];
        for (int i = 0; i < 256; ++i) {
            lookup[i][0] = palette[std::size_t(i)].red;
            lookup[i][1] = palette[std::size_t(i)].green;
            lookup[i][2] = palette[std::size_t(i)].blue;
        }
        const std::size_t stride = std::size_t(m_width) * 3;
        m_rgb.resize(stride * std::size_t(m_height));
        for (int y = 0; y < m_height; ++y) {
            // An odd size repeats its last row and column.
            const std::uint8_t* source = screen.rowFromTop(std::min(y, h - 1));
            std::uint8_t* row = m_rgb.data() + std::size_t(y) * stride;
            for (int x = 0; x < m_width; ++x) {
                const std::uint8_t* colour = lookup[source[std::min(x, w - 1)]];
                row[x * 3] = colour[0];
                row[x * 3 + 1] = colour[1];
                row[x * 3 + 2] = colour[2];
            }
        }
        const std::uint8_t* planes[1] = {m_rgb.data()};
        const int strides[1] = {int(stride)};
        sws_scale(m_scaler.get(), planes, strides, 0, m_height, m_picture->data,
                  m_picture->linesize);
        return true;
    }

    // Encodes the current picture for `count` thirtieths of a second. A picture is
    // one frame of the file however long it shows (the frame rate is variable), but a
    // long one is repeated every kLongestFrame, so that players that seek or join
    // late find it again.
    bool showPicture(std::uint64_t count, std::string& error) {
        while (count > 0) {
            const std::uint64_t length = std::min<std::uint64_t>(count, kLongestFrame);
            m_picture->pts = std::int64_t(m_thirtieths);
            m_durations.emplace_back(m_picture->pts, std::int64_t(length));
            if (!send(m_video.get(), m_videoStream, m_picture.get(), error)) {
                return false;
            }
            ++m_videoFrames;
            m_thirtieths += length;
            count -= length;
        }
        return true;
    }

    // Encodes interleaved stereo 16-bit samples at kSampleRate.
    bool addSound(std::span<const std::int16_t> samples, std::string& error) {
        if (!m_audio || samples.empty()) {
            return true;
        }
        const int frames = int(samples.size() / 2);
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples.data())};
        return resampleAndEncode(in, frames, error);
    }

    bool finish(std::string& error) {
        if (m_audio) {
            // What the resampler still holds, then the last short frame.
            if (!resampleAndEncode(nullptr, 0, error) || !encodeFifo(true, error) ||
                !send(m_audio.get(), m_audioStream, nullptr, error)) {
                return false;
            }
        }
        if (!send(m_video.get(), m_videoStream, nullptr, error)) {
            return false;
        }
        const int result = av_write_trailer(m_format);
        if (result < 0) {
            error = "cannot finish the video: " + averror(result);
            return false;
        }
        const int closed = avio_closep(&m_format->pb);
        if (closed < 0) {
            error = "cannot write the video: " + averror(closed);
            return false;
        }
        return true;
    }

    std::uint64_t videoFrames() const { return m_videoFrames; }
    // Running time written so far, in thirtieths of a second.
    std::uint64_t thirtieths() const { return m_thirtieths; }

private:
    bool openVideo(const ExportOptions& options, std::string& error) {
        const bool mp4 = options.container == Container::Mp4;
        const char* name = mp4 ? "libx264" : "libvpx-vp9";
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec) {
            error = std::string("this system's FFmpeg has no ") + name + " encoder";
            return false;
        }
        m_video.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = m_video.get();
        c->width = m_width;
        c->height = m_height;
        c->time_base = {1, kFramesPerSecond};
        c->framerate = {kFramesPerSecond, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 2 * kFramesPerSecond;
        c->max_b_frames = 0;
        // The pictures are converted with BT.601 coefficients in limited range; say so,
        // so that every player turns them back alike.
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        AVDictionary* settings = nullptr;
        const int quality = options.quality >= 0 ? options.quality
                                                 : (mp4 ? kDefaultMp4Quality : kDefaultWebMQuality);
        av_dict_set_int(&settings, "crf", quality, 0);
        if (mp4) {
            c->profile = FF_PROFILE_H264_MAIN;
            av_dict_set(&settings, "profile", "main", 0);
            av_dict_set(&settings, "preset", "fast", 0);
        } else {
            c->bit_rate = 0; // constant quality
            av_dict_set(&settings, "deadline", "good", 0);
            av_dict_set(&settings, "cpu-used", "5", 0);
            av_dict_set(&settings, "row-mt", "1", 0);
        }
        const int result = avcodec_open2(c, codec, &settings);
        av_dict_free(&settings);
        if (result < 0) {
            error = std::string("cannot start the ") + name + " encoder: " + averror(result);
            return false;
        }
        m_videoStream = avformat_new_stream(m_format, nullptr);
        if (!m_videoStream || avcodec_parameters_from_context(m_videoStream->codecpar, c) < 0) {
            error = "cannot add the video stream";
            return false;
        }
        m_videoStream->time_base = c->time_base;
        m_videoStream->avg_frame_rate = c->framerate;

        m_picture.reset(av_frame_alloc());
        if (!m_picture) {
            return false;
        }
        m_picture->format = c->pix_fmt;
        m_picture->width = m_width;
        m_picture->height = m_height;
        m_picture->color_range = c->color_range;
        m_picture->colorspace = c->colorspace;
        if (av_frame_get_buffer(m_picture.get(), 0) < 0) {
            error = "out of memory";
            return false;
        }
        m_scaler.reset(sws_getContext(m_width, m_height, AV_PIX_FMT_RGB24, m_width, m_height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                      nullptr, nullptr));
        if (!m_scaler) {
            error = "cannot convert the pictures";
            return false;
        }
        return true;
    }

    bool openAudio(bool mp4, std::string& error) {
        const AVCodec* codec =
            mp4 ? avcodec_find_encoder(AV_CODEC_ID_AAC) : avcodec_find_encoder_by_name("libopus");
        if (!codec) {
            error =
                std::string("this system's FFmpeg has no ") + (mp4 ? "AAC" : "Opus") + " encoder";
            return false;
        }
        m_audio.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = m_audio.get();
        c->sample_rate = mp4 ? kSampleRate : 48000;
        c->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 160000;
        c->time_base = {1, c->sample_rate};
        if (mp4) {
            c->profile = FF_PROFILE_AAC_LOW;
        }
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        int result = avcodec_open2(c, codec, nullptr);
        if (result < 0) {
            error = "cannot start the sound encoder: " + averror(result);
            return false;
        }
        m_audioStream = avformat_new_stream(m_format, nullptr);
        if (!m_audioStream || avcodec_parameters_from_context(m_audioStream->codecpar, c) < 0) {
            error = "cannot add the sound stream";
            return false;
        }
        m_audioStream->time_base = c->time_base;

        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        SwrContext* resampler = nullptr;
        result = swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate,
                                     &stereo, AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr);
        m_resampler.reset(resampler);
        if (result < 0 || swr_init(resampler) < 0) {
            error = "cannot convert the sound";
            return false;
        }
        m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, 2, c->sample_rate));
        m_audioFrame.reset(av_frame_alloc());
        if (!m_fifo || !m_audioFrame) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    bool resampleAndEncode(const std::uint8_t** in, int frames, std::string& error) {
        const int room = swr_get_out_samples(m_resampler.get(), frames);
        if (room < 0) {
            error = "cannot convert the sound";
            return false;
        }
        std::uint8_t** planes = nullptr;
        if (room > 0) {
            if (av_samples_alloc_array_and_samples(&planes, nullptr, 2, room, m_audio->sample_fmt,
                                                   0) < 0) {
                error = "out of memory";
                return false;
            }
            const int made = swr_convert(m_resampler.get(), planes, room, in, frames);
            const bool stored =
                made >= 0 &&
                av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planes), made) == made;
            av_freep(&planes[0]);
            av_freep(&planes);
            if (!stored) {
                error = "cannot convert the sound";
                return false;
            }
        }
        return encodeFifo(false, error);
    }

    // Encodes whole frames from the FIFO; with `last`, also what is left.
    bool encodeFifo(bool last, std::string& error) {
        const int size = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
        while (av_audio_fifo_size(m_fifo.get()) >= size ||
               (last && av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(m_fifo.get()));
            AVFrame* frame = m_audioFrame.get();
            av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = m_audio->sample_fmt;
            frame->sample_rate = m_audio->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &m_audio->ch_layout);
            if (av_frame_get_buffer(frame, 0) < 0 ||
                av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), count) !=
                    count) {
                error = "out of memory";
                return false;
            }
            frame->pts = m_audioSamples;
            m_audioSamples += count;
            if (!send(m_audio.get(), m_audioStream, frame, error)) {
                return false;
            }
        }
        return true;
    }

    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) {
            error = "cannot encode: " + averror(result);
            return false;
        }
        while ((result = avcodec_receive_packet(codec, m_packet.get())) >= 0) {
            if (codec == m_video.get()) {
                // Each frame lasts until the next; the last one's length is known only
                // from here. Packets come in the order given (no B-frames).
                while (!m_durations.empty() && m_durations.front().first < m_packet->pts) {
                    m_durations.pop_front();
                }
                if (!m_durations.empty() && m_durations.front().first == m_packet->pts) {
                    m_packet->duration = m_durations.front().second;
                    m_durations.pop_front();
                }
            }
            av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
            m_packet->stream_index = stream->index;
            result = av_interleaved_write_frame(m_format, m_packet.get());
            if (result < 0) {
                error = "cannot write the video: " + averror(result);
                return false;
            }
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) {
            error = "cannot encode: " + averror(result);
            return false;
        }
        return true;
    }

    AVFormatContext* m_format = nullptr;
    int m_width = 0;
    int m_height = 0;
    CodecContextPtr m_video;
    CodecContextPtr m_audio;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    FramePtr m_picture;
    FramePtr m_audioFrame;
    PacketPtr m_packet;
    std::unique_ptr<SwsContext, SwsFree> m_scaler;
    std::unique_ptr<SwrContext, SwrFree> m_resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> m_fifo;
    std::vector<std::uint8_t> m_rgb;
    std::uint64_t m_videoFrames = 0;
    std::uint64_t m_thirtieths = 0;
    std::deque<std::pair<std::int64_t, std::int64_t>> m_durations; // pts, length of frames sent
    std::int64_t m_audioSamples = 0;
};

} // namespace

std::optional<Container> containerForPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string extension(path.substr(dot + 1));
    for (char& c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == "mp4" || extension == "m4v") {
        return Container::Mp4;
    }
    if (extension == "webm") {
        return Container::WebM;
    }
    return std::nullopt;
}

ExportResult exportVideo(engine::EngineDocument& document, const std::string& path,
                         const ExportOptions& options, const ProgressCallback& progress) {
    ExportResult result;
    // Failures come back as values; the libraries' own chatter is not for the user.
    av_log_set_level(AV_LOG_ERROR);
    HeadlessOptions playback;
    playback.width = options.width;
    playback.height = options.height;
    playback.maxThirtieths = options.maxThirtieths;

    // A first, silent run finds the running time, and a file that never ends is
    // refused before anything is encoded.
    double expected = 0;
    {
        const InstalledDevices none(nullptr, nullptr);
        HeadlessWindow window(document, playback);
        window.run([](const ShownFrame&) { return true; });
        if (const std::string text = unfinishedText(window.end(), options); !text.empty()) {
            result.error = text;
            result.unfinished = true;
            return result;
        }
        expected = double(window.playedThirtieths()) / kFramesPerSecond;
    }
    if (progress && !progress(ExportProgress{0, expected})) {
        result.cancelled = true;
        result.error = "cancelled";
        return result;
    }

    const bool audio = options.audio == AudioTrack::Always ||
                       (options.audio == AudioTrack::Auto && hasSoundOrMusic(document));
    Soundtrack soundtrack(kSampleRate, options.soundFont.empty() ? engine::media::defaultSoundFont()
                                                                 : options.soundFont);
    TemporaryOutput output(path);
    if (!output.create(result.error)) {
        return result;
    }

    // The run with sound: waits for sound and music to end hold as in the player, so
    // a picture may last longer than in the silent run. The sound is mixed even when
    // no track is written, so that the pictures keep that timing.
    const InstalledDevices devices(&soundtrack, &soundtrack.music());
    engine::installMediaOperations(document);
    playback.media = &engine::mediaStateHost();
    playback.maxHeldTicks = int(std::min<std::uint64_t>(INT_MAX, options.maxThirtieths + 1000));
    const HeadlessWindow* running = nullptr;
    playback.beforeTick = [&] {
        soundtrack.advanceTo(running->playedThirtieths() * kFramesPerThirtieth);
        soundtrack.deliverEnds(document);
    };
    HeadlessWindow window(document, playback);
    running = &window;

    Encoder encoder;
    bool opened = false;
    std::string error;
    window.run([&](const ShownFrame& shown) {
        if (!opened) {
            opened = true;
            if (!encoder.open(output.path(), options, shown.screen->width, shown.screen->height,
                              audio, error)) {
                return false;
            }
        }
        if (!encoder.setPicture(*shown.screen, *shown.palette)) {
            error = "out of memory";
            return false;
        }
        // Sound up to the tick under way: never behind the pictures written.
        const auto sound = soundtrack.mixed();
        // A chosen duration ends the file there, inside the last picture if need be.
        std::uint64_t length = shown.durationThirtieths;
        if (options.limitChosen) {
            length = std::min(length, options.maxThirtieths -
                                          std::min(options.maxThirtieths, encoder.thirtieths()));
        }
        if (!encoder.showPicture(length, error) || !encoder.addSound(sound, error)) {
            return false;
        }
        soundtrack.take(sound.size() / 2);
        ++result.pictures;
        if (progress &&
            !progress(ExportProgress{double(encoder.thirtieths()) / kFramesPerSecond, expected})) {
            result.cancelled = true;
            error = "cancelled";
            return false;
        }
        return true;
    });
    result.warnings = soundtrack.warnings();
    if (!error.empty() || !opened) {
        result.error = error.empty() ? "nothing to export" : error;
        return result;
    }
    if (const std::string text = unfinishedText(window.end(), options); !text.empty()) {
        result.error = text;
        result.unfinished = true;
        return result;
    }
    if (encoder.videoFrames() == 0 && !encoder.showPicture(1, error)) {
        // Pictures of no duration only: the last one, for one frame.
        result.error = error;
        return result;
    }
    // The sound track ends with the pictures.
    const std::uint64_t total = encoder.thirtieths() * kFramesPerThirtieth;
    soundtrack.advanceTo(total);
    const auto rest = soundtrack.mixed();
    const std::uint64_t written = soundtrack.mixedFrames() - rest.size() / 2;
    const std::size_t wanted = total > written ? std::size_t(total - written) : 0;
    if (!encoder.addSound(rest.first(std::min(rest.size(), wanted * 2)), error) ||
        !encoder.finish(error) || !output.commit(error)) {
        result.error = error;
        return result;
    }
    result.ok = true;
    result.videoFrames = encoder.videoFrames();
    result.hasAudio = audio;
    result.seconds = double(encoder.thirtieths()) / kFramesPerSecond;
    return result;
}

} // namespace video_export
