#include "flic_encoder.h"

#include <algorithm>

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kFrameType = 0xF1FA;
constexpr std::uint16_t kColour256 = 4;
constexpr std::uint16_t kByteDelta = 12;
constexpr std::uint16_t kByteRun = 15;
constexpr int kMaxSide = 4096;

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Bytes subChunk(std::uint16_t type, const Bytes& body) {
    Bytes out;
    // Sub-chunks are padded to an even size, as FLIC readers expect.
    const std::size_t padded = body.size() + (body.size() & 1);
    put32(out, std::uint32_t(6 + padded));
    put16(out, type);
    out.insert(out.end(), body.begin(), body.end());
    out.resize(6 + padded, 0);
    return out;
}

void appendFrame(Bytes& out, const std::vector<Bytes>& subChunks) {
    std::size_t size = 16;
    for (const Bytes& c : subChunks) {
        size += c.size();
    }
    put32(out, std::uint32_t(size));
    put16(out, kFrameType);
    put16(out, std::uint32_t(subChunks.size()));
    for (int i = 0; i < 8; ++i) {
        out.push_back(0); // delay, reserved, width and height overrides: none
    }
    for (const Bytes& c : subChunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
}

Bytes colourChunk(const Palette& palette) {
    Bytes body;
    put16(body, 1);    // one packet
    body.push_back(0); // skip none
    body.push_back(0); // 0 = all 256 entries
    for (const auto& e : palette) {
        body.push_back(e.red);
        body.push_back(e.green);
        body.push_back(e.blue);
    }
    return subChunk(kColour256, body);
}

// BRUN: per line a packet-count byte, then packets: a count below 128 repeats the next
// byte that many times, a count c of 128 or more copies 256 - c literal bytes.
Bytes byteRun(int width, int height, const std::vector<std::uint8_t>& picture) {
    Bytes body;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = picture.data() + std::size_t(y) * std::size_t(width);
        const std::size_t countAt = body.size();
        body.push_back(0);
        int packets = 0;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && line[x + run] == line[x]) {
                ++run;
            }
            if (run >= 3 || x + run == width) {
                body.push_back(std::uint8_t(run));
                body.push_back(line[x]);
                x += run;
            } else {
                // Literals until a run of three or more starts (at most 128).
                int end = x;
                while (end < width && end - x < 128) {
                    if (end + 2 < width && line[end] == line[end + 1] &&
                        line[end] == line[end + 2]) {
                        break;
                    }
                    ++end;
                }
                body.push_back(std::uint8_t(256 - (end - x)));
                body.insert(body.end(), line + x, line + end);
                x = end;
            }
            ++packets;
        }
        body[countAt] = std::uint8_t(std::min(packets, 255)); // not relied on by readers
    }
    return subChunk(kByteRun, body);
}

// The packets of one changed line of a byte delta: (skip, count) pairs where a count
// below 128 copies that many bytes and a count c of 128 or more repeats the next byte
// 256 - c times. Returns the packet count (at most 255) and appends the packets.
int deltaLine(int width, const std::uint8_t* before, const std::uint8_t* after, Bytes& out) {
    int packets = 0;
    int x = 0;
    int skip = 0;
    const auto emitSkip = [&] {
        // A skip beyond 255 is spread over empty copy packets.
        while (skip > 255) {
            out.push_back(255);
            out.push_back(0);
            skip -= 255;
            ++packets;
        }
    };
    while (x < width) {
        if (before[x] == after[x]) {
            ++skip;
            ++x;
            continue;
        }
        // A changed stretch: up to the next run of four unchanged pixels.
        int end = x;
        int unchanged = 0;
        while (end < width && unchanged < 4) {
            unchanged = before[end] == after[end] ? unchanged + 1 : 0;
            ++end;
        }
        end -= unchanged;
        int p = x;
        while (p < end) {
            emitSkip();
            int run = 1;
            while (p + run < end && run < 127 && after[p + run] == after[p]) {
                ++run;
            }
            if (run >= 3) {
                out.push_back(std::uint8_t(skip));
                out.push_back(std::uint8_t(256 - run));
                out.push_back(after[p]);
                p += run;
            } else {
                int literalEnd = p;
                while (literalEnd < end && literalEnd - p < 127) {
                    if (literalEnd + 2 < end && after[literalEnd] == after[literalEnd + 1] &&
                        after[literalEnd] == after[literalEnd + 2]) {
                        break;
                    }
                    ++literalEnd;
                }
                out.push_back(std::uint8_t(skip));
                out.push_back(std::uint8_t(literalEnd - p));
                out.insert(out.end(), after + p, after + literalEnd);
                p = literalEnd;
            }
            skip = 0;
            ++packets;
        }
        x = end;
    }
    return packets;
}

// FLI_LC: 16-bit first changed line, 16-bit line count, then per line a packet count
// and its packets. Empty when the pictures are equal.
std::vector<Bytes> byteDelta(int width, int height, const std::vector<std::uint8_t>& before,
                             const std::vector<std::uint8_t>& after) {
    const auto lineDiffers = [&](int y) {
        const std::size_t at = std::size_t(y) * std::size_t(width);
        return !std::equal(before.begin() + std::ptrdiff_t(at),
                           before.begin() + std::ptrdiff_t(at + std::size_t(width)),
                           after.begin() + std::ptrdiff_t(at));
    };
    int first = 0;
    while (first < height && !lineDiffers(first)) {
        ++first;
    }
    if (first == height) {
        return {};
    }
    int last = height - 1;
    while (!lineDiffers(last)) {
        --last;
    }
    Bytes body;
    put16(body, std::uint32_t(first));
    put16(body, std::uint32_t(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(width);
        Bytes packets;
        int count = deltaLine(width, before.data() + at, after.data() + at, packets);
        if (count > 255) {
            // Too many small changes for one line: copy the whole line instead.
            packets.clear();
            count = 0;
            for (int x = 0; x < width; x += 127) {
                const int n = std::min(127, width - x);
                packets.push_back(0);
                packets.push_back(std::uint8_t(n));
                packets.insert(packets.end(), after.data() + at + std::size_t(x),
                               after.data() + at + std::size_t(x + n));
                ++count;
            }
        }
        body.push_back(std::uint8_t(count));
        body.insert(body.end(), packets.begin(), packets.end());
    }
    return {subChunk(kByteDelta, body)};
}

} // namespace

std::vector<std::uint8_t> encodeFlicFrames(int width, int height,
                                           std::span<const std::vector<std::uint8_t>> pictures,
                                           const Palette& palette) {
    const std::vector<std::uint32_t> once(pictures.size(), 1);
    return encodeFlicFrames(width, height, pictures, once, palette);
}

std::vector<std::uint8_t> encodeFlicFrames(int width, int height,
                                           std::span<const std::vector<std::uint8_t>> pictures,
                                           std::span<const std::uint32_t> repeats,
                                           const Palette& palette) {
    if (pictures.empty()) {
        throw std::invalid_argument("a sprite needs at least one picture");
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw std::invalid_argument("sprite pictures must be 1 to 4096 pixels a side");
    }
    // A full line copy needs ceil(width / 127) packets; 4096 / 127 < 255, so the
    // fallback in byteDelta always fits its packet-count byte.
    for (const auto& picture : pictures) {
        if (picture.size() != std::size_t(width) * std::size_t(height)) {
            throw std::invalid_argument("a sprite picture is not width x height pixels");
        }
    }
    if (repeats.size() != pictures.size() ||
        std::find(repeats.begin(), repeats.end(), 0u) != repeats.end()) {
        throw std::invalid_argument("every sprite picture is shown for at least one frame");
    }
    Bytes out;
    appendFrame(out, {colourChunk(palette), byteRun(width, height, pictures[0])});
    for (std::uint32_t r = 1; r < repeats[0]; ++r) {
        appendFrame(out, {});
    }
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        appendFrame(out, byteDelta(width, height, pictures[i - 1], pictures[i]));
        for (std::uint32_t r = 1; r < repeats[i]; ++r) {
            appendFrame(out, {});
        }
    }
    appendFrame(out, byteDelta(width, height, pictures.back(), pictures.front()));
    return out;
}

} // namespace engine
