// Feeds arbitrary bytes to the HEIF reader (libheif and our glue) and the row-by-row
// palette conversion.

#include <cstddef>
#include <cstdint>

#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::DecodedPicture picture;
    (void)zipict::decodePicture(zipict::PictureFormat::Heif, source, nullptr, picture,
                                std::uint64_t(1) << 20);
    return 0;
}
