#include "self_bundle_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace selfplay {
namespace {

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(std::uint8_t(value >> (8 * i)));
    }
}

std::uint64_t get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= std::uint64_t(in[at + std::size_t(i)]) << (8 * i);
    }
    return value;
}

} // namespace

bool isSafeName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // zlib takes 32-bit lengths; feed large ranges in pieces.
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
        crc = std::uint32_t(::crc32(crc, bytes.data(), uInt(piece)));
        bytes = bytes.subspan(piece);
    }
    return crc;
}

std::vector<std::uint8_t> encodeDirectory(std::span<const Entry> entries) {
    std::vector<std::uint8_t> out;
    for (const Entry& entry : entries) {
        put(out, std::uint8_t(entry.kind), 1);
        put(out, entry.flag, 1);
        put(out, entry.name.size(), 2);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        put(out, entry.offset, 8);
        put(out, entry.size, 8);
        put(out, entry.crc, 4);
    }
    return out;
}

std::vector<std::uint8_t> encodeFooter(const Footer& footer) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    put(out, kVersion, 4);
    put(out, footer.entryCount, 4);
    put(out, footer.directoryOffset, 8);
    put(out, footer.directorySize, 4);
    put(out, footer.directoryCrc, 4);
    return out;
}

std::optional<Footer> decodeFooter(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                   std::string& detail) {
    if (bytes.size() != kFooterSize || fileSize < kFooterSize ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        detail = "no bundle trailer";
        return std::nullopt;
    }
    if (get(bytes, 8, 4) != kVersion) {
        detail = "unknown bundle version";
        return std::nullopt;
    }
    Footer footer;
    footer.entryCount = std::uint32_t(get(bytes, 12, 4));
    footer.directoryOffset = get(bytes, 16, 8);
    footer.directorySize = std::uint32_t(get(bytes, 24, 4));
    footer.directoryCrc = std::uint32_t(get(bytes, 28, 4));
    // The directory must end exactly where the footer begins (checked without overflow).
    const std::uint64_t directoryEnd = fileSize - kFooterSize;
    if (footer.entryCount == 0 || footer.entryCount > kMaxEntries ||
        footer.directorySize > kMaxDirectorySize || footer.directoryOffset > directoryEnd ||
        directoryEnd - footer.directoryOffset != footer.directorySize) {
        detail = "bundle directory out of bounds";
        return std::nullopt;
    }
    return footer;
}

std::optional<std::vector<Entry>> decodeDirectory(std::span<const std::uint8_t> directory,
                                                  const Footer& footer, std::string& detail) {
    if (directory.size() != footer.directorySize ||
        crc32Update(0, directory) != footer.directoryCrc) {
        detail = "bundle directory damaged";
        return std::nullopt;
    }
    std::vector<Entry> entries;
    std::set<std::string> names;
    std::size_t at = 0;
    std::uint64_t expectedOffset = 0;
    int players = 0;
    int animations = 0;
    constexpr std::size_t kFixedSize = 1 + 1 + 2 + 8 + 8 + 4;
    for (std::uint32_t i = 0; i < footer.entryCount; ++i) {
        if (directory.size() - at < kFixedSize) {
            detail = "bundle directory truncated";
            return std::nullopt;
        }
        Entry entry;
        const std::uint8_t kind = directory[at];
        entry.flag = directory[at + 1];
        const std::size_t nameLength = std::size_t(get(directory, at + 2, 2));
        at += 4;
        if (kind > 3 || directory.size() - at < nameLength + kFixedSize - 4) {
            detail = "bundle directory damaged";
            return std::nullopt;
        }
        entry.kind = EntryKind(kind);
        entry.name.assign(reinterpret_cast<const char*>(directory.data() + at), nameLength);
        at += nameLength;
        entry.offset = get(directory, at, 8);
        entry.size = get(directory, at + 8, 8);
        entry.crc = std::uint32_t(get(directory, at + 16, 4));
        at += 20;
        if (!isSafeName(entry.name) || !names.insert(entry.name).second) {
            detail = "bad file name in bundle";
            return std::nullopt;
        }
        // Entries follow each other from 0 and stay below the directory.
        if (entry.offset != expectedOffset || entry.size > footer.directoryOffset - entry.offset) {
            detail = "bundle entry out of bounds";
            return std::nullopt;
        }
        expectedOffset = entry.offset + entry.size;
        if ((i == 0) != (entry.kind == EntryKind::Runner)) {
            detail = "bundle does not start with its runner";
            return std::nullopt;
        }
        players += entry.kind == EntryKind::Player;
        animations += entry.kind == EntryKind::Animation;
        entries.push_back(std::move(entry));
    }
    if (at != directory.size() || expectedOffset != footer.directoryOffset) {
        detail = "bundle directory damaged";
        return std::nullopt;
    }
    if (players != 1 || animations != 1) {
        detail = "bundle lacks its player or animation";
        return std::nullopt;
    }
    return entries;
}

} // namespace selfplay
