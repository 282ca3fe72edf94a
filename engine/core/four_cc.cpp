#include "four_cc.h"

#include <algorithm>
#include <array>

namespace engine {

std::string fourCCText(std::uint32_t code) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(code >> (8 * i));
        if (byte >= 0x20 && byte < 0x7F) {
            text[i] = static_cast<char>(byte);
        }
    }
    return text;
}

bool isKnownObjectType(std::uint32_t tag) {
    using enum ObjectTypeTag;
    constexpr std::array known{BITM, SPRT, TEXT, SHAP, POLY, WAVE, MIDI, MOVY, PALT, GRUP};
    return std::ranges::find(known, ObjectTypeTag{tag}) != known.end();
}

bool isKnownActionKind(std::uint32_t tag) {
    using enum ActionKindTag;
    constexpr std::array known{POSN, PATH, ROTR, SCAL, BSTR, LAYR, COLR, TRAN, BROP, GRAD,
                               PALA, VOLS, WAIT, LOOP, LINK, TMPO, TEST, TRNS, PAMB, LINE};
    return std::ranges::find(known, ActionKindTag{tag}) != known.end();
}

} // namespace engine
