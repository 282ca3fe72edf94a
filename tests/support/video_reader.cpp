#include "video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace video_test {
namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    bool open(const AVStream* stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        context = codec ? avcodec_alloc_context3(codec) : nullptr;
        return context && avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
               avcodec_open2(context, codec, nullptr) >= 0;
    }
};

void describe(const AVStream* stream, StreamInfo& info) {
    const AVCodecParameters* p = stream->codecpar;
    info.present = true;
    info.codec = avcodec_get_name(p->codec_id);
    info.profile = p->profile;
    info.videoDelay = p->video_delay;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        const char* name = av_get_pix_fmt_name(AVPixelFormat(p->format));
        info.pixelFormat = name ? name : "";
        info.width = p->width;
        info.height = p->height;
    } else {
        info.sampleRate = p->sample_rate;
        info.channels = p->ch_layout.nb_channels;
    }
}

} // namespace

VideoFile readVideo(const std::string& path) {
    VideoFile file;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        file.error = "cannot open " + path;
        return file;
    }
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(
        &format, [](AVFormatContext** f) { avformat_close_input(f); });
    if (avformat_find_stream_info(format, nullptr) < 0) {
        file.error = "cannot read the streams of " + path;
        return file;
    }
    file.opened = true;
    file.formatDuration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    int videoIndex = -1;
    int audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVMediaType type = format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
            videoIndex = int(i);
            describe(format->streams[i], file.video);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            ++file.audioStreams;
            if (audioIndex < 0) {
                audioIndex = int(i);
                describe(format->streams[i], file.audio);
            }
        }
    }
    Decoder video;
    Decoder audio;
    if (videoIndex >= 0 && !video.open(format->streams[videoIndex])) {
        file.error = "no video decoder";
        return file;
    }
    if (audioIndex >= 0 && !audio.open(format->streams[audioIndex])) {
        file.error = "no sound decoder";
        return file;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto drain = [&](Decoder& decoder, int index) {
        const AVRational base = format->streams[index]->time_base;
        while (avcodec_receive_frame(decoder.context, frame) >= 0) {
            if (index == videoIndex) {
                Picture picture;
                picture.width = frame->width;
                picture.height = frame->height;
                picture.time = double(frame->best_effort_timestamp) * av_q2d(base);
                picture.rgb.resize(std::size_t(frame->width) * std::size_t(frame->height) * 3);
                SwsContext* sws =
                    sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_RGB24,
                                   SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
                std::uint8_t* planes[1] = {picture.rgb.data()};
                const int strides[1] = {frame->width * 3};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(sws);
                file.pictures.push_back(std::move(picture));
            } else {
                const bool planar = frame->format == AV_SAMPLE_FMT_FLTP;
                const auto* l = reinterpret_cast<const float*>(frame->data[0]);
                const auto* r = reinterpret_cast<const float*>(frame->data[planar ? 1 : 0]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    file.left.push_back(planar ? l[i] : l[i * 2]);
                    file.right.push_back(planar ? r[i] : r[i * 2 + 1]);
                }
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const int index = packet->stream_index;
        StreamInfo* info = index == videoIndex   ? &file.video
                           : index == audioIndex ? &file.audio
                                                 : nullptr;
        if (info) {
            ++info->packets;
            const double end =
                double(packet->pts + packet->duration) * av_q2d(format->streams[index]->time_base);
            info->duration = std::max(info->duration, end);
            Decoder& decoder = index == videoIndex ? video : audio;
            avcodec_send_packet(decoder.context, packet);
            drain(decoder, index);
        }
        av_packet_unref(packet);
    }
    if (videoIndex >= 0) {
        avcodec_send_packet(video.context, nullptr);
        drain(video, videoIndex);
    }
    if (audioIndex >= 0) {
        avcodec_send_packet(audio.context, nullptr);
        drain(audio, audioIndex);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return file;
}

std::vector<std::string> mp4Boxes(const std::string& path) {
    std::vector<std::string> boxes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return boxes;
    }
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char header[16];
        if (std::fread(header, 1, 8, f) != 8) {
            break;
        }
        std::uint64_t size = std::uint64_t(header[0]) << 24 | std::uint64_t(header[1]) << 16 |
                             std::uint64_t(header[2]) << 8 | header[3];
        boxes.emplace_back(reinterpret_cast<const char*>(header + 4), 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, f) != 8) {
                break;
            }
            size = 0;
            for (int i = 8; i < 16; ++i) {
                size = size << 8 | header[i];
            }
            headerSize = 16;
        }
        if (size == 0 || size < headerSize ||
            std::fseek(f, long(size - headerSize), SEEK_CUR) != 0) {
            break;
        }
    }
    std::fclose(f);
    return boxes;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double mse = sum / double(a.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace video_test
