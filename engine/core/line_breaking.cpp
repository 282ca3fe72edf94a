// Line breaking: where a text's lines end, by its line breaks or, with word wrap, by
// the width of its box.

#include <string>

#include "text_renderer.h"

namespace engine::text {

std::vector<std::string> breakTextLines(std::string_view text, bool wordWrap,
                                        std::int32_t wrapWidth, const Font& font) {
    std::vector<std::string> lines;
    const std::size_t n = text.size();
    std::size_t pos = 0;
    bool first = true;
    while (pos < n) {
        if (!first) {
            while (pos < n && text[pos] == ' ') {
                ++pos;
            }
            if (pos >= n) {
                break;
            }
        }
        first = false;
        std::string line;
        if (!wordWrap) {
            // The line ends at the first "\r\r\n" of the rest of the text; only when
            // the rest holds none, at its first "\r\n". A "\r\n" before a later
            // "\r\r\n" therefore stays inside the line (control characters draw
            // nothing and take no width).
            std::size_t end = text.find("\r\r\n", pos);
            std::size_t skip = 3;
            if (end == std::string_view::npos) {
                end = text.find("\r\n", pos);
                skip = 2;
            }
            if (end == std::string_view::npos) {
                line.assign(text.substr(pos));
                pos = n;
            } else {
                line.assign(text.substr(pos, end - pos));
                pos = end + skip;
            }
            lines.push_back(std::move(line));
            continue;
        }
        enum class Kind { End, Space, HardBreak, SoftBreak, LoneCr, LoneLf };
        std::size_t candidateLength = std::string::npos; // line length at the last candidate
        std::size_t candidateNext = 0;                   // where the next line would start
        std::size_t i = pos;
        for (;;) {
            Kind kind;
            std::size_t length = 1;
            if (i >= n) {
                kind = Kind::End;
                length = 0;
            } else if (text[i] == ' ') {
                kind = Kind::Space;
            } else if (text[i] == '\r') {
                if (i + 1 < n && text[i + 1] == '\n') {
                    kind = Kind::HardBreak;
                    length = 2;
                } else if (i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n') {
                    kind = Kind::SoftBreak;
                    length = 3;
                } else {
                    kind = Kind::LoneCr;
                }
            } else if (text[i] == '\n') {
                kind = Kind::LoneLf;
            } else {
                line.push_back(text[i]);
                ++i;
                continue;
            }
            if (candidateLength != std::string::npos && font.measure(line) > wrapWidth) {
                line.resize(candidateLength);
                pos = candidateNext;
                break;
            }
            if (kind == Kind::End) {
                pos = n;
                break;
            }
            if (kind == Kind::HardBreak) {
                pos = i + length;
                break;
            }
            candidateLength = line.size();
            candidateNext = i + length;
            if (kind != Kind::LoneLf) {
                line.push_back(' ');
            }
            i += length;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace engine::text
