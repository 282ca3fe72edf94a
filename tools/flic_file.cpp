#include "flic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace tool {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint16_t kFliMagic = 0xAF11;
constexpr std::uint16_t kFlcMagic = 0xAF12;
constexpr std::size_t kMaxFileSize = std::size_t(1) << 30;

std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

void pngChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    putBE32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

} // namespace

std::optional<FlicFile> readFlicFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxFileSize) {
            error = path + " is too large";
            return std::nullopt;
        }
    }
    if (bytes.size() < kHeaderSize) {
        error = path + " is not a FLIC file (too short)";
        return std::nullopt;
    }
    const std::uint16_t magic = le16(&bytes[4]);
    if (magic != kFliMagic && magic != kFlcMagic) {
        error = path + " is not a FLIC file (no FLI or FLC signature)";
        return std::nullopt;
    }
    FlicFile file;
    file.frameCount = le16(&bytes[6]);
    file.width = le16(&bytes[8]);
    file.height = le16(&bytes[10]);
    std::size_t first = kHeaderSize;
    if (magic == kFlcMagic) {
        const std::uint32_t offset = le32(&bytes[80]); // where frame 1 begins, when set
        if (offset >= kHeaderSize && offset < bytes.size()) {
            first = offset;
        }
    }
    file.chunks.assign(bytes.begin() + std::ptrdiff_t(first), bytes.end());
    return file;
}

bool writeIndexedPng(const std::string& path, const std::uint8_t* pixels, std::size_t width,
                     std::size_t height, std::size_t stride, const std::uint8_t* palette4,
                     std::string& error) {
    std::vector<std::uint8_t> raw;
    raw.reserve((width + 1) * height);
    for (std::size_t line = 0; line < height; ++line) {
        raw.push_back(0); // no filter
        const std::uint8_t* row = pixels + (height - 1 - line) * stride;
        raw.insert(raw.end(), row, row + width);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        error = "out of memory";
        return false;
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBE32(header, std::uint32_t(width));
    putBE32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits, indexed colour
    pngChunk(png, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
        palette.insert(palette.end(), {palette4[4 * i], palette4[4 * i + 1], palette4[4 * i + 2]});
    }
    pngChunk(png, "PLTE", palette);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace tool
