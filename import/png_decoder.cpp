// PNG pictures through libpng, row by row. Every variant is expanded to 8-bit blue,
// green, red rows; pictures with an alpha channel or a transparent colour (tRNS)
// also carry their opacity. Interlaced pictures are read whole first (their rows
// arrive in seven passes), the others one row at a time.
//
// libpng reports errors by longjmp to the setjmp of the calling function: those
// functions hold nothing that needs destroying, and the callbacks libpng calls hold
// nothing at all across a call that may jump.

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "picture_decoder.h"

namespace zipict {
namespace {

void readFromReader(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<BufferedReader*>(png_get_io_ptr(png));
    if (reader->read({out, length}) != length) {
        png_error(png, "truncated");
    }
}

// Errors jump back; warnings (a damaged ancillary chunk) are not shown.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

class PngDecoder final : public PictureDecoder {
public:
    explicit PngDecoder(BufferedReader& reader) : m_reader(reader) {}
    ~PngDecoder() override { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    ImportStatus readHeader(PictureInfo& info) override {
        std::uint8_t signature[8];
        if (!m_reader.readExact(signature) || png_sig_cmp(signature, 0, 8) != 0) {
            return fail(ImportError::BadHeader, "PNG: not a PNG file");
        }
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
        if (!m_info) {
            return fail(ImportError::OutOfMemory, "out of memory");
        }
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        if (!readInfo(width, height)) {
            return fail(ImportError::BadHeader, "PNG: the header is damaged or truncated");
        }
        if (ImportStatus status = checkPictureSize(width, height, "PNG"); !status.ok()) {
            return status;
        }
        info.width = std::uint16_t(width);
        info.height = std::uint16_t(height);
        info.colourCount = std::uint64_t(1) << 24;
        info.alpha = m_alpha;
        if (m_rowBytes != std::size_t(width) * (m_alpha ? 4 : 3)) {
            return fail(ImportError::Unsupported, "PNG: an unexpected row layout");
        }
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) override {
        std::vector<std::uint8_t> pixels(m_interlaced ? m_rowBytes * info.height : m_rowBytes);
        std::vector<png_bytep> rows(m_interlaced ? info.height : 0);
        for (std::size_t y = 0; y < rows.size(); ++y) {
            rows[y] = pixels.data() + y * m_rowBytes;
        }
        if (!readPixels(info, sink, pixels.data(), rows.data())) {
            return fail(ImportError::ShortRead, "PNG: the pixels are damaged or truncated");
        }
        return ImportStatus::success();
    }

private:
    bool readInfo(png_uint_32& width, png_uint_32& height) {
        if (setjmp(png_jmpbuf(m_png))) {
            return false;
        }
        png_set_read_fn(m_png, &m_reader, readFromReader);
        png_set_sig_bytes(m_png, 8);
        // Refuse oversized pictures before libpng allocates anything for their rows.
        png_set_user_limits(m_png, base::kMaxPictureSide, base::kMaxPictureSide);
        png_read_info(m_png, m_info);
        int depth = 0;
        int colourType = 0;
        int interlace = 0;
        png_get_IHDR(m_png, m_info, &width, &height, &depth, &colourType, &interlace, nullptr,
                     nullptr);
        m_alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                  png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        png_set_expand(m_png); // palette and small greys to 8 bits, tRNS to alpha
        png_set_strip_16(m_png);
        png_set_gray_to_rgb(m_png);
        png_set_bgr(m_png);
        m_interlaced = interlace != PNG_INTERLACE_NONE;
        if (m_interlaced) {
            png_set_interlace_handling(m_png);
        }
        png_read_update_info(m_png, m_info);
        m_rowBytes = png_get_rowbytes(m_png, m_info);
        return true;
    }

    bool readPixels(const PictureInfo& info, RowSink& sink, std::uint8_t* row, png_bytep* rows) {
        if (setjmp(png_jmpbuf(m_png))) {
            return false;
        }
        if (m_interlaced) {
            png_read_image(m_png, rows);
            for (std::uint32_t y = 0; y < info.height; ++y) {
                if (!sink.takeRow(y, rows[y], info.width)) {
                    break;
                }
            }
            return true;
        }
        for (std::uint32_t y = 0; y < info.height; ++y) {
            png_read_row(m_png, row, nullptr);
            if (!sink.takeRow(y, row, info.width)) {
                break;
            }
        }
        return true;
    }

    BufferedReader& m_reader;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    bool m_alpha = false;
    bool m_interlaced = false;
    std::size_t m_rowBytes = 0;
};

} // namespace

std::unique_ptr<PictureDecoder> makePngDecoder(BufferedReader& reader) {
    return std::make_unique<PngDecoder>(reader);
}

} // namespace zipict
