#include "test_media_files.h"

#include <cstdio>

namespace media_test {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(tag[i]));
    }
}
// Byte by byte: g++ 12 warns falsely about inserting small ranges into a vector.
void append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        out.push_back(b);
    }
}
void patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = std::uint8_t(v >> (8 * i));
    }
}
void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}

} // namespace

std::vector<std::uint8_t> midiFile(int notes) {
    std::vector<std::uint8_t> track;
    append(track, {0x00, 0xC0, 0x00}); // program 0: piano
    for (int i = 0; i < notes; ++i) {
        append(track, {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}); // 480 ticks
    }
    append(track, {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> out;
    putTag(out, "MThd");
    putBig32(out, 6);
    append(out, {0, 0, 0, 1, 0x01, 0xE0}); // format 0, one track, 480 per beat
    putTag(out, "MTrk");
    putBig32(out, std::uint32_t(track.size()));
    for (std::uint8_t b : track) {
        out.push_back(b);
    }
    return out;
}

std::vector<std::uint8_t> aviFile(int width, int height, int frames, int fps) {
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t frameBytes = stride * std::uint32_t(height);
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    put32(out, 0);
    putTag(out, "AVI ");
    putTag(out, "LIST");
    const std::size_t hdrlSize = out.size();
    put32(out, 0);
    putTag(out, "hdrl");
    putTag(out, "avih");
    put32(out, 56);
    put32(out, 1000000u / std::uint32_t(fps));
    put32(out, frameBytes * std::uint32_t(fps));
    put32(out, 0);
    put32(out, 0x10); // has index
    put32(out, std::uint32_t(frames));
    put32(out, 0);
    put32(out, 1);
    put32(out, frameBytes);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);
    }
    putTag(out, "LIST");
    const std::size_t strlSize = out.size();
    put32(out, 0);
    putTag(out, "strl");
    putTag(out, "strh");
    put32(out, 56);
    putTag(out, "vids");
    putTag(out, "DIB ");
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 1);
    put32(out, std::uint32_t(fps));
    put32(out, 0);
    put32(out, std::uint32_t(frames));
    put32(out, frameBytes);
    put32(out, 0xFFFFFFFF);
    put32(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint32_t(width));
    put16(out, std::uint32_t(height));
    putTag(out, "strf");
    put32(out, 40);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, frameBytes);
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);
    }
    patch32(out, strlSize, std::uint32_t(out.size() - strlSize - 4));
    patch32(out, hdrlSize, std::uint32_t(out.size() - hdrlSize - 4));
    putTag(out, "LIST");
    const std::size_t moviSize = out.size();
    put32(out, 0);
    const std::size_t moviTag = out.size();
    putTag(out, "movi");
    std::vector<std::uint32_t> offsets;
    for (int f = 0; f < frames; ++f) {
        offsets.push_back(std::uint32_t(out.size() - moviTag));
        putTag(out, "00db");
        put32(out, frameBytes);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                out.push_back(128);                        // blue
                out.push_back(std::uint8_t(255 - f * 40)); // green
                out.push_back(std::uint8_t(f * 40));       // red
            }
            for (std::uint32_t p = std::uint32_t(width) * 3; p < stride; ++p) {
                out.push_back(0);
            }
        }
    }
    patch32(out, moviSize, std::uint32_t(out.size() - moviSize - 4));
    putTag(out, "idx1");
    put32(out, std::uint32_t(frames) * 16);
    for (int f = 0; f < frames; ++f) {
        putTag(out, "00db");
        put32(out, 0x10);
        put32(out, offsets[std::size_t(f)]);
        put32(out, frameBytes);
    }
    patch32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

std::vector<std::uint8_t> squareWave(double seconds) {
    const int count = int(seconds * 11025);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        samples[std::size_t(i)] = (i * 440 * 2 / 11025) % 2 ? 0xE0 : 0x20;
    }
    return samples;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace media_test
