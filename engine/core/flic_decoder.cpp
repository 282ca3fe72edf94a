#include "flic_decoder.h"

#include <algorithm>

#include "animation_file.h"
#include "base/picture_limits.h"
#include "byte_order.h"
#include "engine_object.h"
#include "object_instance.h"
#include "picture_conversion.h"

namespace engine {
namespace {

// Sub-chunk types of a frame.
constexpr std::uint16_t kColour256 = 4;
constexpr std::uint16_t kDeltaWord = 7;
constexpr std::uint16_t kColour64 = 11;
constexpr std::uint16_t kDeltaByte = 12;
constexpr std::uint16_t kBlack = 13;
constexpr std::uint16_t kByteRun = 15;
constexpr std::uint16_t kCopy = 16;

constexpr std::size_t kChunkHeaderSize = 6; // 32-bit size, 16-bit type
constexpr std::size_t kFrameHeaderSize = 16;

// A bounded reader whose failure sticks: once a read falls short, `ok` stays false
// and every further read gives 0.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> data) : m_data(data) {}

    bool ok() const { return m_ok; }
    std::size_t remaining() const { return m_data.size() - m_position; }

    std::uint8_t byte() {
        if (!m_ok || remaining() < 1) {
            m_ok = false;
            return 0;
        }
        return m_data[m_position++];
    }
    std::uint16_t word() {
        if (!m_ok || remaining() < 2) {
            m_ok = false;
            return 0;
        }
        const std::uint16_t value = loadLE16(&m_data[m_position]);
        m_position += 2;
        return value;
    }
    // The next `count` bytes, or an empty span (and failure) when fewer remain.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        if (!m_ok || remaining() < count) {
            m_ok = false;
            return {};
        }
        const auto out = m_data.subspan(m_position, count);
        m_position += count;
        return out;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
    bool m_ok = true;
};

// Writes into the image by lines counted from the top; everything outside it is
// dropped.
class LineWriter {
public:
    explicit LineWriter(const FlicImage& image) : m_image(image) {}

    void put(std::size_t x, std::size_t line, std::uint8_t value) {
        if (x < m_image.width && line < m_image.height) {
            m_image.pixels[(m_image.height - 1 - line) * m_image.stride + x] = value;
        }
    }
    void clearLine(std::size_t line) {
        if (line < m_image.height) {
            std::fill_n(m_image.pixels.begin() +
                            std::ptrdiff_t((m_image.height - 1 - line) * m_image.stride),
                        m_image.width, std::uint8_t(0));
        }
    }
    std::size_t width() const { return m_image.width; }
    std::size_t height() const { return m_image.height; }

private:
    const FlicImage& m_image;
};

void decodeColours(Cursor in, Palette& palette, bool sixBit) {
    const std::uint16_t packets = in.word();
    std::size_t entry = 0;
    for (std::uint32_t p = 0; p < packets && in.ok(); ++p) {
        entry += in.byte();
        std::size_t count = in.byte();
        if (count == 0) {
            count = 256;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto rgb = in.bytes(3);
            if (rgb.empty()) {
                return;
            }
            if (entry < palette.size()) {
                const int scale = sixBit ? 4 : 1;
                palette[entry] = {std::uint8_t(rgb[0] * scale), std::uint8_t(rgb[1] * scale),
                                  std::uint8_t(rgb[2] * scale), 0};
            }
            ++entry;
        }
    }
}

void decodeByteRun(Cursor in, LineWriter& out) {
    for (std::size_t line = 0; line < out.height() && in.ok(); ++line) {
        out.clearLine(line);
        in.byte(); // the packet count is not relied on
        std::size_t x = 0;
        while (x < out.width() && in.ok()) {
            const std::uint8_t count = in.byte();
            if (count >= 128) {
                const auto literal = in.bytes(256 - std::size_t(count));
                for (const std::uint8_t value : literal) {
                    out.put(x++, line, value);
                }
            } else {
                const std::uint8_t value = in.byte();
                if (!in.ok()) {
                    return;
                }
                for (std::size_t i = 0; i < count; ++i) {
                    out.put(x++, line, value);
                }
            }
        }
    }
}

void decodeDeltaByte(Cursor in, LineWriter& out) {
    std::size_t line = in.word();
    const std::uint16_t lines = in.word();
    for (std::uint32_t l = 0; l < lines && in.ok() && line < out.height(); ++l, ++line) {
        const std::uint8_t packets = in.byte();
        std::size_t x = 0;
        for (std::uint32_t p = 0; p < packets && in.ok(); ++p) {
            x += in.byte();
            const std::uint8_t count = in.byte();
            if (count < 128) {
                for (const std::uint8_t value : in.bytes(count)) {
                    out.put(x++, line, value);
                }
            } else {
                const std::uint8_t value = in.byte();
                if (!in.ok()) {
                    return;
                }
                for (std::size_t i = 0; i < 256 - std::size_t(count); ++i) {
                    out.put(x++, line, value);
                }
            }
        }
    }
}

void decodeDeltaWord(Cursor in, LineWriter& out) {
    const std::uint16_t lines = in.word();
    std::size_t line = 0;
    for (std::uint32_t l = 0; l < lines && in.ok() && line < out.height(); ++l, ++line) {
        auto word = std::int16_t(in.word());
        // Every negative word skips lines (the last-byte opcode is not given a meaning).
        while (word < 0 && in.ok()) {
            line += std::size_t(-std::int32_t(word));
            word = std::int16_t(in.word());
        }
        if (!in.ok() || line >= out.height()) {
            return;
        }
        const auto packets = std::uint16_t(word);
        std::size_t x = 0;
        for (std::uint32_t p = 0; p < packets && in.ok(); ++p) {
            x += in.byte();
            const std::uint8_t count = in.byte();
            if (count < 128) {
                const auto words = in.bytes(2 * std::size_t(count));
                for (const std::uint8_t value : words) {
                    out.put(x++, line, value);
                }
            } else {
                const auto pair = in.bytes(2);
                if (pair.empty()) {
                    return;
                }
                for (std::size_t i = 0; i < 256 - std::size_t(count); ++i) {
                    out.put(x++, line, pair[0]);
                    out.put(x++, line, pair[1]);
                }
            }
        }
    }
}

void decodeCopy(Cursor in, LineWriter& out) {
    for (std::size_t line = 0; line < out.height(); ++line) {
        const auto row = in.bytes(out.width());
        if (row.empty() && out.width() != 0) {
            return;
        }
        for (std::size_t x = 0; x < row.size(); ++x) {
            out.put(x, line, row[x]);
        }
    }
}

// Decodes the sub-chunks of one frame (bytes [begin, end) of data).
void decodeFrame(std::span<const std::uint8_t> frame, const FlicImage& image, Palette& palette) {
    if (frame.size() < 8) {
        return;
    }
    const std::uint16_t subChunks = loadLE16(&frame[6]);
    LineWriter out(image);
    std::size_t position = kFrameHeaderSize;
    for (std::uint32_t i = 0; i < subChunks; ++i) {
        if (position > frame.size() || frame.size() - position < kChunkHeaderSize) {
            return;
        }
        const std::uint32_t size = loadLE32(&frame[position]);
        const std::uint16_t type = loadLE16(&frame[position + 4]);
        if (size < kChunkHeaderSize) {
            return; // a chunk that cannot hold its own header would never advance
        }
        // A sub-chunk is clamped to its frame.
        const std::size_t end = std::min<std::size_t>(position + std::size_t(size), frame.size());
        Cursor body(frame.subspan(position + kChunkHeaderSize, end - position - kChunkHeaderSize));
        switch (type) {
        case kColour256: decodeColours(body, palette, false); break;
        case kColour64: decodeColours(body, palette, true); break;
        case kBlack:
            std::fill_n(image.pixels.begin(), image.stride * image.height, std::uint8_t(0));
            break;
        case kByteRun: decodeByteRun(body, out); return;
        case kDeltaByte: decodeDeltaByte(body, out); return;
        case kDeltaWord: decodeDeltaWord(body, out); return;
        case kCopy: decodeCopy(body, out); return;
        default: break;
        }
        position = end;
    }
}

} // namespace

std::optional<std::size_t> decodeFlicFrame(std::span<const std::uint8_t> data, std::size_t position,
                                           const FlicImage& image, Palette& palette) {
    if (image.pixels.size() < image.stride * image.height || image.stride < image.width) {
        return std::nullopt; // an image that cannot hold what it claims
    }
    while (position <= data.size() && data.size() - position >= kChunkHeaderSize) {
        const std::uint32_t size = loadLE32(&data[position]);
        const std::uint16_t type = loadLE16(&data[position + 4]);
        if (size < kChunkHeaderSize || size > data.size() - position) {
            return std::nullopt; // no further chunk lies within the data
        }
        if (type == kFlicFrameType) {
            decodeFrame(data.subspan(position, size), image, palette);
            return position + size;
        }
        position += size;
    }
    return std::nullopt;
}

bool decodeSprite(EngineObject& sprite) {
    sprite.firstFrameImage.clear();
    sprite.rowStride = 0;
    if (!base::pictureFits(sprite.width, sprite.height)) {
        sprite.nextFrame = sprite.data.size();
        return false;
    }
    sprite.rowStride = std::uint32_t(strideFor(sprite.width));
    sprite.firstFrameImage.assign(std::size_t(sprite.rowStride) * sprite.height, 0);
    const FlicImage image{sprite.firstFrameImage, sprite.width, sprite.height, sprite.rowStride};
    const auto next = decodeFlicFrame(sprite.data, 0, image, sprite.palette);
    sprite.nextFrame = next.value_or(sprite.data.size());
    return true;
}

void advanceSpriteFrame(const EngineObject& sprite, ObjectInstance& instance) {
    const std::size_t stride = strideFor(sprite.width);
    const auto restart = [&] {
        instance.spriteFrameImage = sprite.firstFrameImage;
        instance.spritePalette = sprite.palette;
        instance.spriteFramePosition = sprite.nextFrame;
        instance.spriteFrameCounter = 0;
    };
    if (sprite.firstFrameImage.size() != stride * sprite.height ||
        instance.spriteFrameImage.size() != sprite.firstFrameImage.size()) {
        restart(); // the sprite changed under the instance, or was never decoded
        return;
    }
    const FlicImage image{instance.spriteFrameImage, sprite.width, sprite.height, stride};
    const auto next =
        decodeFlicFrame(sprite.data, instance.spriteFramePosition, image, instance.spritePalette);
    if (!next) {
        restart();
        return;
    }
    instance.spriteFramePosition = *next;
    ++instance.spriteFrameCounter;
    if (instance.spriteFrameCounter == sprite.frameCount) {
        instance.spriteFrameCounter = 0;
        instance.spriteFramePosition = sprite.nextFrame;
    }
}

} // namespace engine
