// Feeds arbitrary bytes to the PNG reader (libpng and our glue) and the row-by-row
// palette conversion.

#include <cstddef>
#include <cstdint>

#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::DecodedPicture picture;
    // At most 1 Mi pixels: a few bytes of PNG can describe a picture of the full
    // import limit, which decodes correctly but too slowly under the sanitizers.
    (void)zipict::decodePicture(zipict::PictureFormat::Png, source, nullptr, picture,
                                std::uint64_t(1) << 20);
    return 0;
}
