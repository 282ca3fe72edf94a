// JPEG through libjpeg(-turbo): errors jump back here instead of ending the
// program, a progress monitor lets the host keep its interface alive, and colour
// scanlines arrive as blue, green, red.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "picture_decoder.h"

namespace zipict {
namespace {

// Bounds on what a damaged or hostile stream can cost: the library's working
// memory (progressive pictures keep all coefficients), and the scan count of a
// progressive picture (real ones have about ten; thousands of tiny scans would
// make decoding crawl).
constexpr long kMaxJpegMemory = 512L << 20;
constexpr int kMaxJpegScans = 500;
constexpr std::size_t kMinScanlineWidth = 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct ReaderSource {
    jpeg_source_mgr pub;
    BufferedReader* reader;
    bool started;
    JOCTET buffer[BufferedReader::kBufferSize];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void onMessage(j_common_ptr, int) {} // warnings are not shown: the library shows nothing

void onProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxJpegScans) {
        auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(error->message, sizeof error->message, "too many progressive scans");
        std::longjmp(error->jump, 1);
    }
    const jpeg_progress_mgr* progress = cinfo->progress;
    const long limit = progress->pass_limit > 0 ? progress->pass_limit : 1;
    reportProgress(long(progress->completed_passes) * 1000 + progress->pass_counter * 1000 / limit,
                   long(progress->total_passes) * 1000);
}

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<ReaderSource*>(cinfo->src);
    const std::size_t got = source->reader->read(source->buffer);
    if (got == 0) {
        // A truncated file is an error, not a picture with a grey bottom.
        cinfo->err->msg_code = source->started ? JERR_INPUT_EOF : JERR_INPUT_EMPTY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    source->started = true;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* source = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (count <= 0) {
        return;
    }
    auto wanted = static_cast<std::size_t>(count);
    if (wanted <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += wanted;
        source->pub.bytes_in_buffer -= wanted;
        return;
    }
    wanted -= source->pub.bytes_in_buffer;
    source->pub.bytes_in_buffer = 0;
    if (!source->reader->skip(wanted)) {
        cinfo->err->msg_code = JERR_INPUT_EOF;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

void termSource(j_decompress_ptr) {}

class JpegDecoder final : public PictureDecoder {
public:
    explicit JpegDecoder(BufferedReader& reader) : m_reader(reader) {
        std::memset(&m_info, 0, sizeof m_info);
        std::memset(&m_error, 0, sizeof m_error);
        std::memset(&m_source, 0, sizeof m_source);
        std::memset(&m_progress, 0, sizeof m_progress);
    }
    ~JpegDecoder() override {
        if (m_created) {
            jpeg_destroy_decompress(&m_info);
        }
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    ImportStatus readHeader(PictureInfo& info) override {
        if (!m_reader.seek(0, SeekFrom::Start)) {
            return fail(ImportError::ShortRead, "JPEG: the file is empty");
        }
        m_info.err = jpeg_std_error(&m_error.pub);
        m_error.pub.error_exit = onError;
        m_error.pub.emit_message = onMessage;
        if (setjmp(m_error.jump)) {
            return failure();
        }
        jpeg_create_decompress(&m_info);
        m_created = true;
        m_info.mem->max_memory_to_use = kMaxJpegMemory;
        m_progress.progress_monitor = onProgress;
        m_info.progress = &m_progress;

        m_source.reader = &m_reader;
        m_source.pub.init_source = initSource;
        m_source.pub.fill_input_buffer = fillInputBuffer;
        m_source.pub.skip_input_data = skipInputData;
        m_source.pub.resync_to_restart = jpeg_resync_to_restart;
        m_source.pub.term_source = termSource;
        m_info.src = &m_source.pub;

        jpeg_read_header(&m_info, TRUE);
        if (m_info.num_components != 1 && m_info.num_components != 3) {
            return fail(ImportError::Unsupported,
                        "JPEG: only greyscale and three-component pictures are supported");
        }
        if (ImportStatus size = checkPictureSize(m_info.image_width, m_info.image_height, "JPEG");
            !size.ok()) {
            return size;
        }
        info.width = std::uint16_t(m_info.image_width);
        info.height = std::uint16_t(m_info.image_height);
        if (m_info.num_components == 1) {
            info.colourCount = 256;
            for (int i = 0; i < 256; ++i) {
                info.palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i),
                                                0};
            }
        } else {
            info.colourCount = std::uint64_t(1) << 24;
        }
        return ImportStatus::success();
    }

    ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) override {
        if (!m_created) {
            return fail(ImportError::DecodeError, "JPEG: the header was not read");
        }
        std::vector<JSAMPLE> scanline(std::max<std::size_t>(info.width, kMinScanlineWidth) * 3);
        if (setjmp(m_error.jump)) {
            return failure();
        }
        m_info.out_color_space = m_info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
        jpeg_start_decompress(&m_info);
        bool stopped = false;
        while (m_info.output_scanline < m_info.output_height) {
            JSAMPROW rows[1] = {scanline.data()};
            if (jpeg_read_scanlines(&m_info, rows, 1) != 1) {
                return fail(ImportError::DecodeError, "JPEG: a scanline could not be read");
            }
            if (!sink.takeRow(m_info.output_scanline - 1, scanline.data(), info.width)) {
                stopped = true;
                break;
            }
        }
        if (stopped) {
            jpeg_abort_decompress(&m_info);
        } else {
            jpeg_finish_decompress(&m_info);
        }
        return ImportStatus::success();
    }

private:
    ImportStatus failure() const {
        return fail(ImportError::DecodeError, std::string("JPEG: ") + m_error.message);
    }

    BufferedReader& m_reader;
    jpeg_decompress_struct m_info;
    ErrorManager m_error;
    ReaderSource m_source;
    jpeg_progress_mgr m_progress;
    bool m_created = false;
};

} // namespace

std::unique_ptr<PictureDecoder> makeJpegDecoder(BufferedReader& reader) {
    return std::make_unique<JpegDecoder>(reader);
}

} // namespace zipict
