// Feeds arbitrary bytes to the BMP reader and the row-by-row palette conversion.

#include <cstddef>
#include <cstdint>

#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::DecodedPicture picture;
    // At most 1 Mi pixels: a tiny input may describe a picture of the full import
    // limit, which decodes correctly but too slowly under the sanitizers.
    (void)zipict::decodePicture(zipict::PictureFormat::Bmp, source, nullptr, picture,
                                std::uint64_t(1) << 20);
    return 0;
}
