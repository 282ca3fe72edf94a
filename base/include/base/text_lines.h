#pragma once

// Splitting small text files (settings, address lists, registry exports) into lines
// and "key = value" pairs. The views point into the text given.

#include <optional>
#include <string_view>
#include <vector>

namespace base {

// The lines of `text`, ended by LF; a CR before the LF belongs to the line ending and
// is dropped. A last line without LF counts; a final LF adds no empty line, so "" has
// no lines and "a\n\nb" has three ("a", "", "b").
std::vector<std::string_view> splitLines(std::string_view text);

// `text` without leading and trailing spaces and tabs.
std::string_view trimBlanks(std::string_view text);

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// "key = value" split at the first '=', both sides trimmed of blanks (the value may
// hold further '='). nullopt for a line without '='.
std::optional<KeyValue> splitKeyValue(std::string_view line);

// The pairs of a settings text's lines, in order: blank lines and comments (a first
// non-blank character '#' or ';') are skipped. nullopt when any other line has no '='.
std::optional<std::vector<KeyValue>> keyValueLines(const std::vector<std::string_view>& lines);

} // namespace base
