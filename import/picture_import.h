#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/picture_limits.h"
#include "buffered_reader.h"
#include "import_status.h"

namespace engine {
struct EngineDocument;
}

namespace zipict {

enum class PictureFormat { Bmp, Pcx, Tiff, Jpeg, Png, Gif, WebP, Heif };

// The format named by the path's ending: the text from its last "." compared,
// ignoring case, with ".bmp", ".pcx", ".tif" and ".jpg", then with today's ".png",
// ".gif", ".webp", ".heic" and ".heif". Nothing for any other ending (".jpeg" and
// ".tiff" included) or a name without a dot.
std::optional<PictureFormat> pictureFormatForPath(std::string_view path);

// An imported picture: 8 bits per pixel, indices into the document palette, rows
// bottom-up (the first stored row is the bottom row), each row `stride` bytes (the
// width rounded up to 4). Rows no decoder delivered are index 0.
struct DecodedPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;
    // Some pixel was transparent in the file: those pixels are index 255 and no other
    // pixel is, so the picture is shown with key colour 255 (a "Transparency" action).
    bool transparent = false;
};

// The index transparent pixels take (and the key colour that hides them). Opaque
// pixels of a picture that can be transparent never take it: the quantizer's white
// becomes the nearest other entry.
constexpr std::uint8_t kTransparentIndex = 255;

// An animation (GIF, WebP) converted frame by frame: each frame is a whole canvas in
// the layout of DecodedPicture, dithered on its own (so equal areas of consecutive
// frames stay equal), shown for delaysMs[i] milliseconds.
struct DecodedAnimation {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<DecodedPicture> frames;
    std::vector<std::uint32_t> delaysMs;
    bool transparent = false;
    // Frames beyond the import limits were left out (the animation was shortened).
    bool shortened = false;
};

// A delay the file leaves at 0 or 10 ms and below is shown for 100 ms, as viewers do.
constexpr std::uint32_t kShortDelayMs = 10;
constexpr std::uint32_t kDefaultDelayMs = 100;

// Reads every frame of a GIF or WebP file (`format` one of those two) and dithers it
// into the palette of `document` (palette 0 when null). `maxPixels` bounds the pixels
// of all frames together and every canvas (at most the import limits).
ImportStatus decodeAnimation(PictureFormat format, ByteSource& source,
                             const engine::EngineDocument* document, DecodedAnimation& out,
                             std::uint64_t maxPixels = std::uint64_t(64) << 20);

// How many engine frames (ticks of frameDuration thirtieths of a second) each delay
// covers, rounding the running total so that the animation keeps its overall pace:
// frame i ends at tick round(sum of delays up to i / tick). A frame shorter than
// half a tick may get 0 (it is skipped); the first frame always gets at least 1.
std::vector<std::uint32_t> ticksForDelays(std::span<const std::uint32_t> delaysMs,
                                          std::uint16_t frameDuration);

// Decodes a picture and converts it, row by row as the rows are decoded, to the
// palette of `document` (built-in palette 0 when it is null) with error diffusion.
// `maxPixels` may lower the import limit on width x height (never raise it): the
// fuzz targets use a small one, because a few hundred bytes of JPEG or TIFF can
// legitimately describe a picture of the full 64 Mi pixels, which takes seconds to
// convert under the sanitizers.
ImportStatus decodePicture(PictureFormat format, ByteSource& source,
                           const engine::EngineDocument* document, DecodedPicture& out,
                           std::uint64_t maxPixels = base::kMaxPicturePixels);

// A finished import: the new object's index, or -1 with the reason.
struct ImportOutcome {
    ImportOutcome() = default;
    ImportOutcome(int newIndex, ImportStatus result) : index(newIndex), status(std::move(result)) {}

    int index = -1;
    ImportStatus status;
    // Said to the user on success: what the import had to change (a sound shortened).
    std::string notice;
    // The key colour the new item must be shown with (-1: none): 255 when the
    // picture or animation has transparent pixels.
    int keyColour = -1;
};

// Decodes the picture at `path` and adds it to the document as a picture object, or,
// for a GIF or WebP of several frames, as a sprite (an animated character) whose
// frames follow the file's timing at the stage's frame duration.
// On failure nothing is added.
ImportOutcome importPicture(engine::EngineDocument& document, const std::string& path);
// The same over a source already open (the format is given, not taken from a name).
ImportOutcome importPicture(engine::EngineDocument& document, PictureFormat format,
                            ByteSource& source);

} // namespace zipict
