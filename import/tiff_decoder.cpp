// Little-endian TIFF: one directory, uncompressed or PackBits strips, chunky
// samples of at most 8 bits each.

#include <algorithm>
#include <vector>

#include "core/byte_order.h"
#include "picture_decoder.h"

namespace zipict {
namespace {

using engine::loadLE16;
using engine::loadLE32;

namespace tag {
constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kPhotometric = 262;
constexpr std::uint16_t kFillOrder = 266;
constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kOrientation = 274;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kRowsPerStrip = 278;
constexpr std::uint16_t kPlanarConfiguration = 284;
constexpr std::uint16_t kColorMap = 320;
} // namespace tag

constexpr std::uint16_t kTypeByte = 1;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint32_t kCompressionNone = 1;
constexpr std::uint32_t kCompressionPackBits = 32773;
constexpr std::uint32_t kMaxSamples = 4;

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint8_t value[4]{}; // the value itself when it fits, else its offset

    std::uint32_t offset() const { return loadLE32(value); }
    // A single value stored in the entry.
    std::uint32_t scalar() const {
        switch (type) {
        case kTypeByte: return value[0];
        case kTypeShort: return loadLE16(value);
        default: return loadLE32(value);
        }
    }
};

std::uint8_t scaleSample(std::uint32_t sample, std::uint32_t bits) {
    if (bits >= 8) {
        return std::uint8_t(sample);
    }
    return std::uint8_t(sample * 255 / ((1u << bits) - 1));
}

class TiffDecoder final : public PictureDecoder {
public:
    explicit TiffDecoder(BufferedReader& reader) : m_reader(reader) {}

    ImportStatus readHeader(PictureInfo& info) override {
        std::uint8_t header[8];
        if (!m_reader.seek(0, SeekFrom::Start) || !m_reader.readExact(header)) {
            return fail(ImportError::ShortRead, "TIFF: the header is incomplete");
        }
        if (loadLE16(header) != 0x4949 || loadLE16(header + 2) != 42) {
            return fail(ImportError::Unsupported,
                        "TIFF: only little-endian (\"II\") TIFF files are supported");
        }
        m_directoryOffset = loadLE32(header + 4);
        if (ImportStatus status = readDirectory(); !status.ok()) {
            return status;
        }

        const Entry* widthEntry = find(tag::kImageWidth);
        const Entry* heightEntry = find(tag::kImageLength);
        if (!widthEntry || !heightEntry) {
            return fail(ImportError::BadHeader, "TIFF: the picture size is missing");
        }
        const std::uint32_t width = widthEntry->scalar();
        const std::uint32_t height = heightEntry->scalar();
        if (width == 0 || height == 0) {
            return fail(ImportError::BadHeader, "TIFF: the picture has no pixels");
        }
        if (ImportStatus size = checkPictureSize(width, height, "TIFF"); !size.ok()) {
            return size;
        }
        info.width = std::uint16_t(width);
        info.height = std::uint16_t(height);

        m_compression = valueOr(tag::kCompression, kCompressionNone);
        if (m_compression != kCompressionNone && m_compression != kCompressionPackBits) {
            return fail(ImportError::Unsupported,
                        "TIFF: only uncompressed and PackBits pictures are supported");
        }
        m_samples = valueOr(tag::kSamplesPerPixel, 1);
        if (m_samples == 0 || m_samples > kMaxSamples) {
            return fail(ImportError::Unsupported, "TIFF: 1 to 4 samples per pixel are supported");
        }
        if (m_samples > 1 && valueOr(tag::kPlanarConfiguration, 1) != 1) {
            return fail(ImportError::Unsupported, "TIFF: planar pictures are not supported");
        }

        m_sampleBits.assign(m_samples, 1);
        if (const Entry* bits = find(tag::kBitsPerSample)) {
            if (bits->count != m_samples) {
                return fail(ImportError::BadHeader,
                            "TIFF: BitsPerSample does not match SamplesPerPixel");
            }
            if (m_samples == 1) {
                m_sampleBits[0] = bits->scalar();
            } else if (!readValues(*bits, m_sampleBits)) {
                return fail(ImportError::ShortRead, "TIFF: the BitsPerSample list is unreadable");
            }
        }
        m_totalBits = 0;
        for (std::uint32_t bits : m_sampleBits) {
            if (bits == 0 || bits > 8) {
                return fail(ImportError::Unsupported, "TIFF: samples of 1 to 8 bits are supported");
            }
            m_totalBits += bits;
        }
        info.colourCount = std::uint64_t(1) << m_totalBits;

        const Entry* photometric = find(tag::kPhotometric);
        // Without the tag: one or two samples are grey (black is zero), more are RGB.
        const std::uint32_t interpretation =
            photometric ? photometric->scalar() : (m_samples >= 3 ? 2 : 1);
        if (photometric && (interpretation > 3 || (interpretation < 2 && m_samples > 1))) {
            return fail(ImportError::Unsupported, "TIFF: unsupported colour interpretation");
        }
        if (!info.trueColour()) {
            if (ImportStatus status = buildPalette(info, interpretation); !status.ok()) {
                return status;
            }
        }
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) override {
        if (ImportStatus status = readDirectory(); !status.ok()) {
            return status;
        }
        std::uint32_t rowsPerStrip = valueOr(tag::kRowsPerStrip, info.height);
        if (rowsPerStrip == 0) {
            return fail(ImportError::BadHeader, "TIFF: RowsPerStrip is 0");
        }
        rowsPerStrip = std::min<std::uint32_t>(rowsPerStrip, info.height);
        const std::uint32_t strips = (info.height + rowsPerStrip - 1) / rowsPerStrip;

        const Entry* offsets = find(tag::kStripOffsets);
        if (!offsets) {
            return fail(ImportError::BadHeader, "TIFF: StripOffsets is missing");
        }
        if (offsets->type != kTypeLong) {
            return fail(ImportError::Unsupported, "TIFF: strip offsets must be LONG values");
        }
        if (offsets->count < strips) {
            return fail(ImportError::BadHeader, "TIFF: fewer strip offsets than strips");
        }
        std::vector<std::uint32_t> stripOffsets(strips);
        if (!readValues(*offsets, stripOffsets)) {
            return fail(ImportError::ShortRead, "TIFF: the strip offsets are unreadable");
        }
        m_lsbFirst = valueOr(tag::kFillOrder, 1) == 2;
        (void)valueOr(tag::kOrientation, 1); // read and not applied: rows run top to bottom

        const std::uint32_t width = info.width;
        const bool trueColour = info.trueColour();
        std::vector<std::uint8_t> row(trueColour ? 3 * std::size_t(width) : width);
        const bool wholeBytes = m_totalBits % 8 == 0;
        const std::uint32_t bytesPerPixel = m_totalBits / 8;

        for (std::uint32_t y = 0; y < info.height; ++y) {
            if (y % rowsPerStrip == 0) {
                if (!m_reader.seek(stripOffsets[y / rowsPerStrip], SeekFrom::Start)) {
                    return fail(ImportError::ShortRead, "TIFF: a strip lies beyond the file");
                }
                m_reader.discardBuffer();
                m_literalLeft = m_repeatLeft = 0;
            }
            m_bitsLeft = 0; // every row starts on a byte boundary
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint32_t value = 0;
                bool ok = true;
                if (wholeBytes) {
                    for (std::uint32_t b = 0; b < bytesPerPixel && ok; ++b) {
                        std::uint8_t byte = 0;
                        ok = nextByte(byte);
                        value =
                            m_lsbFirst ? value | std::uint32_t(byte) << (8 * b) : value << 8 | byte;
                    }
                } else {
                    ok = nextBits(m_totalBits, value);
                }
                if (!ok) {
                    return fail(ImportError::ShortRead, "TIFF: the pixel data is truncated");
                }
                if (trueColour) {
                    std::uint8_t samples[kMaxSamples]{};
                    splitSamples(value, samples);
                    row[3 * std::size_t(x) + 0] = samples[2];
                    row[3 * std::size_t(x) + 1] = samples[1];
                    row[3 * std::size_t(x) + 2] = samples[0];
                } else {
                    row[x] = std::uint8_t(value);
                }
            }
            if (!sink.takeRow(y, row.data(), width)) {
                break;
            }
        }
        return ImportStatus::success();
    }

private:
    ImportStatus readDirectory() {
        std::uint8_t countBytes[2];
        if (!m_reader.seek(m_directoryOffset, SeekFrom::Start) || !m_reader.readExact(countBytes)) {
            return fail(ImportError::ShortRead, "TIFF: the directory lies beyond the file");
        }
        const std::uint16_t count = loadLE16(countBytes);
        std::vector<std::uint8_t> raw(std::size_t(count) * 12);
        if (!m_reader.readExact(raw)) {
            return fail(ImportError::ShortRead, "TIFF: the directory is truncated");
        }
        m_entries.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = raw.data() + 12 * i;
            m_entries[i] = {
                loadLE16(e), loadLE16(e + 2), loadLE32(e + 4), {e[8], e[9], e[10], e[11]}};
        }
        return ImportStatus::success();
    }

    // Directories are sorted by tag, so a tag is found by binary search.
    const Entry* find(std::uint16_t wanted) const {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), wanted,
                                   [](const Entry& e, std::uint16_t t) { return e.tag < t; });
        return it != m_entries.end() && it->tag == wanted ? &*it : nullptr;
    }

    std::uint32_t valueOr(std::uint16_t wanted, std::uint32_t fallback) const {
        const Entry* entry = find(wanted);
        return entry ? entry->scalar() : fallback;
    }

    // Reads the first out.size() values of an entry: from the entry itself when
    // all its values fit in 4 bytes, else from the list at its offset.
    bool readValues(const Entry& entry, std::vector<std::uint32_t>& out) {
        std::uint32_t size = 0;
        switch (entry.type) {
        case kTypeByte: size = 1; break;
        case kTypeShort: size = 2; break;
        case kTypeLong: size = 4; break;
        default: return false;
        }
        if (entry.count < out.size()) {
            return false;
        }
        const std::uint64_t total = std::uint64_t(entry.count) * size;
        std::vector<std::uint8_t> bytes(out.size() * size);
        if (total <= 4) {
            std::copy_n(entry.value, bytes.size(), bytes.begin());
        } else if (!m_reader.seek(entry.offset(), SeekFrom::Start) || !m_reader.readExact(bytes)) {
            return false;
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint8_t* p = bytes.data() + i * size;
            out[i] = size == 1 ? p[0] : size == 2 ? loadLE16(p) : loadLE32(p);
        }
        return true;
    }

    ImportStatus buildPalette(PictureInfo& info, std::uint32_t interpretation) {
        const auto n = std::uint32_t(info.colourCount);
        switch (interpretation) {
        case 0: { // white is zero
            const int step = -255 / int(n - 1);
            for (std::uint32_t i = 0; i < n; ++i) {
                const auto grey = std::uint8_t(255 + int(i) * step);
                info.palette[i] = {grey, grey, grey, 0};
            }
            break;
        }
        case 1: { // black is zero
            const int step = 255 / int(n - 1);
            for (std::uint32_t i = 0; i < n; ++i) {
                const auto grey = std::uint8_t(int(i) * step);
                info.palette[i] = {grey, grey, grey, 0};
            }
            break;
        }
        case 2: // RGB of 8 bits or fewer: each value split into its samples
            for (std::uint32_t i = 0; i < n; ++i) {
                std::uint8_t samples[kMaxSamples]{};
                splitSamples(i, samples);
                info.palette[i] = {samples[0], samples[1], samples[2], 0};
            }
            break;
        default: { // 3: a colour map of 16-bit reds, then greens, then blues
            const Entry* map = find(tag::kColorMap);
            if (!map) {
                return fail(ImportError::BadHeader, "TIFF: the ColorMap is missing");
            }
            if (map->type != kTypeShort || map->count < 3) {
                return fail(ImportError::BadHeader, "TIFF: the ColorMap is malformed");
            }
            const std::uint32_t m = map->count / 3;
            const std::uint32_t used = std::min<std::uint32_t>(m, 256);
            std::vector<std::uint8_t> plane(std::size_t(used) * 2);
            for (std::uint32_t c = 0; c < 3; ++c) {
                if (!m_reader.seek(std::int64_t(map->offset()) + std::int64_t(c) * m * 2,
                                   SeekFrom::Start) ||
                    !m_reader.readExact(plane)) {
                    return fail(ImportError::ShortRead, "TIFF: the ColorMap is truncated");
                }
                for (std::uint32_t i = 0; i < used; ++i) {
                    const auto component = std::uint8_t(loadLE16(plane.data() + 2 * i) >> 8);
                    PaletteEntryRef(info.palette[i], c) = component;
                }
            }
            break;
        }
        }
        return ImportStatus::success();
    }

    static std::uint8_t& PaletteEntryRef(engine::PaletteEntry& entry, std::uint32_t component) {
        return component == 0 ? entry.red : component == 1 ? entry.green : entry.blue;
    }

    // The first sample lies in the highest bits; samples narrower than 8 bits are
    // scaled to 0-255.
    void splitSamples(std::uint32_t value, std::uint8_t* samples) const {
        std::uint32_t shift = m_totalBits;
        for (std::uint32_t s = 0; s < m_samples; ++s) {
            const std::uint32_t bits = m_sampleBits[s];
            shift -= bits;
            samples[s] = scaleSample((value >> shift) & ((1u << bits) - 1), bits);
        }
    }

    bool nextByte(std::uint8_t& value) {
        if (m_compression == kCompressionNone) {
            return m_reader.readByte(value);
        }
        for (;;) {
            if (m_literalLeft > 0) {
                --m_literalLeft;
                return m_reader.readByte(value);
            }
            if (m_repeatLeft > 0) {
                --m_repeatLeft;
                value = m_repeatValue;
                return true;
            }
            std::uint8_t control = 0;
            if (!m_reader.readByte(control)) {
                return false;
            }
            if (control < 128) {
                m_literalLeft = control + 1u;
            } else if (control > 128) {
                if (!m_reader.readByte(m_repeatValue)) {
                    return false;
                }
                m_repeatLeft = 257u - control;
            } // 128 is skipped
        }
    }

    // The next `count` bits as one value, in the fill order of the file.
    bool nextBits(std::uint32_t count, std::uint32_t& value) {
        value = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (m_bitsLeft == 0) {
                if (!nextByte(m_bitByte)) {
                    return false;
                }
                m_bitsLeft = 8;
            }
            --m_bitsLeft;
            if (m_lsbFirst) {
                value |= std::uint32_t((m_bitByte >> (7 - m_bitsLeft)) & 1) << i;
            } else {
                value = value << 1 | ((m_bitByte >> m_bitsLeft) & 1);
            }
        }
        return true;
    }

    BufferedReader& m_reader;
    std::uint32_t m_directoryOffset = 0;
    std::vector<Entry> m_entries;
    std::uint32_t m_compression = kCompressionNone;
    std::uint32_t m_samples = 1;
    std::vector<std::uint32_t> m_sampleBits;
    std::uint32_t m_totalBits = 1;
    bool m_lsbFirst = false;
    std::uint32_t m_literalLeft = 0;
    std::uint32_t m_repeatLeft = 0;
    std::uint8_t m_repeatValue = 0;
    std::uint8_t m_bitByte = 0;
    std::uint32_t m_bitsLeft = 0;
};

} // namespace

std::unique_ptr<PictureDecoder> makeTiffDecoder(BufferedReader& reader) {
    return std::make_unique<TiffDecoder>(reader);
}

} // namespace zipict
