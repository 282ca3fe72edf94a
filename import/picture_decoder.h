#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/picture_limits.h"
#include "buffered_reader.h"
#include "core/palette.h"
#include "import_status.h"

namespace zipict {

// Limits on what a header may claim, checked before anything is allocated: the
// product's picture limits (base/picture_limits.h), each side at most 16384 pixels
// and the whole picture at most 64 Mi pixels (the 8-bit result then takes at most
// 64 MiB). Phone photographs (up to about 8000 x 6000) fit; a damaged header cannot
// make the importer reserve gigabytes.
ImportStatus checkPictureSize(std::uint64_t width, std::uint64_t height, const char* format);

// What a header reader learns about a picture.
struct PictureInfo {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // 1 << bits per pixel; above 256 the rows arrive as blue-green-red triples,
    // otherwise as palette indices.
    std::uint64_t colourCount = 0;
    // The picture's own colours (red, green, blue, 0), for 256 colours or fewer.
    engine::Palette palette{};
    // True-colour rows carry a fourth byte per pixel, the opacity (0 transparent ...
    // 255 opaque): blue, green, red, alpha. Pixels of opacity below 128 become
    // transparent; the others never take the transparent index (see picture_import.h).
    bool alpha = false;

    bool trueColour() const { return colourCount > 256; }
};

// Receives decoded rows. Row numbers count from the top of the picture; `data`
// holds `pixelCount` indices (palette mode), 3 x pixelCount bytes (blue, green,
// red) or, with PictureInfo::alpha, 4 x pixelCount bytes (blue, green, red, alpha).
// Returns false to stop the decoder.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual bool takeRow(std::uint32_t rowNumber, const std::uint8_t* data,
                         std::uint32_t pixelCount) = 0;
};

// One picture format: the header reader fills the description, the row decoder
// hands every row to the sink in the order the file stores them.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    virtual ImportStatus readHeader(PictureInfo& info) = 0;
    virtual ImportStatus decodeRows(const PictureInfo& info, RowSink& sink) = 0;
};

std::unique_ptr<PictureDecoder> makeBmpDecoder(BufferedReader& reader);
std::unique_ptr<PictureDecoder> makePcxDecoder(BufferedReader& reader);
std::unique_ptr<PictureDecoder> makeTiffDecoder(BufferedReader& reader);
std::unique_ptr<PictureDecoder> makeJpegDecoder(BufferedReader& reader);
// Still pictures of today's formats, through their libraries (libpng, libheif).
std::unique_ptr<PictureDecoder> makePngDecoder(BufferedReader& reader);
std::unique_ptr<PictureDecoder> makeHeifDecoder(BufferedReader& reader);

// Called at every progress step of a long decode (JPEG), on the importing thread,
// so that a host can keep its user interface alive. Null: no calls.
using ProgressHook = void (*)(void* context, long done, long total);
void setProgressHook(ProgressHook hook, void* context);
void reportProgress(long done, long total);

} // namespace zipict
