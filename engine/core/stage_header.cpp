#include "stage_header.h"

#include "byte_order.h"

namespace engine {

std::array<std::uint8_t, StageHeader::kSize> StageHeader::toBytes() const {
    std::array<std::uint8_t, kSize> out{};
    storeLE16(&out[0], version);
    storeLE16(&out[2], flags);
    storeLE16(&out[4], std::uint16_t(width));
    storeLE16(&out[6], std::uint16_t(height));
    storeLE16(&out[8], frameDuration);
    storeLE32(&out[10], reserved1);
    storeLE32(&out[14], reserved2);
    return out;
}

StageHeader StageHeader::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
    StageHeader h;
    h.version = loadLE16(&bytes[0]);
    h.flags = loadLE16(&bytes[2]);
    h.width = std::int16_t(loadLE16(&bytes[4]));
    h.height = std::int16_t(loadLE16(&bytes[6]));
    h.frameDuration = loadLE16(&bytes[8]);
    h.reserved1 = loadLE32(&bytes[10]);
    h.reserved2 = loadLE32(&bytes[14]);
    return h;
}

} // namespace engine
