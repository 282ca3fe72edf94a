#include "registry_file.h"

#include <algorithm>
#include <cstdio>

#include "base/text_lines.h"

namespace platform {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           registryNameEquals(text.substr(0, prefix.size()), prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key path as written: no empty segments, no leading or trailing separator.
bool validKeyPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\')
        return false;
    return path.find("\\\\") == std::string_view::npos;
}

// A quoted text starting at text[0] == '"'. Returns the unescaped text and the
// number of characters consumed, or nullopt when the closing quote is missing.
std::optional<std::pair<std::string, std::size_t>> parseQuoted(std::string_view text) {
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            out.push_back(text[++i]);
        } else if (c == '"') {
            return std::make_pair(std::move(out), i + 1);
        } else {
            out.push_back(c);
        }
    }
    return std::nullopt;
}

bool parseHexBytes(std::string_view text, std::vector<std::uint8_t>& out) {
    text = trimLeft(trimRight(text));
    if (text.empty())
        return true;
    std::size_t pos = 0;
    while (true) {
        std::string_view rest = trimLeft(text.substr(pos));
        if (rest.size() < 2)
            return false;
        int high = hexDigit(rest[0]);
        int low = hexDigit(rest[1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        rest = trimLeft(rest.substr(2));
        if (rest.empty())
            return true;
        if (rest.front() != ',')
            return false;
        pos = text.size() - rest.size() + 1;
    }
}

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace

bool registryNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> RegistryValue::rawBytes() const {
    switch (kind) {
    case Kind::String: {
        std::vector<std::uint8_t> out(text.begin(), text.end());
        out.push_back(0);
        return out;
    }
    case Kind::Dword:
        return {static_cast<std::uint8_t>(dword), static_cast<std::uint8_t>(dword >> 8),
                static_cast<std::uint8_t>(dword >> 16), static_cast<std::uint8_t>(dword >> 24)};
    case Kind::Binary: return bytes;
    }
    return {};
}

std::optional<RegistryFile> RegistryFile::parse(std::span<const std::uint8_t> bytes,
                                                ParseError* error) {
    auto fail = [&](std::size_t line, std::string message) -> std::optional<RegistryFile> {
        if (error)
            *error = ParseError{line, std::move(message)};
        return std::nullopt;
    };
    if (bytes.size() > kMaxFileSize)
        return fail(0, "file too large");

    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (all.substr(0, 3) == "\xEF\xBB\xBF")
        all.remove_prefix(3); // UTF-8 byte order mark

    const std::vector<std::string_view> lines = base::splitLines(all);

    std::size_t index = 0;
    while (index < lines.size() && trimRight(lines[index]).empty())
        ++index;
    if (index == lines.size())
        return fail(0, "empty file: no REGEDIT4 header");
    std::string_view header = trimLeft(trimRight(lines[index]));
    if (header != "REGEDIT4" && header != "Windows Registry Editor Version 5.00") {
        return fail(index + 1, "missing REGEDIT4 header");
    }
    ++index;

    RegistryFile file;
    RegistryKey* current = nullptr;
    bool currentDeleted = false; // values under a [-key] are skipped
    for (; index < lines.size(); ++index) {
        const std::size_t lineNumber = index + 1;
        std::string_view line = trimLeft(trimRight(lines[index]));
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            if (line.back() != ']')
                return fail(lineNumber, "key line without closing ]");
            std::string_view path = line.substr(1, line.size() - 2);
            bool remove = !path.empty() && path.front() == '-';
            if (remove)
                path.remove_prefix(1);
            if (!validKeyPath(path))
                return fail(lineNumber, "bad key path");
            if (remove) {
                file.deleteKey(path);
                current = nullptr;
                currentDeleted = true;
            } else {
                current = &file.ensureKey(path);
                currentDeleted = false;
            }
            continue;
        }

        // A value line: "name"=data or @=data.
        std::string name;
        std::size_t consumed = 0;
        if (line.front() == '@') {
            consumed = 1;
        } else if (line.front() == '"') {
            auto quoted = parseQuoted(line);
            if (!quoted)
                return fail(lineNumber, "value name without closing quote");
            name = std::move(quoted->first);
            consumed = quoted->second;
        } else {
            return fail(lineNumber, "unrecognised line");
        }
        std::string_view rest = trimLeft(line.substr(consumed));
        if (rest.empty() || rest.front() != '=')
            return fail(lineNumber, "missing = after name");
        rest = trimLeft(rest.substr(1));
        if (!current && !currentDeleted)
            return fail(lineNumber, "value outside a key");

        RegistryValue value;
        value.name = name;
        bool deletion = false;
        if (rest == "-") {
            deletion = true;
        } else if (!rest.empty() && rest.front() == '"') {
            auto quoted = parseQuoted(rest);
            if (!quoted)
                return fail(lineNumber, "text without closing quote");
            if (!trimLeft(rest.substr(quoted->second)).empty()) {
                return fail(lineNumber, "characters after the closing quote");
            }
            value.kind = RegistryValue::Kind::String;
            value.text = std::move(quoted->first);
        } else if (startsWithNoCase(rest, "dword:")) {
            std::string_view digits = rest.substr(6);
            if (digits.empty() || digits.size() > 8)
                return fail(lineNumber, "bad dword");
            std::uint32_t number = 0;
            for (char c : digits) {
                int digit = hexDigit(c);
                if (digit < 0)
                    return fail(lineNumber, "bad dword");
                number = number * 16 + static_cast<std::uint32_t>(digit);
            }
            value.kind = RegistryValue::Kind::Dword;
            value.dword = number;
        } else if (startsWithNoCase(rest, "hex")) {
            std::string_view spec = rest.substr(3);
            value.kind = RegistryValue::Kind::Binary;
            if (!spec.empty() && spec.front() == '(') {
                std::size_t close = spec.find(')');
                if (close == std::string_view::npos || close < 2 || close > 9) {
                    return fail(lineNumber, "bad hex(type)");
                }
                std::uint32_t type = 0;
                for (char c : spec.substr(1, close - 1)) {
                    int digit = hexDigit(c);
                    if (digit < 0)
                        return fail(lineNumber, "bad hex(type)");
                    type = type * 16 + static_cast<std::uint32_t>(digit);
                }
                value.hexType = type;
                spec.remove_prefix(close + 1);
            }
            if (spec.empty() || spec.front() != ':')
                return fail(lineNumber, "bad hex value");
            // Continuation lines: a line ending in "\" goes on on the next one.
            std::string data(trimRight(spec.substr(1)));
            const std::size_t firstLine = lineNumber;
            while (!data.empty() && data.back() == '\\') {
                data.pop_back();
                if (++index >= lines.size())
                    return fail(firstLine, "hex value cut short");
                data += trimLeft(trimRight(lines[index]));
            }
            if (!parseHexBytes(data, value.bytes))
                return fail(firstLine, "bad hex byte");
        } else {
            return fail(lineNumber, "unrecognised value");
        }

        if (currentDeleted)
            continue;
        auto& values = current->values;
        auto existing = std::find_if(values.begin(), values.end(), [&](const RegistryValue& v) {
            return registryNameEquals(v.name, name);
        });
        if (deletion) {
            if (existing != values.end())
                values.erase(existing);
        } else if (existing != values.end()) {
            *existing = std::move(value);
        } else {
            values.push_back(std::move(value));
        }
    }
    return file;
}

std::string RegistryFile::serialize() const {
    std::string out = "REGEDIT4\r\n";
    for (const RegistryKey& key : m_keys) {
        out += "\r\n[" + key.path + "]\r\n";
        for (const RegistryValue& value : key.values) {
            std::string line = value.name.empty() ? "@=" : "\"" + escapeText(value.name) + "\"=";
            switch (value.kind) {
            case RegistryValue::Kind::String: line += "\"" + escapeText(value.text) + "\""; break;
            case RegistryValue::Kind::Dword: {
                char digits[16];
                std::snprintf(digits, sizeof digits, "dword:%08x", value.dword);
                line += digits;
                break;
            }
            case RegistryValue::Kind::Binary: {
                if (value.hexType == 3) {
                    line += "hex:";
                } else {
                    char prefix[24];
                    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.hexType);
                    line += prefix;
                }
                for (std::size_t i = 0; i < value.bytes.size(); ++i) {
                    char byte[4];
                    std::snprintf(byte, sizeof byte, "%02x", value.bytes[i]);
                    line += byte;
                    if (i + 1 < value.bytes.size()) {
                        line += ',';
                        if (line.size() > 76) { // wrap as the system's export does
                            out += line + "\\\r\n";
                            line = "  ";
                        }
                    }
                }
                break;
            }
            }
            out += line + "\r\n";
        }
    }
    out += "\r\n";
    return out;
}

const RegistryKey* RegistryFile::findKey(std::string_view path) const {
    for (const RegistryKey& key : m_keys) {
        if (registryNameEquals(key.path, path))
            return &key;
    }
    return nullptr;
}

const RegistryValue* RegistryFile::findValue(std::string_view path, std::string_view name) const {
    const RegistryKey* key = findKey(path);
    if (!key)
        return nullptr;
    for (const RegistryValue& value : key->values) {
        if (registryNameEquals(value.name, name))
            return &value;
    }
    return nullptr;
}

RegistryKey& RegistryFile::ensureKey(std::string_view path) {
    for (RegistryKey& key : m_keys) {
        if (registryNameEquals(key.path, path))
            return key;
    }
    m_keys.push_back(RegistryKey{std::string(path), {}});
    return m_keys.back();
}

void RegistryFile::setValue(std::string_view path, RegistryValue value) {
    RegistryKey& key = ensureKey(path);
    for (RegistryValue& existing : key.values) {
        if (registryNameEquals(existing.name, value.name)) {
            existing = std::move(value);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

bool RegistryFile::deleteValue(std::string_view path, std::string_view name) {
    for (RegistryKey& key : m_keys) {
        if (!registryNameEquals(key.path, path))
            continue;
        auto found =
            std::find_if(key.values.begin(), key.values.end(),
                         [&](const RegistryValue& v) { return registryNameEquals(v.name, name); });
        if (found == key.values.end())
            return false;
        key.values.erase(found);
        return true;
    }
    return false;
}

void RegistryFile::deleteKey(std::string_view path) {
    std::erase_if(m_keys, [&](const RegistryKey& key) {
        return registryNameEquals(key.path, path) ||
               (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
                registryNameEquals(std::string_view(key.path).substr(0, path.size()), path));
    });
}

} // namespace platform
