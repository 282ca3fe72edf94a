// Feeds arbitrary bytes to the TIFF reader and the row-by-row palette conversion.

#include <cstddef>
#include <cstdint>

#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::DecodedPicture picture;
    (void)zipict::decodePicture(zipict::PictureFormat::Tiff, source, nullptr, picture);
    return 0;
}
