#pragma once

// Conversion between the editor's text record (EfxFontDescription) and the font
// fields of a TEXT object.

#include "core/engine_object.h"
#include "ziedit32.h"

namespace editlib {

// Sets the object's point size, style, face name and logical font from `font`, in
// the form the file keeps: the height is the one the point size gives back, the
// weight 400 or 700, italic and underline 0 or 1.
void applyFontDescription(engine::EngineObject& text, const EfxFontDescription& font);

// The object's font as the editor's text record.
EfxFontDescription fontDescriptionOf(const engine::EngineObject& text);

} // namespace editlib
