// The gallery's readers of outside data: a ".lst" name list and the data of a drop.
// No name may contain a separator or "..", and a drop is taken only when it is whole.

#include <QByteArray>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gallery_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& name : editor::ui::parseNameList(bytes)) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1String(".."))) {
            std::abort();
        }
    }
    QMimeData mime;
    mime.setData(editor::ui::kGalleryMimeType, bytes);
    if (const auto item = editor::ui::galleryDragFrom(&mime)) {
        if (item->caption.contains(QLatin1Char('/')) || item->location.contains(QLatin1Char('/'))) {
            std::abort();
        }
    }
    return 0;
}
