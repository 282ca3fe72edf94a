// GIF pictures and animations through giflib, read record by record (not slurped) so
// that every frame's size is checked before its pixels are allocated.

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "frame_reader.h"
#include "picture_decoder.h"

namespace zipict {
namespace {

int readFromReader(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<BufferedReader*>(gif->UserData);
    return length <= 0 ? 0 : int(reader->read({out, std::size_t(length)}));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

ImportStatus damaged(const char* what) {
    return fail(ImportError::ShortRead, std::string("GIF: ") + what);
}

class GifReader final : public FrameReader {
public:
    GifReader(BufferedReader& reader, std::uint64_t maxPixels)
        : m_reader(reader), m_maxPixels(maxPixels) {}

    ImportStatus open(CanvasInfo& info) override {
        int error = 0;
        m_gif.reset(DGifOpen(&m_reader, readFromReader, &error));
        if (!m_gif) {
            return fail(ImportError::BadHeader, "GIF: not a GIF file");
        }
        info.width = std::uint16_t(m_gif->SWidth);
        info.height = std::uint16_t(m_gif->SHeight);
        if (ImportStatus status = checkPictureSize(info.width, info.height, "GIF"); !status.ok()) {
            return status;
        }
        if (std::uint64_t(info.width) * info.height > m_maxPixels) {
            return fail(ImportError::TooLarge, "GIF: the picture is larger than the limit given");
        }
        // The canvas starts transparent, as viewers show it; frames paint over it.
        info.alpha = true;
        m_width = info.width;
        m_height = info.height;
        m_canvas.assign(std::size_t(m_width) * m_height * 4, 0);
        return ImportStatus::success();
    }

    ImportStatus nextFrame(std::vector<std::uint8_t>& bgra, std::uint32_t& delayMs,
                           bool& done) override {
        if (!m_gif) {
            return fail(ImportError::BadHeader, "GIF: not open");
        }
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(m_gif.get(), &type) == GIF_ERROR) {
                // A file that ends after whole frames (no trailer) still shows them.
                if (m_frames > 0 && m_reader.remaining() == 0) {
                    done = true;
                    return ImportStatus::success();
                }
                return damaged("the file is damaged or truncated");
            }
            switch (type) {
            case EXTENSION_RECORD_TYPE:
                if (ImportStatus status = readExtension(control); !status.ok()) {
                    return status;
                }
                break;
            case IMAGE_DESC_RECORD_TYPE: {
                if (ImportStatus status = readFrame(control, bgra); !status.ok()) {
                    return status;
                }
                delayMs = std::uint32_t(control.DelayTime) * 10;
                ++m_frames;
                return ImportStatus::success();
            }
            case TERMINATE_RECORD_TYPE:
                if (m_frames == 0) {
                    return fail(ImportError::BadHeader, "GIF: the file holds no picture");
                }
                done = true;
                return ImportStatus::success();
            default: return damaged("unknown record");
            }
        }
    }

private:
    ImportStatus readExtension(GraphicsControlBlock& control) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(m_gif.get(), &code, &block) == GIF_ERROR) {
            return damaged("an extension is damaged or truncated");
        }
        // block[0] is the block's length, its data follows.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
            DGifExtensionToGCB(4, block + 1, &control);
        }
        while (block) {
            if (DGifGetExtensionNext(m_gif.get(), &block) == GIF_ERROR) {
                return damaged("an extension is damaged or truncated");
            }
        }
        return ImportStatus::success();
    }

    ImportStatus readFrame(const GraphicsControlBlock& control, std::vector<std::uint8_t>& shown) {
        if (DGifGetImageDesc(m_gif.get()) == GIF_ERROR) {
            return damaged("a frame header is damaged or truncated");
        }
        const GifImageDesc& desc = m_gif->Image;
        const std::uint64_t width = std::uint64_t(std::max(desc.Width, 0));
        const std::uint64_t height = std::uint64_t(std::max(desc.Height, 0));
        if (width == 0 || height == 0) {
            return fail(ImportError::BadHeader, "GIF: a frame has no pixels");
        }
        if (width * height > m_maxPixels) {
            return fail(ImportError::TooLarge, "GIF: a frame is larger than the import limit");
        }
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : m_gif->SColorMap;
        if (!colours || !colours->Colors || colours->ColorCount <= 0) {
            return fail(ImportError::BadHeader, "GIF: a frame has no colour table");
        }
        m_pixels.resize(width * height);
        // Interlaced frames store rows 0, 8, 16 ..., then 4, 12 ..., 2, 6 ..., 1, 3 ...
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = desc.Interlace ? kStart[pass] : 0;
            const int step = desc.Interlace ? kStep[pass] : 1;
            for (std::uint64_t y = std::uint64_t(start); y < height; y += std::uint64_t(step)) {
                if (DGifGetLine(m_gif.get(), m_pixels.data() + y * width, int(width)) ==
                    GIF_ERROR) {
                    return damaged("the pixels are damaged or truncated");
                }
            }
        }
        // What disposal asks to restore after this frame is shown.
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            m_saved = m_canvas;
        }
        paint(desc, width, height, *colours, control.TransparentColor);
        shown = m_canvas;
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            clearArea(desc, width, height);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            m_canvas.swap(m_saved);
        }
        return ImportStatus::success();
    }

    // The frame's pixels over the canvas, clipped to it; the transparent index and
    // nothing else lets the canvas show through. An index beyond the colour table is
    // black, as viewers draw it.
    void paint(const GifImageDesc& desc, std::uint64_t width, std::uint64_t height,
               const ColorMapObject& colours, int transparent) {
        for (std::uint64_t y = 0; y < height; ++y) {
            const std::int64_t canvasY = std::int64_t(desc.Top) + std::int64_t(y);
            if (canvasY < 0 || canvasY >= m_height) {
                continue;
            }
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::int64_t canvasX = std::int64_t(desc.Left) + std::int64_t(x);
                if (canvasX < 0 || canvasX >= m_width) {
                    continue;
                }
                const int index = m_pixels[y * width + x];
                if (index == transparent) {
                    continue;
                }
                std::uint8_t* p = &m_canvas[(std::size_t(canvasY) * m_width + canvasX) * 4];
                if (index < colours.ColorCount) {
                    const GifColorType& c = colours.Colors[index];
                    p[0] = c.Blue;
                    p[1] = c.Green;
                    p[2] = c.Red;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = 255;
            }
        }
    }

    void clearArea(const GifImageDesc& desc, std::uint64_t width, std::uint64_t height) {
        const std::int64_t left = std::clamp<std::int64_t>(desc.Left, 0, m_width);
        const std::int64_t top = std::clamp<std::int64_t>(desc.Top, 0, m_height);
        const std::int64_t right =
            std::clamp<std::int64_t>(desc.Left + std::int64_t(width), 0, m_width);
        const std::int64_t bottom =
            std::clamp<std::int64_t>(desc.Top + std::int64_t(height), 0, m_height);
        for (std::int64_t y = top; y < bottom; ++y) {
            std::fill_n(m_canvas.begin() + (y * m_width + left) * 4, (right - left) * 4, 0);
        }
    }

    BufferedReader& m_reader;
    std::uint64_t m_maxPixels;
    std::unique_ptr<GifFileType, GifCloser> m_gif;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::vector<std::uint8_t> m_canvas; // blue, green, red, alpha
    std::vector<std::uint8_t> m_saved;
    std::vector<GifPixelType> m_pixels;
    std::size_t m_frames = 0;
};

} // namespace

std::unique_ptr<FrameReader> makeGifReader(BufferedReader& reader, std::uint64_t maxPixels) {
    return std::make_unique<GifReader>(reader, maxPixels);
}

} // namespace zipict
