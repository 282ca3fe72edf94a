// Feeds arbitrary text to the line and key=value splitters: the lines, put back
// together with their endings, must be the text again, and every pair must lie
// within its line.

#include <base/text_lines.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    for (const std::string_view line : base::splitLines(text)) {
        // Each line is a view at the position the previous one ended, followed by
        // "\n", "\r\n", "\r" at the very end, or nothing at the very end.
        if (line.data() != text.data() + position) {
            std::abort();
        }
        position += line.size();
        if (text.substr(position, 2) == "\r\n") {
            position += 2;
        } else if (text.substr(position, 1) == "\n" || text.substr(position) == "\r") {
            position += 1;
        } else if (position != text.size()) {
            std::abort();
        }
        if (const auto pair = base::splitKeyValue(line)) {
            const auto inside = [&](std::string_view part) {
                return part.data() >= line.data() &&
                       part.data() + part.size() <= line.data() + line.size();
            };
            if (!inside(pair->key) || !inside(pair->value)) {
                std::abort();
            }
        }
    }
    if (position != text.size()) {
        std::abort();
    }
    return 0;
}
