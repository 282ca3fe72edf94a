// HEIC/HEIF phone photographs through libheif: the primary picture, with the
// rotation and mirroring the file asks for applied, as blue-green-red rows (plus
// opacity when it has an alpha plane).

#include <algorithm>
#include <vector>

#include <libheif/heif.h>

#include "picture_decoder.h"

namespace zipict {
namespace {

// The file is decoded from memory; a photograph of the import limits is far smaller.
constexpr std::uint64_t kMaxHeifFileBytes = std::uint64_t(256) << 20;

struct ContextCloser {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleCloser {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageCloser {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

class HeifDecoder final : public PictureDecoder {
public:
    explicit HeifDecoder(BufferedReader& reader) : m_reader(reader) {}

    ImportStatus readHeader(PictureInfo& info) override {
        const std::uint64_t size = m_reader.size();
        if (size > kMaxHeifFileBytes) {
            return fail(ImportError::TooLarge, "HEIF: the file is larger than the import limit");
        }
        m_file.resize(std::size_t(size));
        if (!m_reader.seek(0, SeekFrom::Start) || !m_reader.readExact(m_file)) {
            return fail(ImportError::ShortRead, "HEIF: the file could not be read");
        }
        if (m_file.size() < 12 ||
            heif_check_filetype(m_file.data(), int(std::min<std::size_t>(m_file.size(), 64))) ==
                heif_filetype_no) {
            return fail(ImportError::BadHeader, "HEIF: not a HEIF file");
        }
        m_context.reset(heif_context_alloc());
        if (!m_context) {
            return fail(ImportError::OutOfMemory, "out of memory");
        }
        // libheif refuses larger pictures itself, before decoding them.
        heif_context_set_maximum_image_size_limit(m_context.get(), int(base::kMaxPictureSide));
        heif_error error = heif_context_read_from_memory_without_copy(
            m_context.get(), m_file.data(), m_file.size(), nullptr);
        if (error.code != heif_error_Ok) {
            return fail(ImportError::BadHeader, std::string("HEIF: ") + error.message);
        }
        heif_image_handle* handle = nullptr;
        error = heif_context_get_primary_image_handle(m_context.get(), &handle);
        m_handle.reset(handle);
        if (error.code != heif_error_Ok || !m_handle) {
            return fail(ImportError::BadHeader, "HEIF: the file has no primary picture");
        }
        const int width = heif_image_handle_get_width(m_handle.get());
        const int height = heif_image_handle_get_height(m_handle.get());
        if (ImportStatus status = checkPictureSize(std::uint64_t(std::max(width, 0)),
                                                   std::uint64_t(std::max(height, 0)), "HEIF");
            !status.ok()) {
            return status;
        }
        info.width = std::uint16_t(width);
        info.height = std::uint16_t(height);
        info.colourCount = std::uint64_t(1) << 24;
        info.alpha = heif_image_handle_has_alpha_channel(m_handle.get()) != 0;
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) override {
        heif_image* decoded = nullptr;
        const heif_error error = heif_decode_image(
            m_handle.get(), &decoded, heif_colorspace_RGB,
            info.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
        std::unique_ptr<heif_image, ImageCloser> image(decoded);
        if (error.code != heif_error_Ok || !image) {
            return fail(ImportError::DecodeError, std::string("HEIF: ") + error.message);
        }
        if (heif_image_get_width(image.get(), heif_channel_interleaved) != info.width ||
            heif_image_get_height(image.get(), heif_channel_interleaved) != info.height ||
            heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
            return fail(ImportError::DecodeError, "HEIF: the decoded picture does not match");
        }
        int stride = 0;
        const std::uint8_t* plane =
            heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const std::size_t channels = info.alpha ? 4 : 3;
        if (!plane || stride < 0 || std::size_t(stride) < channels * info.width) {
            return fail(ImportError::DecodeError, "HEIF: the decoded picture does not match");
        }
        // libheif gives red first; the rows go out blue first.
        std::vector<std::uint8_t> row(channels * info.width);
        for (std::uint32_t y = 0; y < info.height; ++y) {
            const std::uint8_t* in = plane + std::size_t(y) * std::size_t(stride);
            for (std::size_t x = 0; x < info.width; ++x, in += channels) {
                std::uint8_t* out = &row[x * channels];
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                if (channels == 4) {
                    out[3] = in[3];
                }
            }
            if (!sink.takeRow(y, row.data(), info.width)) {
                break;
            }
        }
        return ImportStatus::success();
    }

private:
    BufferedReader& m_reader;
    std::vector<std::uint8_t> m_file;
    std::unique_ptr<heif_context, ContextCloser> m_context;
    std::unique_ptr<heif_image_handle, HandleCloser> m_handle;
};

} // namespace

std::unique_ptr<PictureDecoder> makeHeifDecoder(BufferedReader& reader) {
    return std::make_unique<HeifDecoder>(reader);
}

} // namespace zipict
