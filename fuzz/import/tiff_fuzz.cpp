// Feeds arbitrary bytes to the TIFF reader, and small pictures through the whole import
// with its palette conversion (limits and why: picture_fuzz.h).

#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(zipict::PictureFormat::Tiff, data, size);
}
