#pragma once

// The in-memory form of a REGEDIT4 file and its parser and writer. Qt-free, so
// that the parser can be fuzzed on its own.
//
// Accepted input: a first line "REGEDIT4" (or "Windows Registry Editor Version
// 5.00" in 8-bit form), key lines "[path]" and "[-path]" (deletes the key and its
// subkeys), value lines "name"=... or @=... with the forms "text" (escapes \\ and
// \"), dword:XXXXXXXX, hex:bb,bb,... and hex(N):bb,... (continued over lines ending
// in "\"), and - (deletes the value). Blank lines and lines starting with ";" are
// skipped. Anything else is an error with its line number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegistryValue {
    enum class Kind { String, Dword, Binary };

    std::string name; // "" is the default value (@)
    Kind kind = Kind::String;
    std::string text;                // String
    std::uint32_t dword = 0;         // Dword
    std::vector<std::uint8_t> bytes; // Binary
    std::uint32_t hexType = 3;       // Binary: N of hex(N) (3 for plain hex:)

    // What a registry query copies into the caller's buffer.
    std::vector<std::uint8_t> rawBytes() const;
};

struct RegistryKey {
    std::string path;
    std::vector<RegistryValue> values;
};

class RegistryFile {
public:
    // Upper bounds that keep a hostile file from exhausting memory.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    struct ParseError {
        std::size_t line = 0; // 1-based; 0 for the whole file
        std::string message;
    };

    static std::optional<RegistryFile> parse(std::span<const std::uint8_t> bytes,
                                             ParseError* error = nullptr);
    // REGEDIT4 text with CR LF line ends, as the system's own export writes it.
    std::string serialize() const;

    const std::vector<RegistryKey>& keys() const { return m_keys; }

    const RegistryKey* findKey(std::string_view path) const;
    const RegistryValue* findValue(std::string_view path, std::string_view name) const;

    void setValue(std::string_view path, RegistryValue value); // creates the key
    bool deleteValue(std::string_view path, std::string_view name);
    void deleteKey(std::string_view path); // with its subkeys
    RegistryKey& ensureKey(std::string_view path);

private:
    std::vector<RegistryKey> m_keys;
};

// Case-insensitive (ASCII) comparison of key paths and value names.
bool registryNameEquals(std::string_view a, std::string_view b);

} // namespace platform
