#include "picture_import.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/engine_document.h"
#include "core/picture_conversion.h"
#include "document_adapter.h"
#include "picture_decoder.h"
#include "zinga32.h"

namespace zipict {
namespace {

ProgressHook g_progressHook = nullptr;
void* g_progressContext = nullptr;

// Owns an engine quantizer opened through the engine's exports.
struct QuantizerCloser {
    void operator()(EfxQuantizer* quantizer) const { EfxCloseMedian(quantizer); }
};
using QuantizerHandle = std::unique_ptr<EfxQuantizer, QuantizerCloser>;

// Turns every delivered row into blue-green-red triples and dithers it straight
// into its place in the bottom-up result image.
class ConvertingSink final : public RowSink {
public:
    ConvertingSink(const PictureInfo& info, EfxQuantizer* quantizer, DecodedPicture& out)
        : m_info(info), m_quantizer(quantizer), m_out(out), m_row(3 * std::size_t(info.width)) {}

    bool takeRow(std::uint32_t rowNumber, const std::uint8_t* data,
                 std::uint32_t pixelCount) override {
        if (m_first) {
            // The conversion table of palette colours, taken at the first row.
            m_table = m_info.palette;
            m_first = false;
        }
        if (rowNumber >= m_info.height) {
            return true;
        }
        const std::uint32_t count = std::min<std::uint32_t>(pixelCount, m_info.width);
        if (count < m_info.width) {
            // A row narrower than the picture (a PCX window starting right of 0) is
            // black beyond its pixels, not what the previous row left there.
            std::fill(m_row.begin() + std::ptrdiff_t(3 * std::size_t(count)), m_row.end(), 0);
        }
        if (m_info.trueColour()) {
            std::memcpy(m_row.data(), data, 3 * std::size_t(count));
        } else {
            std::uint8_t* bgr = m_row.data();
            for (std::uint32_t x = 0; x < count; ++x, bgr += 3) {
                const engine::PaletteEntry& colour = m_table[data[x]];
                bgr[0] = colour.blue;
                bgr[1] = colour.green;
                bgr[2] = colour.red;
            }
        }
        std::uint8_t* target =
            m_out.pixels.data() + std::size_t(m_info.height - 1 - rowNumber) * m_out.stride;
        if (EfxQuantizeDither(m_quantizer, target, std::int32_t(m_info.width), m_row.data()) != 0) {
            m_failed = true;
            return false;
        }
        return true;
    }

    bool failed() const { return m_failed; }

private:
    const PictureInfo& m_info;
    EfxQuantizer* m_quantizer;
    DecodedPicture& m_out;
    std::vector<std::uint8_t> m_row; // one 24-bit row, blue, green, red
    engine::Palette m_table{};
    bool m_first = true;
    bool m_failed = false;
};

std::unique_ptr<PictureDecoder> makeDecoder(PictureFormat format, BufferedReader& reader) {
    switch (format) {
    case PictureFormat::Bmp: return makeBmpDecoder(reader);
    case PictureFormat::Pcx: return makePcxDecoder(reader);
    case PictureFormat::Tiff: return makeTiffDecoder(reader);
    case PictureFormat::Jpeg: return makeJpegDecoder(reader);
    }
    return nullptr;
}

ImportStatus decodeInto(PictureFormat format, ByteSource& source,
                        const engine::EngineDocument* document, DecodedPicture& out,
                        std::uint64_t maxPixels) {
    BufferedReader reader(source);
    std::unique_ptr<PictureDecoder> decoder = makeDecoder(format, reader);
    PictureInfo info;
    if (ImportStatus status = decoder->readHeader(info); !status.ok()) {
        return status;
    }
    if (std::uint64_t(info.width) * info.height > maxPixels) {
        return fail(ImportError::TooLarge, std::to_string(info.width) + " x " +
                                               std::to_string(info.height) +
                                               " pixels is larger than the limit given");
    }
    DecodedPicture picture;
    picture.width = info.width;
    picture.height = info.height;
    picture.stride = engine::strideFor(info.width);
    picture.pixels.assign(picture.stride * info.height, 0);

    QuantizerHandle quantizer(EfxOpenMedian(document, 256, 0));
    if (!quantizer) {
        return fail(ImportError::OutOfMemory, "out of memory for the colour converter");
    }
    ConvertingSink sink(info, quantizer.get(), picture);
    if (ImportStatus status = decoder->decodeRows(info, sink); !status.ok()) {
        return status;
    }
    if (sink.failed()) {
        return fail(ImportError::OutOfMemory, "out of memory while converting colours");
    }
    out = std::move(picture);
    return ImportStatus::success();
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

} // namespace

ImportStatus checkPictureSize(std::uint64_t width, std::uint64_t height, const char* format) {
    if (width == 0 || height == 0) {
        return fail(ImportError::BadHeader, std::string(format) + ": the picture has no pixels");
    }
    if (!base::pictureFits(width, height)) {
        return fail(ImportError::TooLarge, std::string(format) + ": " + std::to_string(width) +
                                               " x " + std::to_string(height) +
                                               " pixels is larger than the import limit");
    }
    return ImportStatus::success();
}

void setProgressHook(ProgressHook hook, void* context) {
    g_progressHook = hook;
    g_progressContext = context;
}

void reportProgress(long done, long total) {
    if (g_progressHook) {
        g_progressHook(g_progressContext, done, total);
    }
}

std::optional<PictureFormat> pictureFormatForPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view ending = path.substr(dot);
    static constexpr std::pair<std::string_view, PictureFormat> kEndings[] = {
        {".bmp", PictureFormat::Bmp},
        {".pcx", PictureFormat::Pcx},
        {".tif", PictureFormat::Tiff},
        {".jpg", PictureFormat::Jpeg},
    };
    for (const auto& [text, format] : kEndings) {
        if (equalsIgnoringCase(ending, text)) {
            return format;
        }
    }
    return std::nullopt;
}

ImportStatus decodePicture(PictureFormat format, ByteSource& source,
                           const engine::EngineDocument* document, DecodedPicture& out,
                           std::uint64_t maxPixels) {
    static_assert(base::kMaxPicturePixels == std::uint64_t(64) << 20,
                  "decodePicture's default limit is the import limit");
    try {
        return decodeInto(format, source, document, out, maxPixels);
    } catch (const std::bad_alloc&) {
        return fail(ImportError::OutOfMemory, "out of memory");
    }
}

ImportOutcome importPicture(engine::EngineDocument& document, PictureFormat format,
                            ByteSource& source) {
    DecodedPicture picture;
    ImportStatus status = decodePicture(format, source, &document, picture);
    if (!status.ok()) {
        return {-1, std::move(status)};
    }
    const int index =
        adapter::createObjectBitmap(document, picture.width, picture.height, picture.pixels);
    if (index < 0) {
        return {index, fail(ImportError::NotAdded, "the document did not take the picture")};
    }
    return {index, ImportStatus::success()};
}

ImportOutcome importPicture(engine::EngineDocument& document, const std::string& path) {
    const std::optional<PictureFormat> format = pictureFormatForPath(path);
    if (!format) {
        return {-1, fail(ImportError::UnknownExtension,
                         "unknown picture type (expected .bmp, .pcx, .tif or .jpg)")};
    }
    std::unique_ptr<FileSource> file = FileSource::open(path);
    if (!file) {
        return {-1, fail(ImportError::CannotOpen, "cannot open " + path)};
    }
    return importPicture(document, *format, *file);
}

} // namespace zipict
