#pragma once

// Windows-1252 text, the engine's character set for texts and labels, to and from
// UTF-8 (the model's and the shell's text form).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace editor::model {

struct Cp1252Encoding {
    // The encoded text when every character could be held; otherwise empty.
    std::optional<std::string> text;
    // When refused: the first character Windows-1252 cannot hold (UTF-8), and its
    // byte offset in the input. Malformed UTF-8 is refused the same way with the
    // offending bytes as the character.
    std::string refusedCharacter;
    std::size_t refusedOffset = 0;

    bool ok() const { return text.has_value(); }
};

// UTF-8 to Windows-1252. Refuses (never replaces) a character outside the set.
Cp1252Encoding utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, as the
// platform's own conversion does, so every byte string converts and back again.
std::string cp1252ToUtf8(std::string_view cp1252);

} // namespace editor::model
