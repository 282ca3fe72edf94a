#pragma once

// Standalone FLIC files (.fli, .flc) for zinga-tool: the 128-byte file header and the
// chunk stream after it, which is what a sprite object carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool {

struct FlicFile {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t frameCount = 0;     // frames, not counting the ring frame
    std::vector<std::uint8_t> chunks; // everything after the file header
};

// Reads and checks a FLIC file; on failure returns nothing and sets `error`.
std::optional<FlicFile> readFlicFile(const std::string& path, std::string& error);

// Writes an 8-bit image (rows bottom first, `stride` bytes apart) with a 256-entry
// palette (red, green, blue per entry, 4 bytes each) as an indexed-colour PNG.
bool writeIndexedPng(const std::string& path, const std::uint8_t* pixels, std::size_t width,
                     std::size_t height, std::size_t stride, const std::uint8_t* palette4,
                     std::string& error);

} // namespace tool
