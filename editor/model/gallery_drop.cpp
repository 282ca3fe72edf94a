#include "gallery_drop.h"

namespace editor::model {

DropResult dropGalleryItem(EditorDocument& document, const GalleryItem& item, WindowPoint at,
                           std::int32_t clientWidth, std::int32_t clientHeight) {
    (void)document;
    (void)item;
    (void)at;
    (void)clientWidth;
    (void)clientHeight;
    return DropResult{};
}

DropResult dropEffect(EditorDocument& document, const GalleryItem& effect, std::int32_t position) {
    (void)document;
    (void)effect;
    (void)position;
    return DropResult{};
}

bool arrangeBorder(EngineDocument* document, ObjectEntry& entry, BorderStyle style, bool mirror) {
    (void)document;
    (void)entry;
    (void)style;
    (void)mirror;
    return false;
}

} // namespace editor::model
