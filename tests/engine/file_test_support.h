#pragma once

// Helpers shared by the animation file, FLIC and mask tests: building chunks by hand
// and recording the engine's messages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../support/engine_messages.h"
#include "../support/engine_printers.h"
#include "core/byte_order.h"
#include "host/message_host.h"

namespace engine::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put8(Bytes& out, std::uint8_t v) {
    out.push_back(v);
}
inline void put16(Bytes& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void putText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
inline void putTag(Bytes& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}
inline void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// A chunk: tag, length = 8 + body (or `length` when given), body.
inline Bytes chunk(std::string_view tag, const Bytes& body, std::uint32_t length = 0) {
    Bytes out;
    putTag(out, tag);
    put32(out, length ? length : std::uint32_t(8 + body.size()));
    append(out, body);
    return out;
}

inline Bytes plainHeader(std::string_view headerText = "") {
    Bytes body;
    putText(body, headerText);
    return chunk(std::string_view("EFX\x1A", 4), body);
}

// Records every message instead of showing it; installed for the test's lifetime.
using MessageRecorder = test_support::EngineMessageRecorder;

} // namespace engine::testing
