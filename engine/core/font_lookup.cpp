// Font lookup: the FreeType library, the engine's fontconfig configuration, opening
// a face file, and finding the installed face for a family, weight and slant (each
// face file opened once and shared).

#include <algorithm>
#include <map>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "font_internal.h"

namespace engine::text {

std::recursive_mutex& fontLock() {
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// Created once and never released: faces held by fonts that outlive static
// destruction must still find their library.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) {
            created = nullptr;
        }
        return created;
    }();
    return instance;
}

// The engine's own fontconfig configuration (the system's files and fonts), released
// at exit so that leak checkers see fontconfig's parse data freed.
FcConfig* fontConfig() {
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        Holder() = default;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() {
            if (config) {
                FcConfigDestroy(config);
            }
        }
    };
    static Holder holder;
    return holder.config;
}

std::shared_ptr<FaceFile> openFace(const std::string& path, int index) {
    FT_Library ft = library();
    if (!ft) {
        return nullptr;
    }
    auto file = std::make_shared<FaceFile>();
    if (FT_New_Face(ft, path.c_str(), index, &file->face) != 0) {
        file->face = nullptr;
        return nullptr;
    }
    FT_Face face = file->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        return nullptr;
    }
    file->family = face->family_name ? face->family_name : "";
    file->style = face->style_name ? face->style_name : "";
    file->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    file->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    file->unitsPerEm = face->units_per_EM;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
            file->symbol = true;
        }
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && file->symbol) {
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        file->winAscent = os2->usWinAscent;
        file->winDescent = os2->usWinDescent;
        file->averageWidth = os2->xAvgCharWidth;
        file->strikeoutPosition = os2->yStrikeoutPosition;
        file->strikeoutSize = os2->yStrikeoutSize;
    } else {
        file->winAscent = std::max<std::int32_t>(face->ascender, 1);
        file->winDescent = std::max<std::int32_t>(-face->descender, 0);
    }
    if (file->averageWidth <= 0) {
        file->averageWidth = file->unitsPerEm / 2;
    }
    if (file->strikeoutSize <= 0) {
        file->strikeoutSize = std::max(face->underline_thickness, FT_Short(file->unitsPerEm / 20));
        file->strikeoutPosition = file->winAscent / 3;
    }
    file->underlinePosition = face->underline_position;
    file->underlineThickness = face->underline_thickness;
    if (file->underlineThickness <= 0) {
        file->underlineThickness = file->unitsPerEm / 20;
        file->underlinePosition = -file->unitsPerEm / 10;
    }
    return file;
}

} // namespace

// Finds the installed face fontconfig gives for a family, weight and slant; when the
// best candidate cannot be opened the next is tried, so some face is always found on
// a system that has any scalable font at all.
std::shared_ptr<FaceFile> resolveFace(const std::string& familyName, bool bold, bool italic) {
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<FaceFile>> resolved;
    static std::map<std::pair<std::string, int>, std::weak_ptr<FaceFile>> opened;
    const auto key = std::make_tuple(familyName, bold, italic);
    if (const auto it = resolved.find(key); it != resolved.end()) {
        return it->second;
    }
    std::shared_ptr<FaceFile> result;
    FcConfig* config = fontConfig();
    FcPattern* pattern = FcPatternCreate();
    if (config && pattern) {
        if (!familyName.empty()) {
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(familyName.c_str()));
        }
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        FcFontSet* candidates = FcFontSort(config, pattern, FcFalse, nullptr, &status);
        for (int i = 0; candidates && i < candidates->nfont && !result; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(candidates->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(candidates->fonts[i], FC_INDEX, 0, &index);
            const auto fileKey = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
            if (auto existing = opened[fileKey].lock()) {
                result = existing;
            } else if ((result = openFace(fileKey.first, index))) {
                opened[fileKey] = result;
            }
        }
        if (candidates) {
            FcFontSetDestroy(candidates);
        }
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    resolved[key] = result;
    return result;
}

} // namespace engine::text
