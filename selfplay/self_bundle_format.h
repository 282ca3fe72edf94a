#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The layout of a self-playing program:
//
//   +----------------------+  offset 0
//   | runner executable    |  entry 0 (kind 0)
//   +----------------------+
//   | bundled file 1       |  entries follow each other without gaps
//   | ...                  |
//   +----------------------+  directoryOffset
//   | directory            |  one record per entry, in order
//   +----------------------+  fileSize - kFooterSize
//   | footer (32 bytes)    |
//   +----------------------+
//
// Directory record: u8 kind, u8 flag, u16 name length, name (no folder), u64 offset,
// u64 size, u32 CRC-32 of the entry's bytes. Footer: "ZSELFRUN", u32 version (1),
// u32 entry count, u64 directoryOffset, u32 directory size, u32 CRC-32 of the
// directory. All numbers little-endian.
namespace selfplay {

constexpr char kMagic[8] = {'Z', 'S', 'E', 'L', 'F', 'R', 'U', 'N'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kFooterSize = 32;
// Sane bounds a reader holds a directory to before reading it.
constexpr std::uint32_t kMaxEntries = 64;
constexpr std::uint32_t kMaxDirectorySize = 64 * 1024;
constexpr std::size_t kMaxNameLength = 255;

// Entry kinds, as the editor's bundle list passes them to SelfAddFile.
enum class EntryKind : std::uint8_t { Runner = 0, Player = 1, Animation = 2, Support = 3 };
// Flag bit 0: the file is a program or library (unpacked executable).
constexpr std::uint8_t kFlagExecutable = 1;

struct Entry {
    EntryKind kind = EntryKind::Support;
    std::uint8_t flag = 0;
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

struct Footer {
    std::uint32_t entryCount = 0;
    std::uint64_t directoryOffset = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryCrc = 0;
};

// A name a bundled file may have: 1-255 bytes, no '/', no NUL, not "." or "..".
bool isSafeName(std::string_view name);

std::vector<std::uint8_t> encodeDirectory(std::span<const Entry> entries);
std::vector<std::uint8_t> encodeFooter(const Footer& footer);

// Reads the footer at the end of a program of `fileSize` bytes. Fails (nullopt) unless
// the magic and version match and the directory lies between the entries and the
// footer within the bounds above. `detail` says why.
std::optional<Footer> decodeFooter(std::span<const std::uint8_t> footerBytes,
                                   std::uint64_t fileSize, std::string& detail);

// Reads the directory: exactly `footer.entryCount` records filling it, with safe
// unique names, entries that follow each other from offset 0 up to the directory,
// the runner first and exactly one player and one animation. CRCs of the entries'
// bytes are not checked here.
std::optional<std::vector<Entry>> decodeDirectory(std::span<const std::uint8_t> directory,
                                                  const Footer& footer, std::string& detail);

std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

} // namespace selfplay
