// The background, script timing, labels and the stage queries.

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/quantizer.h"
#include "export_support.h"
#include "stage_query.h"
#include "ziedit32.h"

using namespace editlib;
using engine::EngineDocument;
using engine::EngineScript;

namespace {

// A file name of the longest kind (255 characters) with its type word fits.
constexpr std::size_t kMaxLabelLength = 1023;

template <class T> void put(T* out, T value) {
    if (out) {
        *out = value;
    }
}

template <class Record> int32_t setLabel(Record* record, const char* text, uint8_t flag) {
    if (!record) {
        return 0;
    }
    if (!text || !*text) {
        record->label.reset();
        record->labelByte = 0;
        return 1;
    }
    const std::size_t length = strnlen(text, kMaxLabelLength + 1);
    if (length > kMaxLabelLength) {
        return 0;
    }
    try {
        record->label = std::string(text, length);
        record->labelByte = flag;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Record> int32_t getLabel(const Record* record, char* text, uint8_t* flag) {
    if (!record) {
        return 0;
    }
    const bool labelled = record->label.has_value();
    copyToBuffer(text, EFX_LABEL_SIZE, labelled ? *record->label : std::string());
    put(flag, labelled ? record->labelByte : std::uint8_t(0));
    return labelled ? 1 : 0;
}

bool setTiming(EngineScript* script, int32_t start, int32_t duration) {
    if (!script || !inRange(start, 0, 65535) || !inRange(duration, 0, 65535)) {
        return false;
    }
    script->start = std::uint16_t(start);
    script->length = std::uint16_t(duration);
    return true;
}

void putRect(EfxRect* out, const engine::Rect32& r) {
    if (out) {
        *out = {r.left, r.top, r.right, r.bottom};
    }
}

} // namespace

extern "C" {

// ---- background --------------------------------------------------------------------------------

int32_t EfxGetBackground(EngineDocument* document, uint8_t* style, uint8_t* colour1,
                         uint8_t* colour2, uint8_t* colour3, uint8_t* colour4) {
    if (!document) {
        return 0;
    }
    // A kind beyond a byte (a file may carry one) is drawn as the four-corner kind.
    put(style, std::uint8_t(document->backgroundKind <= 255 ? document->backgroundKind : 4));
    put(colour1, document->backgroundColours[0]);
    put(colour2, document->backgroundColours[1]);
    put(colour3, document->backgroundColours[2]);
    put(colour4, document->backgroundColours[3]);
    return 1;
}

int32_t EfxEditBackground(EngineDocument* document, int32_t style, int32_t colour1, int32_t colour2,
                          int32_t colour3, int32_t colour4) {
    if (!document || !inRange(style, 0, 255) || !inRange(colour1, 0, 255) ||
        !inRange(colour2, 0, 255) || !inRange(colour3, 0, 255) || !inRange(colour4, 0, 255)) {
        return 0;
    }
    document->backgroundKind = std::uint16_t(style);
    document->backgroundColours = {std::uint8_t(colour1), std::uint8_t(colour2),
                                   std::uint8_t(colour3), std::uint8_t(colour4)};
    try {
        rebuildBackground(*document);
    } catch (const std::bad_alloc&) {
        document->backgroundImage.clear(); // the values stay; the image comes with the next one
    }
    return 1;
}

// ---- timing -----------------------------------------------------------------------------------

int32_t EfxGetScriptTiming(EngineDocument* document, int32_t index, int32_t* start,
                           int32_t* duration) {
    const EngineScript* script = scriptAt(document, index);
    if (!script) {
        return 0;
    }
    put(start, std::int32_t(script->start));
    put(duration, std::int32_t(script->length));
    return 1;
}

int32_t EfxSetScriptTiming(EngineDocument* document, int32_t index, int32_t start,
                           int32_t duration) {
    return setTiming(scriptAt(document, index), start, duration) ? 1 : 0;
}

int32_t EfxEditScriptTiming(EngineScript* script, int32_t start, int32_t duration) {
    return setTiming(script, start, duration) ? 1 : 0;
}

// ---- labels -----------------------------------------------------------------------------------

int32_t EfxSetObjectLabel(EngineDocument* document, int32_t index, const char* text, uint8_t flag) {
    return setLabel(objectAt(document, index), text, flag);
}
int32_t EfxSetActionLabel(EngineDocument* document, int32_t index, const char* text, uint8_t flag) {
    return setLabel(actionAt(document, index), text, flag);
}
int32_t EfxSetScriptLabel(EngineDocument* document, int32_t index, const char* text, uint8_t flag) {
    return setLabel(scriptAt(document, index), text, flag);
}
int32_t EfxGetObjectLabel(EngineDocument* document, int32_t index, char* text, uint8_t* flag) {
    return getLabel(objectAt(document, index), text, flag);
}
int32_t EfxGetActionLabel(EngineDocument* document, int32_t index, char* text, uint8_t* flag) {
    return getLabel(actionAt(document, index), text, flag);
}
int32_t EfxGetScriptLabel(EngineDocument* document, int32_t index, char* text, uint8_t* flag) {
    return getLabel(scriptAt(document, index), text, flag);
}
int32_t EfxGetObjectLabelEx(EngineDocument* document, int32_t index, char* text, int32_t size) {
    const auto* object = objectAt(document, index);
    if (!object || size < 0) {
        return -1;
    }
    const std::string& label = object->label ? *object->label : std::string();
    copyToBuffer(text, std::size_t(size), label);
    // Labels are at most 1023 bytes when set here; a file may hold longer ones.
    return std::int32_t(std::min<std::size_t>(label.size(), INT32_MAX));
}

// ---- stage queries ---------------------------------------------------------------------------

int32_t EfxSelectObject(EngineDocument* document, int32_t x, int32_t y, EfxRect* rect) {
    if (!document) {
        return -1;
    }
    try {
        const auto hit = hitTest(*document, x, y);
        if (!hit) {
            return -1;
        }
        putRect(rect, hit->rect);
        return std::int32_t(hit->index);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t EfxGetObjectRect(EngineDocument* document, int32_t index, EfxRect* rect) {
    if (!objectAt(document, index)) {
        return 0;
    }
    try {
        const auto r = drawnRect(*document, std::size_t(index));
        putRect(rect, r.value_or(engine::Rect32{}));
        return r ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t EfxGetBitmapSize(EngineDocument* document, int32_t* width, int32_t* height) {
    if (!document) {
        return 0;
    }
    const bool hasWindow = document->playbackWindow != nullptr;
    put(width, hasWindow ? document->clientWidth : 0);
    put(height, hasWindow ? document->clientHeight : 0);
    return 1;
}

int32_t EfxGetCurrentScale(EngineDocument* document) {
    return document ? document->displayScale : 0;
}

int32_t EfxQuantize(EfxQuantizer* quantizer, uint8_t* output, int32_t count, const uint8_t* bgr) {
    if (!quantizer || count < 0 || (count > 0 && (!output || !bgr))) {
        return -1;
    }
    try {
        const engine::Palette palette = quantizer->palette();
        for (std::int32_t i = 0; i < count; ++i) {
            // Each colour on its own: no error carried in from a neighbour.
            quantizer->setPalette(palette);
            quantizer->convertRow(std::span<const std::uint8_t>(bgr + 3 * std::size_t(i), 3),
                                  std::span<std::uint8_t>(output + i, 1));
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t EfxSetRecipientType(EngineDocument* document, int32_t type) {
    if (!document || !inRange(type, 0, 1)) {
        return 0;
    }
    document->recipientType = std::uint8_t(type);
    return 1;
}

} // extern "C"
