/*
 * Maps item kinds to the type words that end their group-object labels, maps those words back to
 * kinds, and splits a label at its last underscore. Both mapping directions scan the same ten-pair
 * table, so a pair added there is found both ways.
 */
#include "object_entry.h"

#include <array>
#include <utility>

namespace editor::model {

namespace {

constexpr std::array<std::pair<ObjectKind, std::string_view>, 10> kTypeWords{{
    {ObjectKind::Character, "CHARACTER"},
    {ObjectKind::Background, "BACKGROUND"},
    {ObjectKind::Effect, "EFFECT"},
    {ObjectKind::Music, "MUSIC"},
    {ObjectKind::Border, "BORDER"},
    {ObjectKind::TextObject, "TEXTOBJECT"},
    {ObjectKind::ParaObject, "PARAOBJECT"},
    {ObjectKind::Shape, "SHAPE"},
    {ObjectKind::PolygonObject, "POLYGONOBJECT"},
    {ObjectKind::Sound, "SOUND"},
}};

} // namespace

std::string_view kindTypeWord(ObjectKind kind) {
    for (const auto& [k, word] : kTypeWords) {
        if (k == kind) {
            return word;
        }
    }
    // A kind the table lacks gives an empty view.
    return {};
}

std::optional<ObjectKind> kindFromLabel(std::string_view label) {
    // The last underscore is used, so "MY_DOG_CHARACTER" gives the name "MY_DOG" and the word
    // "CHARACTER". The match is exact and case-sensitive, so "character" gives nothing.
    const auto underscore = label.rfind('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view word = label.substr(underscore + 1);
    for (const auto& [kind, typeWord] : kTypeWords) {
        if (typeWord == word) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view labelName(std::string_view label) {
    const auto underscore = label.rfind('_');
    return underscore == std::string_view::npos ? label : label.substr(0, underscore);
}

} // namespace editor::model
