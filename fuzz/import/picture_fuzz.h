#pragma once

// What the picture fuzz targets share. A few header bytes can describe a picture of
// the full import limit, which decodes correctly but slowly; and a whole import spends
// nearly all its time in the palette conversion (a fresh quantizer, whose colour cells
// are filled anew for every picture), which quantizer_fuzz covers on its own. So:
//   1. every input is read by the format's decoder alone, for pictures of at most
//      kDecodePixels (256 x 256): each row it delivers is read, none is converted;
//   2. one input in kImportEvery, picked by a hash of its bytes (so an input always
//      takes the same path), and only for pictures of at most kImportPixels (64 x 64),
//      is also imported whole, decoder and conversion, so that path still runs.
// Bigger pictures stop after their header. This keeps a run to a fraction of a
// millisecond, so that a short fuzzing session tries thousands of inputs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "picture_decoder.h"
#include "picture_import.h"

namespace picture_fuzz {

constexpr std::uint64_t kDecodePixels = 256 * 256;
constexpr std::uint64_t kImportPixels = 64 * 64;
constexpr std::uint32_t kImportEvery = 16;

// FNV-1a over the input.
inline std::uint32_t inputHash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

inline volatile std::uint64_t g_sum = 0;

// Reads every byte of every row a decoder delivers (the sanitizers check that they
// are there). Rows may be narrower than the picture (a PCX window that starts right of
// column 0) or, in principle, out of its range: the import's own sink skips or clips
// those, so they are no fault here either.
class ReadingSink final : public zipict::RowSink {
public:
    explicit ReadingSink(const zipict::PictureInfo& info) : m_info(info) {}
    bool takeRow(std::uint32_t, const std::uint8_t* data, std::uint32_t pixelCount) override {
        const std::size_t bytes = std::size_t(pixelCount) * (m_info.trueColour() ? 3 : 1);
        for (std::size_t i = 0; i < bytes; ++i) {
            m_sum += data[i];
        }
        return true;
    }
    std::uint64_t sum() const { return m_sum; }

private:
    const zipict::PictureInfo& m_info;
    std::uint64_t m_sum = 0;
};

inline std::unique_ptr<zipict::PictureDecoder> makeDecoder(zipict::PictureFormat format,
                                                           zipict::BufferedReader& reader) {
    switch (format) {
    case zipict::PictureFormat::Bmp: return zipict::makeBmpDecoder(reader);
    case zipict::PictureFormat::Pcx: return zipict::makePcxDecoder(reader);
    case zipict::PictureFormat::Tiff: return zipict::makeTiffDecoder(reader);
    case zipict::PictureFormat::Jpeg: return zipict::makeJpegDecoder(reader);
    // Today's formats have fuzz targets of their own (png_fuzz, gif_fuzz, ...).
    case zipict::PictureFormat::Png:
    case zipict::PictureFormat::Gif:
    case zipict::PictureFormat::WebP:
    case zipict::PictureFormat::Heif: return nullptr;
    }
    return nullptr;
}

inline int fuzzPicture(zipict::PictureFormat format, const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::BufferedReader reader(source);
    std::unique_ptr<zipict::PictureDecoder> decoder = makeDecoder(format, reader);
    zipict::PictureInfo info;
    if (!decoder || !decoder->readHeader(info).ok()) {
        return 0;
    }
    if (info.width == 0 || info.height == 0) {
        std::abort(); // the header reader must refuse a picture without pixels
    }
    const std::uint64_t pixels = std::uint64_t(info.width) * info.height;
    if (pixels > kDecodePixels) {
        return 0;
    }
    ReadingSink sink(info);
    (void)decoder->decodeRows(info, sink);

    if (pixels <= kImportPixels && inputHash(data, size) % kImportEvery == 0) {
        zipict::MemorySource again({data, size});
        zipict::DecodedPicture picture;
        const zipict::ImportStatus status =
            zipict::decodePicture(format, again, nullptr, picture, kImportPixels);
        if (status.ok() && picture.pixels.size() != picture.stride * picture.height) {
            std::abort();
        }
    }
    g_sum = sink.sum(); // keeps the reads of every row
    return 0;
}

} // namespace picture_fuzz
