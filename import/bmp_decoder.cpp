// Windows and OS/2 bitmaps: uncompressed, 1, 4, 8 or 24 bits per pixel.

#include <vector>

#include "core/byte_order.h"
#include "picture_decoder.h"

namespace zipict {
namespace {

using engine::loadLE16;
using engine::loadLE32;

constexpr std::uint32_t kCoreHeaderSize = 12;      // OS/2 1.x
constexpr std::uint32_t kInfoHeaderSize = 40;      // Windows 3.x and later
constexpr std::uint32_t kMaxInfoHeaderSize = 1024; // larger versions keep the same first 40 bytes

class BmpDecoder final : public PictureDecoder {
public:
    explicit BmpDecoder(BufferedReader& reader) : m_reader(reader) {}

    ImportStatus readHeader(PictureInfo& info) override {
        std::uint8_t fileHeader[14];
        if (!m_reader.seek(0, SeekFrom::Start) || !m_reader.readExact(fileHeader)) {
            return fail(ImportError::ShortRead, "BMP: the file header is incomplete");
        }
        if (loadLE16(fileHeader) != 0x4D42) {
            return fail(ImportError::BadHeader, "BMP: not a bitmap file (no \"BM\" signature)");
        }
        m_pixelOffset = loadLE32(fileHeader + 10);

        std::uint8_t header[kInfoHeaderSize]{};
        const std::size_t got = m_reader.read(header);
        if (got < 4) {
            return fail(ImportError::ShortRead, "BMP: the information header is incomplete");
        }
        m_headerSize = loadLE32(header);
        std::uint32_t paletteEntries = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
        if (m_headerSize == kCoreHeaderSize) {
            if (got < kCoreHeaderSize) {
                return fail(ImportError::ShortRead, "BMP: the OS/2 header is incomplete");
            }
            width = loadLE16(header + 4);
            height = loadLE16(header + 6);
            m_bitCount = loadLE16(header + 10);
            m_entrySize = 3;
            paletteEntries = m_bitCount <= 8 ? 1u << m_bitCount : 0;
        } else if (m_headerSize >= kInfoHeaderSize && m_headerSize <= kMaxInfoHeaderSize) {
            if (got < kInfoHeaderSize) {
                return fail(ImportError::ShortRead, "BMP: the information header is incomplete");
            }
            width = std::int32_t(loadLE32(header + 4));
            height = std::int32_t(loadLE32(header + 8));
            m_bitCount = loadLE16(header + 14);
            if (loadLE32(header + 16) != 0) {
                return fail(ImportError::Unsupported, "BMP: compressed bitmaps are not supported");
            }
            m_entrySize = 4;
            const std::uint32_t colorsUsed = loadLE32(header + 32);
            if (m_bitCount <= 8) {
                const std::uint32_t full = 1u << m_bitCount;
                paletteEntries = colorsUsed != 0 && colorsUsed < full ? colorsUsed : full;
            }
        } else {
            return fail(ImportError::BadHeader, "BMP: unknown information header size");
        }
        if (m_bitCount != 1 && m_bitCount != 4 && m_bitCount != 8 && m_bitCount != 24) {
            return fail(ImportError::Unsupported,
                        "BMP: only 1, 4, 8 and 24 bits per pixel are supported");
        }
        // A negative height marks rows stored top row first.
        m_topDown = height < 0;
        if (m_topDown) {
            height = -height;
        }
        if (width <= 0 || height <= 0) {
            return fail(ImportError::BadHeader, "BMP: the picture has no pixels");
        }
        if (ImportStatus size =
                checkPictureSize(std::uint64_t(width), std::uint64_t(height), "BMP");
            !size.ok()) {
            return size;
        }
        info.width = std::uint16_t(width);
        info.height = std::uint16_t(height);
        info.colourCount = std::uint64_t(1) << m_bitCount;

        switch (m_bitCount) {
        case 1: m_rowBytes = (std::uint64_t(width) + 7) / 8; break;
        case 4: m_rowBytes = (std::uint64_t(width) + 1) / 2; break;
        case 8: m_rowBytes = std::uint64_t(width); break;
        default: m_rowBytes = 3 * std::uint64_t(width); break;
        }
        m_rowBytes = (m_rowBytes + 3) & ~std::uint64_t(3);

        // The palette directly follows the information header.
        if (paletteEntries > 0) {
            if (!m_reader.seek(14 + std::int64_t(m_headerSize), SeekFrom::Start)) {
                return fail(ImportError::ShortRead, "BMP: the palette is missing");
            }
            std::vector<std::uint8_t> entries(std::size_t(paletteEntries) * m_entrySize);
            if (!m_reader.readExact(entries)) {
                return fail(ImportError::ShortRead, "BMP: the palette is incomplete");
            }
            for (std::uint32_t i = 0; i < paletteEntries; ++i) {
                const std::uint8_t* e = entries.data() + std::size_t(i) * m_entrySize;
                info.palette[i] = {e[2], e[1], e[0], 0};
            }
        }
        // Every stored row must be in the file; checked here so that a truncated file
        // is refused before the result image is allocated.
        if (m_pixelOffset > m_reader.size() ||
            m_reader.size() - m_pixelOffset < m_rowBytes * std::uint64_t(height)) {
            return fail(ImportError::ShortRead, "BMP: the pixel data is truncated");
        }
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) override {
        if (!m_reader.seek(std::int64_t(m_pixelOffset), SeekFrom::Start)) {
            return fail(ImportError::ShortRead, "BMP: the pixel data offset lies beyond the file");
        }
        const std::uint32_t width = info.width;
        std::vector<std::uint8_t> stored(m_rowBytes);
        std::vector<std::uint8_t> expanded(m_bitCount == 24 ? 0 : width);
        for (std::uint32_t i = 0; i < info.height; ++i) {
            if (!m_reader.readExact(stored)) {
                return fail(ImportError::ShortRead, "BMP: the pixel data is truncated");
            }
            const std::uint8_t* row = expanded.data();
            switch (m_bitCount) {
            case 1:
                for (std::uint32_t x = 0; x < width; ++x) {
                    expanded[x] = (stored[x >> 3] >> (7 - (x & 7))) & 1;
                }
                break;
            case 4:
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint8_t pair = stored[x >> 1];
                    expanded[x] = (x & 1) ? pair & 0x0F : pair >> 4;
                }
                break;
            case 8: row = stored.data(); break;
            default: row = stored.data(); break; // blue, green, red triples as stored
            }
            const std::uint32_t rowNumber = m_topDown ? i : info.height - 1 - i;
            if (!sink.takeRow(rowNumber, row, width)) {
                break;
            }
        }
        return ImportStatus::success();
    }

private:
    BufferedReader& m_reader;
    std::uint32_t m_pixelOffset = 0;
    std::uint32_t m_headerSize = 0;
    std::uint32_t m_bitCount = 0;
    std::uint32_t m_entrySize = 4;
    std::uint64_t m_rowBytes = 0;
    bool m_topDown = false;
};

} // namespace

std::unique_ptr<PictureDecoder> makeBmpDecoder(BufferedReader& reader) {
    return std::make_unique<BmpDecoder>(reader);
}

} // namespace zipict
