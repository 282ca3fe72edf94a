#pragma once

// Reads a video file back with libavformat and libavcodec for the tests of the video
// export: its streams as the container describes them, every video frame decoded to
// RGB, and the sound decoded to floating-point stereo.

#include <cstdint>
#include <string>
#include <vector>

namespace video_test {

struct StreamInfo {
    bool present = false;
    std::string codec;       // "h264", "vp9", "aac", "opus"
    int profile = -1;        // FF_PROFILE_… of the stream
    int videoDelay = -1;     // frames of reordering: 0 without B-frames
    std::string pixelFormat; // "yuv420p"
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
    double duration = 0; // seconds: end of the last packet
    int packets = 0;
};

struct Picture {
    double time = 0; // seconds
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom
};

struct VideoFile {
    bool opened = false;
    std::string error;
    StreamInfo video;
    StreamInfo audio;
    int audioStreams = 0;
    std::vector<Picture> pictures;  // every decoded video frame, in order
    std::vector<float> left, right; // the decoded sound
    double formatDuration = 0;      // what the container says, seconds
};

// Opens and decodes `path` whole.
VideoFile readVideo(const std::string& path);

// The top-level boxes of an MP4 file, in order ("ftyp", "moov", "mdat" …).
std::vector<std::string> mp4Boxes(const std::string& path);

// Peak signal-to-noise ratio of two RGB pictures of one size, in dB (infinite when
// equal).
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace video_test
