#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One row of the timeline: while start <= frame < start + length every listed
// action is applied to every listed object.
struct EngineScript {
    std::optional<std::string> label;
    std::uint8_t labelByte = 0;
    std::int32_t enabledThisTick = 0;         // run-time only
    std::uint16_t start = 0;                  // frame
    std::uint16_t length = 30;                // frames
    std::vector<std::uint16_t> objectIndices; // into the document's objects
    std::vector<std::uint16_t> actionIndices; // into the document's actions

    // True when `frame` lies in start ... start + length - 1 (computed in 32 bits,
    // so a range reaching past frame 65535 does not wrap).
    bool isActiveAt(std::uint32_t frame) const {
        return frame >= start && frame < std::uint32_t(start) + length;
    }
};

inline std::unique_ptr<EngineScript> createScript() {
    return std::make_unique<EngineScript>();
}

} // namespace engine
