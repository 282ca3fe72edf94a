// WebP pictures and animations through libwebp's animation decoder, which composes
// every frame onto the canvas (blending and disposal) and also reads still files.

#include <algorithm>
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "frame_reader.h"
#include "picture_decoder.h"

namespace zipict {
namespace {

// The whole file is decoded from memory; a WebP file cannot be longer than its RIFF
// size field allows (4 GiB), and a picture of the import limits needs far less.
constexpr std::uint64_t kMaxWebpFileBytes = std::uint64_t(256) << 20;

struct AnimDecoderCloser {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

class WebpReader final : public FrameReader {
public:
    WebpReader(BufferedReader& reader, std::uint64_t maxPixels)
        : m_reader(reader), m_maxPixels(maxPixels) {}

    ImportStatus open(CanvasInfo& info) override {
        const std::uint64_t size = m_reader.size();
        if (size > kMaxWebpFileBytes) {
            return fail(ImportError::TooLarge, "WebP: the file is larger than the import limit");
        }
        m_file.resize(std::size_t(size));
        if (!m_reader.seek(0, SeekFrom::Start) || !m_reader.readExact(m_file)) {
            return fail(ImportError::ShortRead, "WebP: the file could not be read");
        }
        // The canvas size is checked before the decoder allocates the canvas.
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(m_file.data(), m_file.size(), &features) != VP8_STATUS_OK) {
            return fail(ImportError::BadHeader, "WebP: not a WebP file");
        }
        if (ImportStatus status =
                checkPictureSize(std::uint64_t(std::max(features.width, 0)),
                                 std::uint64_t(std::max(features.height, 0)), "WebP");
            !status.ok()) {
            return status;
        }
        if (std::uint64_t(features.width) * std::uint64_t(features.height) > m_maxPixels) {
            return fail(ImportError::TooLarge, "WebP: the picture is larger than the limit given");
        }
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) {
            return fail(ImportError::Unsupported, "WebP: the decoder library does not match");
        }
        options.color_mode = MODE_BGRA;
        options.use_threads = 0;
        const WebPData data{m_file.data(), m_file.size()};
        m_decoder.reset(WebPAnimDecoderNew(&data, &options));
        if (!m_decoder) {
            return fail(ImportError::BadHeader, "WebP: the file is damaged");
        }
        WebPAnimInfo anim;
        if (!WebPAnimDecoderGetInfo(m_decoder.get(), &anim) ||
            anim.canvas_width != std::uint32_t(features.width) ||
            anim.canvas_height != std::uint32_t(features.height) || anim.frame_count == 0) {
            return fail(ImportError::BadHeader, "WebP: the file is damaged");
        }
        info.width = std::uint16_t(features.width);
        info.height = std::uint16_t(features.height);
        info.alpha = features.has_alpha != 0;
        m_frameBytes = std::size_t(info.width) * info.height * 4;
        return ImportStatus::success();
    }

    ImportStatus nextFrame(std::vector<std::uint8_t>& bgra, std::uint32_t& delayMs,
                           bool& done) override {
        if (!m_decoder) {
            return fail(ImportError::BadHeader, "WebP: not open");
        }
        if (!WebPAnimDecoderHasMoreFrames(m_decoder.get())) {
            done = true;
            return ImportStatus::success();
        }
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(m_decoder.get(), &canvas, &timestamp) || !canvas) {
            return fail(ImportError::ShortRead, "WebP: the file is damaged or truncated");
        }
        bgra.assign(canvas, canvas + m_frameBytes);
        // Timestamps are the end times of the frames, in milliseconds.
        const int end = std::max(timestamp, m_lastTimestamp);
        delayMs = std::uint32_t(end - m_lastTimestamp);
        m_lastTimestamp = end;
        return ImportStatus::success();
    }

private:
    BufferedReader& m_reader;
    std::uint64_t m_maxPixels;
    std::vector<std::uint8_t> m_file;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderCloser> m_decoder;
    std::size_t m_frameBytes = 0;
    int m_lastTimestamp = 0;
};

} // namespace

std::unique_ptr<FrameReader> makeWebpReader(BufferedReader& reader, std::uint64_t maxPixels) {
    return std::make_unique<WebpReader>(reader, maxPixels);
}

} // namespace zipict
