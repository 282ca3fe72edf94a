#pragma once

#include <cstdint>
#include <optional>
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

enum class PictureFormat { Bmp, Pcx, Tiff, Jpeg };

// The format named by the path's ending: the text from its last "." compared,
// ignoring case, with ".bmp", ".pcx", ".tif" and ".jpg". Nothing for any other
// ending (".jpeg" and ".tiff" included) or a name without a dot.
std::optional<PictureFormat> pictureFormatForPath(std::string_view path);

// An imported picture: 8 bits per pixel, indices into the document palette, rows
// bottom-up (the first stored row is the bottom row), each row `stride` bytes (the
// width rounded up to 4). Rows no decoder delivered are index 0.
struct DecodedPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;
};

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
    int index = -1;
    ImportStatus status;
};

// Decodes the picture at `path` and adds it to the document as a picture object.
// On failure nothing is added.
ImportOutcome importPicture(engine::EngineDocument& document, const std::string& path);
// The same over a source already open (the format is given, not taken from a name).
ImportOutcome importPicture(engine::EngineDocument& document, PictureFormat format,
                            ByteSource& source);

} // namespace zipict
