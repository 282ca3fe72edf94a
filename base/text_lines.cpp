/*
 * Splits text into line views, trims spaces and tabs, and splits lines at '='. keyValueLines ties
 * these together for settings texts, and every view it returns points into the caller's text.
 */
#include "base/text_lines.h"

namespace base {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // start lands exactly on text.size() after a final LF, which ends the loop without an empty
    // line; "a\r\n\r\n" gives "a" and "".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // One CR is dropped even on a last line with no LF: "a\r" gives "a".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string_view trimBlanks(std::string_view text) {
    // Only spaces and tabs are blanks; a CR or other whitespace stays.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<KeyValue> splitKeyValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // "=x" is accepted with an empty key.
    return KeyValue{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))};
}

std::optional<std::vector<KeyValue>> keyValueLines(const std::vector<std::string_view>& lines) {
    std::vector<KeyValue> pairs;
    for (const std::string_view line : lines) {
        const std::string_view text = trimBlanks(line);
        // The comment test runs after trimming, so "  # x" is skipped, but text after '#' on a key
        // line stays in the value: "a = 1 # x" gives value "1 # x".
        if (text.empty() || text.front() == '#' || text.front() == ';') {
            continue;
        }
        const auto pair = splitKeyValue(text);
        if (!pair) {
            // One malformed line rejects the whole text, not just that line.
            return std::nullopt;
        }
        pairs.push_back(*pair);
    }
    return pairs;
}

} // namespace base
