// PCX: run-length coded rows of 1, 2, 4 or 8 bits per pixel in one plane, or of
// 1 bit per pixel in up to 8 planes.

#include <algorithm>
#include <vector>

#include "core/byte_order.h"
#include "picture_decoder.h"

namespace zipict {
namespace {

using engine::loadLE16;
using engine::PaletteEntry;

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kPaletteMarker = 12;
constexpr std::int64_t kTrailingPaletteSize = 769; // marker + 256 x 3

// The 16 colours of the display adapters PCX was made for.
constexpr PaletteEntry kAdapterColours[16] = {
    {0, 0, 0, 0},          {0, 0, 0xA8, 0},       {0, 0xA8, 0, 0},       {0, 0xA8, 0xA8, 0},
    {0xA8, 0, 0, 0},       {0xA8, 0, 0xA8, 0},    {0xA8, 0x54, 0, 0},    {0xA8, 0xA8, 0xA8, 0},
    {0x54, 0x54, 0x54, 0}, {0x54, 0x54, 0xFC, 0}, {0x54, 0xFC, 0x54, 0}, {0x54, 0xFC, 0xFC, 0},
    {0xFC, 0x54, 0x54, 0}, {0xFC, 0x54, 0xFC, 0}, {0xFC, 0xFC, 0x54, 0}, {0xFC, 0xFC, 0xFC, 0},
};

void setGreyRamp(engine::Palette& palette, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto grey = std::uint8_t(count > 1 ? i * 255 / (count - 1) : 0);
        palette[i] = {grey, grey, grey, 0};
    }
}

class PcxDecoder final : public PictureDecoder {
public:
    explicit PcxDecoder(BufferedReader& reader) : m_reader(reader) {}

    ImportStatus readHeader(PictureInfo& info) override {
        if (!m_reader.seek(0, SeekFrom::Start) || !m_reader.readExact(m_header)) {
            return fail(ImportError::ShortRead, "PCX: the header is incomplete");
        }
        if (m_header[0] != 10) {
            return fail(ImportError::BadHeader, "PCX: not a PCX file");
        }
        const std::uint8_t version = m_header[1];
        m_bitsPerPixel = m_header[3];
        m_planes = m_header[65] == 0 ? 1 : m_header[65];
        m_bytesPerLine = loadLE16(m_header.data() + 66);
        const std::uint32_t xMin = loadLE16(m_header.data() + 4);
        const std::uint32_t yMin = loadLE16(m_header.data() + 6);
        const std::uint32_t xMax = loadLE16(m_header.data() + 8);
        const std::uint32_t yMax = loadLE16(m_header.data() + 10);

        const bool depthKnown = m_bitsPerPixel == 1 || m_bitsPerPixel == 2 || m_bitsPerPixel == 4 ||
                                m_bitsPerPixel == 8;
        if (!depthKnown || m_planes > 8 || (m_bitsPerPixel > 1 && m_planes > 1)) {
            return fail(ImportError::Unsupported,
                        "PCX: unsupported combination of bits per pixel and planes");
        }
        if (xMin > xMax || yMin > yMax) {
            return fail(ImportError::BadHeader, "PCX: the picture window is empty");
        }
        if (ImportStatus size = checkPictureSize(xMax + 1, yMax + 1, "PCX"); !size.ok()) {
            return size;
        }
        info.width = std::uint16_t(xMax + 1);
        info.height = std::uint16_t(yMax + 1);
        m_firstRow = yMin;
        m_rows = yMax - yMin + 1;
        m_pixels = xMax - xMin + 1;

        // Each stored plane line must hold the row's pixels.
        const std::uint64_t needed = (std::uint64_t(m_pixels) * m_bitsPerPixel + 7) / 8;
        if (m_bytesPerLine < needed) {
            return fail(ImportError::BadHeader, "PCX: bytes per line too small for the width");
        }
        // A run byte pair expands to at most 63 bytes: a file too short for the rows it
        // claims is refused before anything is allocated.
        const std::uint64_t coded = std::uint64_t(m_rows) * m_planes * m_bytesPerLine;
        if (m_reader.size() - kHeaderSize < (coded + 62) / 63 * 2) {
            return fail(ImportError::ShortRead, "PCX: the pixel data is truncated");
        }

        const std::uint32_t bits = m_bitsPerPixel * m_planes;
        info.colourCount = std::uint64_t(1) << bits;
        const auto colours = std::uint32_t(info.colourCount);
        if (colours == 4) {
            // CGA: a background colour and one of the four fixed three-colour sets.
            const std::uint8_t selector = version == 2 ? m_header[19] : 0xC0;
            info.palette[0] = kAdapterColours[version == 2 ? m_header[16] >> 4 : 0];
            for (int i = 1; i <= 3; ++i) {
                int colour = 2 * i + ((selector & 0x40) ? 1 : 0);
                if (selector & 0x80) {
                    colour += 8;
                }
                info.palette[std::size_t(i)] = kAdapterColours[colour];
            }
        } else if (colours <= 16) {
            if (version == 3) {
                // Version 3 files carry no palette: the default adapter colours, and
                // black and white for two colours.
                if (colours == 2) {
                    info.palette[0] = kAdapterColours[0];
                    info.palette[1] = kAdapterColours[15];
                } else {
                    std::copy_n(kAdapterColours, colours, info.palette.begin());
                }
            } else {
                for (std::uint32_t i = 0; i < colours; ++i) {
                    const std::uint8_t* e = m_header.data() + 16 + 3 * i;
                    info.palette[i] = {e[0], e[1], e[2], 0};
                }
            }
        } else {
            // More colours: a 256-entry palette at the end, after the marker byte 12.
            // Without the marker the indices are shown as a grey ramp.
            setGreyRamp(info.palette, colours);
            std::uint8_t marker = 0;
            if (m_reader.size() >= kHeaderSize + kTrailingPaletteSize &&
                m_reader.seek(-kTrailingPaletteSize, SeekFrom::End) && m_reader.readByte(marker) &&
                marker == kPaletteMarker) {
                std::uint8_t entries[256 * 3];
                if (!m_reader.readExact(entries)) {
                    return fail(ImportError::ShortRead, "PCX: the palette is incomplete");
                }
                for (std::size_t i = 0; i < 256; ++i) {
                    info.palette[i] = {entries[3 * i], entries[3 * i + 1], entries[3 * i + 2], 0};
                }
            }
        }
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo&, RowSink& sink) override {
        if (!m_reader.seek(kHeaderSize, SeekFrom::Start)) {
            return fail(ImportError::ShortRead, "PCX: the pixel data is missing");
        }
        std::vector<std::uint8_t> lines(std::size_t(m_bytesPerLine) * m_planes);
        std::vector<std::uint8_t> indices(m_pixels);
        for (std::uint32_t r = 0; r < m_rows; ++r) {
            for (std::uint8_t& byte : lines) {
                if (!nextByte(byte)) {
                    return fail(ImportError::ShortRead, "PCX: the pixel data is truncated");
                }
            }
            const std::uint8_t* row = indices.data();
            if (m_bitsPerPixel == 8) {
                row = lines.data(); // one byte per pixel, the rest of the line skipped
            } else if (m_bitsPerPixel == 1) {
                for (std::uint32_t x = 0; x < m_pixels; ++x) {
                    std::uint8_t index = 0;
                    for (std::uint32_t k = 0; k < m_planes; ++k) {
                        const std::uint8_t byte = lines[k * m_bytesPerLine + (x >> 3)];
                        index |= std::uint8_t(((byte >> (7 - (x & 7))) & 1) << k);
                    }
                    indices[x] = index;
                }
            } else if (m_bitsPerPixel == 2) {
                for (std::uint32_t x = 0; x < m_pixels; ++x) {
                    indices[x] = (lines[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                }
            } else {
                for (std::uint32_t x = 0; x < m_pixels; ++x) {
                    const std::uint8_t pair = lines[x >> 1];
                    indices[x] = (x & 1) ? pair & 0x0F : pair >> 4;
                }
            }
            if (!sink.takeRow(r + m_firstRow, row, m_pixels)) {
                break;
            }
        }
        return ImportStatus::success();
    }

private:
    // The run state carries across rows.
    bool nextByte(std::uint8_t& value) {
        if (m_runLeft > 0) {
            --m_runLeft;
            value = m_runValue;
            return true;
        }
        std::uint8_t code = 0;
        if (!m_reader.readByte(code)) {
            return false;
        }
        if ((code & 0xC0) != 0xC0) {
            value = code;
            return true;
        }
        const std::uint32_t count = (code & 0x3F) == 0 ? 1 : code & 0x3F;
        if (!m_reader.readByte(m_runValue)) {
            return false;
        }
        m_runLeft = count - 1;
        value = m_runValue;
        return true;
    }

    BufferedReader& m_reader;
    std::array<std::uint8_t, kHeaderSize> m_header{};
    std::uint32_t m_bitsPerPixel = 0;
    std::uint32_t m_planes = 1;
    std::uint32_t m_bytesPerLine = 0;
    std::uint32_t m_firstRow = 0;
    std::uint32_t m_rows = 0;
    std::uint32_t m_pixels = 0;
    std::uint32_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
};

} // namespace

std::unique_ptr<PictureDecoder> makePcxDecoder(BufferedReader& reader) {
    return std::make_unique<PcxDecoder>(reader);
}

} // namespace zipict
