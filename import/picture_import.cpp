/*
 * Decodes pictures of several formats into 8-bit images in a document's palette and adds them to
 * the document as picture or sprite objects. Still formats go through a PictureDecoder whose rows
 * feed ConvertingSink, which turns each row into blue-green-red and dithers it with an engine
 * quantizer into its bottom-up place. GIF and WebP go through a FrameReader instead, and
 * convertFrame dithers each whole frame with a quantizer of its own. importPicture chooses the
 * path by format, then hands a still to the document as a bitmap, or an animation of several
 * frames to addSprite, which converts millisecond delays to stage ticks and encodes FLIC frames.
 * One process-wide hook and context, set by setProgressHook, are called by reportProgress.
 */
#include "picture_import.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/engine_document.h"
#include "core/flic_encoder.h"
#include "core/picture_conversion.h"
#include "document_adapter.h"
#include "frame_reader.h"
#include "picture_decoder.h"
#include "zinga32.h"

namespace zipict {
namespace {

// One hook for the whole process; setProgressHook replaces both values together, and
// reportProgress does nothing while the hook is null.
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
    // The sink keeps references to the description and the result, so both must outlive it; m_row
    // holds one full-width row of three bytes per pixel.
    ConvertingSink(const PictureInfo& info, EfxQuantizer* quantizer, DecodedPicture& out,
                   std::uint8_t lightestOpaque)
        : m_info(info), m_quantizer(quantizer), m_out(out), m_row(3 * std::size_t(info.width)),
          m_lightestOpaque(lightestOpaque) {
        // Only pictures with opacity need the per-pixel transparency flags.
        if (info.alpha) {
            m_clear.resize(info.width);
        }
    }

    bool takeRow(std::uint32_t rowNumber, const std::uint8_t* data,
                 std::uint32_t pixelCount) override {
        // The palette copy is taken once, when the first row arrives, and every later palette-mode
        // row is looked up in it.
        if (m_first) {
            // The conversion table of palette colours, taken at the first row.
            m_table = m_info.palette;
            m_first = false;
        }
        // Rows beyond the picture's height are dropped, but true is returned so that the decoder
        // goes on.
        if (rowNumber >= m_info.height) {
            return true;
        }
        // A longer row is cut to the picture's width; the quantizer is always given the full
        // width, so any shorter row is padded below.
        const std::uint32_t count = std::min<std::uint32_t>(pixelCount, m_info.width);
        if (count < m_info.width) {
            // A row narrower than the picture (a PCX window starting right of 0) is
            // black beyond its pixels, not what the previous row left there.
            std::fill(m_row.begin() + std::ptrdiff_t(3 * std::size_t(count)), m_row.end(), 0);
        }
        if (m_info.alpha) {
            takeAlphaRow(data, count);
        } else if (m_info.trueColour()) {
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
        // The result is stored bottom-up: with height 10, row 0 of the file lands in stored row 9.
        std::uint8_t* target =
            m_out.pixels.data() + std::size_t(m_info.height - 1 - rowNumber) * m_out.stride;
        // A non-zero result from the quantizer marks the sink as failed and stops the decoder;
        // decodeInto reports this as out of memory.
        if (EfxQuantizeDither(m_quantizer, target, std::int32_t(m_info.width), m_row.data()) != 0) {
            m_failed = true;
            return false;
        }
        // Transparency is keyed after dithering, because the quantizer knows nothing of it.
        if (m_info.alpha) {
            keyTransparentPixels(target, count);
        }
        return true;
    }

    bool failed() const { return m_failed; }
    bool anyTransparent() const { return m_anyTransparent; }

private:
    const PictureInfo& m_info;
    EfxQuantizer* m_quantizer;
    DecodedPicture& m_out;
    std::vector<std::uint8_t> m_row; // one 24-bit row, blue, green, red
    engine::Palette m_table{};
    bool m_first = true;
    bool m_failed = false;
    // Pictures with opacity: which pixels of the row are transparent.
    std::vector<std::uint8_t> m_clear;
    // The palette entry nearest to white, given to opaque pixels that the quantizer put on the
    // transparent index.
    std::uint8_t m_lightestOpaque;
    bool m_anyTransparent = false;

    // A transparent pixel enters the quantizer as pure white, which gives index 255
    // and passes no error to its neighbours.
    void takeAlphaRow(const std::uint8_t* bgra, std::uint32_t count) {
        // Flags beyond count stay 0, so pixels past a short row count as opaque.
        std::fill(m_clear.begin(), m_clear.end(), 0);
        std::uint8_t* bgr = m_row.data();
        for (std::uint32_t x = 0; x < count; ++x, bgr += 3, bgra += 4) {
            const bool clear = bgra[3] < 128;
            m_clear[x] = clear;
            bgr[0] = clear ? 255 : bgra[0];
            bgr[1] = clear ? 255 : bgra[1];
            bgr[2] = clear ? 255 : bgra[2];
        }
    }

    // Transparent pixels get index 255 and set the picture's transparency flag; any opaque pixel
    // the quantizer also mapped to 255 (its white) is moved to the lightest opaque entry, so that
    // index 255 marks transparency alone.
    void keyTransparentPixels(std::uint8_t* target, std::uint32_t count) {
        for (std::uint32_t x = 0; x < m_info.width; ++x) {
            if (x < count && m_clear[x]) {
                target[x] = kTransparentIndex;
                m_anyTransparent = true;
            } else if (target[x] == kTransparentIndex) {
                target[x] = m_lightestOpaque;
            }
        }
    }
};

// The entry nearest to white other than the transparent one, by the quantizer's
// weighted distance (the first found wins a tie).
std::uint8_t lightestOpaqueEntry(const engine::EngineDocument* document) {
    // Without a document, built-in palette 0 is searched.
    const engine::Palette& palette = engine::builtinPalette(document ? document->paletteNumber : 0);
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == kTransparentIndex) {
            continue;
        }
        const engine::PaletteEntry& e = palette[std::size_t(i)];
        const int dr = 255 - e.red;
        const int dg = 255 - e.green;
        const int db = 255 - e.blue;
        // Green weighs 9, red 4 and blue 1; an entry of pure white has distance 0 and is taken at
        // once unless an earlier entry also has 0.
        const int distance = 4 * dr * dr + 9 * dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return std::uint8_t(best);
}

// GIF and WebP have no row decoder here and give null; decodePicture sends them to
// decodeAnimationInto before this is reached.
std::unique_ptr<PictureDecoder> makeDecoder(PictureFormat format, BufferedReader& reader) {
    switch (format) {
    case PictureFormat::Bmp: return makeBmpDecoder(reader);
    case PictureFormat::Pcx: return makePcxDecoder(reader);
    case PictureFormat::Tiff: return makeTiffDecoder(reader);
    case PictureFormat::Jpeg: return makeJpegDecoder(reader);
    case PictureFormat::Png: return makePngDecoder(reader);
    case PictureFormat::Heif: return makeHeifDecoder(reader);
    case PictureFormat::Gif:
    case PictureFormat::WebP: break; // frame readers (decodeAnimation)
    }
    return nullptr;
}

// Reads the header, checks the pixel bound, allocates a zeroed bottom-up image, then lets the
// decoder push rows through a ConvertingSink; the result replaces `out` only when everything
// succeeded.
ImportStatus decodeInto(PictureFormat format, ByteSource& source,
                        const engine::EngineDocument* document, DecodedPicture& out,
                        std::uint64_t maxPixels) {
    BufferedReader reader(source);
    std::unique_ptr<PictureDecoder> decoder = makeDecoder(format, reader);
    PictureInfo info;
    if (ImportStatus status = decoder->readHeader(info); !status.ok()) {
        return status;
    }
    // The product is taken in 64 bits, so two 16-bit sides cannot overflow it.
    if (std::uint64_t(info.width) * info.height > maxPixels) {
        return fail(ImportError::TooLarge, std::to_string(info.width) + " x " +
                                               std::to_string(info.height) +
                                               " pixels is larger than the limit given");
    }
    DecodedPicture picture;
    picture.width = info.width;
    picture.height = info.height;
    // The image is zero-filled first, which leaves rows the decoder never delivers at index 0.
    picture.stride = engine::strideFor(info.width);
    picture.pixels.assign(picture.stride * info.height, 0);

    QuantizerHandle quantizer(EfxOpenMedian(document, 256, 0));
    if (!quantizer) {
        return fail(ImportError::OutOfMemory, "out of memory for the colour converter");
    }
    ConvertingSink sink(info, quantizer.get(), picture, lightestOpaqueEntry(document));
    // A decoder's own error is returned before the sink's failure is checked, so a quantizer
    // failure shows only when the decoder stopped without error.
    if (ImportStatus status = decoder->decodeRows(info, sink); !status.ok()) {
        return status;
    }
    if (sink.failed()) {
        return fail(ImportError::OutOfMemory, "out of memory while converting colours");
    }
    picture.transparent = sink.anyTransparent();
    out = std::move(picture);
    return ImportStatus::success();
}

// Dithers one whole frame (blue, green, red, alpha; rows top first) into `out`.
ImportStatus convertFrame(const CanvasInfo& canvas, std::span<const std::uint8_t> bgra,
                          const engine::EngineDocument* document, std::uint8_t lightestOpaque,
                          DecodedPicture& out) {
    PictureInfo info;
    info.width = canvas.width;
    info.height = canvas.height;
    // A colour count above 256 makes the sink treat every row as true colour, with opacity bytes
    // when the canvas has them.
    info.colourCount = std::uint64_t(1) << 24;
    info.alpha = canvas.alpha;
    DecodedPicture picture;
    picture.width = info.width;
    picture.height = info.height;
    picture.stride = engine::strideFor(info.width);
    picture.pixels.assign(picture.stride * info.height, 0);
    QuantizerHandle quantizer(EfxOpenMedian(document, 256, 0));
    if (!quantizer) {
        return fail(ImportError::OutOfMemory, "out of memory for the colour converter");
    }
    ConvertingSink sink(info, quantizer.get(), picture, lightestOpaque);
    const std::size_t rowBytes = 4 * std::size_t(info.width);
    // Without opacity the sink expects three bytes per pixel, so this buffer receives each row
    // with the fourth byte dropped; with opacity the rows are passed as they are.
    std::vector<std::uint8_t> bgr(canvas.alpha ? 0 : 3 * std::size_t(info.width));
    for (std::uint32_t y = 0; y < info.height; ++y) {
        // Assumes `bgra` holds height x width x 4 bytes, rows top first.
        const std::uint8_t* row = bgra.data() + y * rowBytes;
        if (!canvas.alpha) {
            for (std::size_t x = 0; x < info.width; ++x) {
                std::memcpy(&bgr[3 * x], row + 4 * x, 3);
            }
            row = bgr.data();
        }
        // The sink returns false only when the quantizer fails, hence the out-of-memory status.
        if (!sink.takeRow(y, row, info.width)) {
            return fail(ImportError::OutOfMemory, "out of memory while converting colours");
        }
    }
    picture.transparent = sink.anyTransparent();
    out = std::move(picture);
    return ImportStatus::success();
}

// Only GIF and WebP have frame readers; any other format gives null.
std::unique_ptr<FrameReader> makeFrameReader(PictureFormat format, BufferedReader& reader,
                                             std::uint64_t maxPixels) {
    switch (format) {
    case PictureFormat::Gif: return makeGifReader(reader, maxPixels);
    case PictureFormat::WebP: return makeWebpReader(reader, maxPixels);
    default: return nullptr;
    }
}

ImportStatus decodeAnimationInto(PictureFormat format, ByteSource& source,
                                 const engine::EngineDocument* document, DecodedAnimation& out,
                                 std::uint64_t maxPixels) {
    // The given bound may only lower the import limit.
    maxPixels = std::min(maxPixels, base::kMaxPicturePixels);
    BufferedReader reader(source);
    std::unique_ptr<FrameReader> frames = makeFrameReader(format, reader, maxPixels);
    if (!frames) {
        return fail(ImportError::Unsupported, "not a format of several frames");
    }
    CanvasInfo canvas;
    if (ImportStatus status = frames->open(canvas); !status.ok()) {
        return status;
    }
    const char* name = format == PictureFormat::Gif ? "GIF" : "WebP";
    // Rejects a canvas with a zero side or beyond the picture limits before any frame is
    // converted.
    if (ImportStatus status = checkPictureSize(canvas.width, canvas.height, name); !status.ok()) {
        return status;
    }
    const std::uint64_t canvasPixels = std::uint64_t(canvas.width) * canvas.height;
    if (canvasPixels > maxPixels) {
        return fail(ImportError::TooLarge, std::to_string(canvas.width) + " x " +
                                               std::to_string(canvas.height) +
                                               " pixels is larger than the limit given");
    }
    // Computed once for all frames, since every frame uses the same palette.
    const std::uint8_t lightest = lightestOpaqueEntry(document);
    DecodedAnimation animation;
    animation.width = canvas.width;
    animation.height = canvas.height;
    std::vector<std::uint8_t> bgra;
    for (;;) {
        std::uint32_t delay = 0;
        bool done = false;
        if (ImportStatus status = frames->nextFrame(bgra, delay, done); !status.ok()) {
            return status;
        }
        if (done) {
            break;
        }
        // The first frame is always kept; only later frames are held to the animation limits.
        if (!animation.frames.empty()) {
            // Frames of an animation: the sprite's limits, all frames together bounded.
            const bool sideTooLong =
                canvas.width > kMaxAnimationSide || canvas.height > kMaxAnimationSide;
            // An over-long side fails the whole decode as soon as a second frame exists, rather
            // than shortening it.
            if (sideTooLong) {
                return fail(ImportError::TooLarge,
                            std::string(name) + ": an animation may be at most " +
                                std::to_string(kMaxAnimationSide) + " pixels a side");
            }
            // Pixels of all frames kept so far plus this one: a 100 x 100 canvas holding 3 frames
            // needs 40000 for the fourth.
            const std::uint64_t total = canvasPixels * (animation.frames.size() + 1);
            if (total > std::min(maxPixels, kMaxAnimationPixels) ||
                animation.frames.size() >= kMaxAnimationFrames) {
                // Past the pixel or frame-count limit, the remaining frames are dropped and the
                // animation is marked shortened instead of failing.
                animation.shortened = true;
                break;
            }
        }
        DecodedPicture frame;
        if (ImportStatus status = convertFrame(canvas, bgra, document, lightest, frame);
            !status.ok()) {
            return status;
        }
        animation.transparent = animation.transparent || frame.transparent;
        animation.frames.push_back(std::move(frame));
        // A delay of 0 to 10 ms becomes 100 ms, so a delay of 20 ms is kept as it is.
        animation.delaysMs.push_back(delay <= kShortDelayMs ? kDefaultDelayMs : delay);
    }
    // A file whose reader reports the end before any frame counts as holding no picture, so
    // success always means at least one frame.
    if (animation.frames.empty()) {
        return fail(ImportError::BadHeader, std::string(name) + ": the file holds no picture");
    }
    out = std::move(animation);
    return ImportStatus::success();
}

// The frames top first and unpadded, as the FLIC encoder takes them.
std::vector<std::uint8_t> topDownRows(const DecodedPicture& picture) {
    // Drops the stride padding and flips the bottom-up storage so that the first output row is the
    // top row.
    std::vector<std::uint8_t> rows(std::size_t(picture.width) * picture.height);
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* stored =
            picture.pixels.data() + (picture.height - 1 - y) * picture.stride;
        std::memcpy(rows.data() + y * picture.width, stored, picture.width);
    }
    return rows;
}

// Adds an animation as a sprite: pictures held for their ticks, in the document palette.
ImportOutcome addSprite(engine::EngineDocument& document, const DecodedAnimation& animation) {
    // One tick count per frame, from the stage's frame duration.
    const std::vector<std::uint32_t> ticks =
        ticksForDelays(animation.delaysMs, document.stage.frameDuration);
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<std::uint32_t> repeats;
    std::uint32_t frameCount = 0;
    bool shortened = animation.shortened;
    for (std::size_t i = 0; i < animation.frames.size(); ++i) {
        // A frame given 0 ticks takes no stage frame and is not encoded.
        if (ticks[i] == 0) {
            continue; // shorter than half a stage frame: never seen
        }
        std::uint32_t held = ticks[i];
        // The last frame that fits is held only for the ticks left before the sprite limit, and
        // the sprite is marked shortened.
        if (frameCount + held > kMaxSpriteFrames) {
            held = kMaxSpriteFrames - frameCount;
            shortened = true;
        }
        // Once the limit is reached exactly, a further frame gets 0 ticks and ends the loop.
        if (held == 0) {
            break;
        }
        pictures.push_back(topDownRows(animation.frames[i]));
        repeats.push_back(held);
        frameCount += held;
    }
    const engine::Palette& palette = engine::builtinPalette(document.paletteNumber);
    std::vector<std::uint8_t> flic;
    // The encoder's invalid_argument is turned into a too-large status, with its message passed
    // on.
    try {
        flic =
            engine::encodeFlicFrames(animation.width, animation.height, pictures, repeats, palette);
    } catch (const std::invalid_argument& e) {
        return {-1, fail(ImportError::TooLarge, e.what())};
    }
    // Nothing is added to the document before this call; a negative index is returned with its
    // failure.
    const int index = adapter::createObjectSprite(document, animation.width, animation.height,
                                                  std::uint16_t(frameCount), flic);
    if (index < 0) {
        return {index, fail(ImportError::NotAdded, "the document did not take the animation")};
    }
    ImportOutcome outcome{index, ImportStatus::success()};
    // The sprite is keyed on index 255 only when some frame had transparent pixels.
    outcome.keyColour = animation.transparent ? kTransparentIndex : -1;
    if (shortened) {
        outcome.notice = "The animation was shortened to " + std::to_string(frameCount) +
                         " stage frames (the import limit).";
    }
    return outcome;
}

// Only the ASCII letters A to Z are lowered; every other byte is kept, independent of locale.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Equal lengths first, then each pair of characters after ASCII lowering.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

} // namespace

// A zero side is reported as a bad header before the size limit is consulted.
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

// Only the text from the last dot counts: "photo.tar.PNG" gives PNG, while "dir.d/file" gives
// ".d/file", which matches nothing.
std::optional<PictureFormat> pictureFormatForPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view ending = path.substr(dot);
    static constexpr std::pair<std::string_view, PictureFormat> kEndings[] = {
        {".bmp", PictureFormat::Bmp},   {".pcx", PictureFormat::Pcx},
        {".tif", PictureFormat::Tiff},  {".jpg", PictureFormat::Jpeg},
        {".png", PictureFormat::Png},   {".gif", PictureFormat::Gif},
        {".webp", PictureFormat::WebP}, {".heic", PictureFormat::Heif},
        {".heif", PictureFormat::Heif},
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
    // Keeps this function's default limit tied to 64 Mi pixels.
    static_assert(base::kMaxPicturePixels == std::uint64_t(64) << 20,
                  "decodePicture's default limit is the import limit");
    try {
        // Every frame is read and converted up to the animation limits, and then only the first is
        // kept.
        if (format == PictureFormat::Gif || format == PictureFormat::WebP) {
            // A still picture of a format that may animate: its first frame.
            DecodedAnimation animation;
            ImportStatus status = decodeAnimationInto(format, source, document, animation,
                                                      std::min(maxPixels, base::kMaxPicturePixels));
            if (status.ok()) {
                // A successful decodeAnimationInto holds at least one frame, so front() is valid
                // here.
                out = std::move(animation.frames.front());
            }
            return status;
        }
        return decodeInto(format, source, document, out, maxPixels);
    } catch (const std::bad_alloc&) {
        return fail(ImportError::OutOfMemory, "out of memory");
    }
}

ImportStatus decodeAnimation(PictureFormat format, ByteSource& source,
                             const engine::EngineDocument* document, DecodedAnimation& out,
                             std::uint64_t maxPixels) {
    // Allocation failures while reading or converting become an out-of-memory status rather than
    // an exception.
    try {
        return decodeAnimationInto(format, source, document, out, maxPixels);
    } catch (const std::bad_alloc&) {
        return fail(ImportError::OutOfMemory, "out of memory");
    }
}

std::vector<std::uint32_t> ticksForDelays(std::span<const std::uint32_t> delaysMs,
                                          std::uint16_t frameDuration) {
    // One tick lasts frameDuration / 30 s: a time of t ms is t * 30 / (1000 * d) ticks.
    const std::uint64_t tickUnit = 1000 * std::uint64_t(std::max<std::uint16_t>(frameDuration, 1));
    std::vector<std::uint32_t> ticks;
    ticks.reserve(delaysMs.size());
    std::uint64_t elapsed = 0; // ms
    std::uint64_t lastEnd = 0; // ticks
    for (const std::uint32_t delay : delaysMs) {
        elapsed += delay;
        // Rounds the running total of milliseconds to the nearest tick: with frameDuration 1 and
        // three delays of 100 ms, the ends are ticks 3, 6 and 9, giving 3 each.
        const std::uint64_t end = (elapsed * 30 + tickUnit / 2) / tickUnit;
        std::uint64_t count = end > lastEnd ? end - lastEnd : 0;
        // With frameDuration 1 and delays of 10 ms, the first frame's end rounds to 0 and is
        // raised to 1; the second ends at tick 1, already reached, and gets 0.
        if (ticks.empty() && count == 0) {
            count = 1;
        }
        ticks.push_back(std::uint32_t(std::min<std::uint64_t>(count, UINT32_MAX)));
        // The forced first tick is added to lastEnd too, so later frames absorb it and the total
        // pace is kept.
        lastEnd += count;
    }
    return ticks;
}

ImportOutcome importPicture(engine::EngineDocument& document, PictureFormat format,
                            ByteSource& source) {
    // GIF and WebP are always read as animations; a single frame then becomes an ordinary picture
    // object.
    if (format == PictureFormat::Gif || format == PictureFormat::WebP) {
        DecodedAnimation animation;
        ImportStatus status = decodeAnimation(format, source, &document, animation);
        if (!status.ok()) {
            return {-1, std::move(status)};
        }
        // addSprite allocates again after decoding, so its allocation failures are caught here as
        // well.
        if (animation.frames.size() > 1) {
            try {
                return addSprite(document, animation);
            } catch (const std::bad_alloc&) {
                return {-1, fail(ImportError::OutOfMemory, "out of memory")};
            }
        }
        // Failure never reaches this point, so at least one frame is present.
        const DecodedPicture& still = animation.frames.front();
        const int index =
            adapter::createObjectBitmap(document, still.width, still.height, still.pixels);
        if (index < 0) {
            return {index, fail(ImportError::NotAdded, "the document did not take the picture")};
        }
        ImportOutcome outcome{index, ImportStatus::success()};
        outcome.keyColour = still.transparent ? kTransparentIndex : -1;
        return outcome;
    }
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
    ImportOutcome outcome{index, ImportStatus::success()};
    outcome.keyColour = picture.transparent ? kTransparentIndex : -1;
    return outcome;
}

// The format is taken from the name before the file is opened, so an unknown ending fails without
// touching the file system.
ImportOutcome importPicture(engine::EngineDocument& document, const std::string& path) {
    const std::optional<PictureFormat> format = pictureFormatForPath(path);
    if (!format) {
        return {
            -1,
            fail(ImportError::UnknownExtension,
                 "unknown picture type (expected .bmp, .pcx, .tif, .jpg, .png, .gif, .webp, .heic "
                 "or .heif)")};
    }
    // The file stays open only for this call; importPicture reads it through the ByteSource
    // interface.
    std::unique_ptr<FileSource> file = FileSource::open(path);
    if (!file) {
        return {-1, fail(ImportError::CannotOpen, "cannot open " + path)};
    }
    return importPicture(document, *format, *file);
}

} // namespace zipict
