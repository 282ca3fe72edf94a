#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "object_instance.h"
#include "object_ops.h"
#include "palette.h"

namespace engine {

struct EngineDocument;
struct EngineScript;

// The engine's logical font record for TEXT objects (heights in pixels, negative
// for a character height; escapement and orientation in tenths of a degree).
struct LogicalFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400; // 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;
};

// PCM format of a WAVE object.
struct WaveFormat {
    std::uint16_t formatTag = 1; // PCM
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// The samples a WAVE object hands to the sound output: a range of its data.
struct WaveHeader {
    std::size_t offset = 0;
    std::size_t length = 0;
};

namespace shape_kind {
constexpr std::uint16_t kLine = 0;
constexpr std::uint16_t kEllipse = 1;
constexpr std::uint16_t kRectangle = 2;
} // namespace shape_kind

namespace text_align {
constexpr std::uint16_t kRight = 2;
constexpr std::uint16_t kCentre = 4;
constexpr std::uint16_t kWordWrap = 8;
} // namespace text_align

namespace text_style {
constexpr std::uint8_t kItalic = 1;
constexpr std::uint8_t kBold = 2;
constexpr std::uint8_t kUnderline = 4;
} // namespace text_style

// One object of a document. Every type carries all fields and uses its own; the
// comment of each field names the types that use it. The object owns its
// instances, data, texts and group scripts; the document owns the object.
struct EngineObject {
    EngineObject();
    ~EngineObject(); // runs ops.destroy
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    std::vector<std::unique_ptr<ObjectInstance>> instances;
    ObjectInstance* currentInstance = nullptr; // the instance the setters write to

    std::uint32_t type = 0;           // ObjectTypeTag value; 0 for an unknown tag
    std::optional<std::string> label; // the editor's name (LABL); none when unlabelled
    std::uint8_t labelByte = 0;
    EngineDocument* document = nullptr;

    std::uint16_t shapeKind = 0;   // SHAP
    std::uint16_t shapeWidth = 0;  // SHAP
    std::uint16_t shapeHeight = 0; // SHAP

    // Pixels (BITM, bottom-up rows of rowStride bytes), FLIC data (SPRT), PCM samples
    // (WAVE), MIDI or movie file image (MIDI, MOVY).
    std::vector<std::uint8_t> data;
    std::vector<Point32> points; // POLY: relative to the object position

    std::uint16_t compression = 0;   // BITM: 2 = PackBits rows; GRUP: time mode 0-3
    std::vector<std::uint8_t> mask;  // BITM: one byte per pixel, 1 = transparent
    std::uint32_t rowStride = 0;     // BITM, SPRT: width rounded up to a multiple of 4
    std::int16_t paletteObject = -1; // BITM: index of a PALT object, -1 = stage palette
    std::uint16_t width = 0;         // BITM, SPRT, MOVY
    std::uint16_t height = 0;
    std::int16_t hotSpotX = 0; // BITM, SPRT: pixel placed on the position; GRUP: anchor
    std::int16_t hotSpotY = 0;

    std::size_t nextFrame = 0;                 // SPRT: byte offset of the second FLIC frame in data
    Palette palette{};                         // SPRT: FLIC palette; PALT: the palette
    std::vector<std::uint8_t> firstFrameImage; // SPRT: decoded first frame
    std::uint16_t frameCount = 0;              // SPRT header fields
    std::uint16_t spriteKept1 = 0;
    std::uint16_t spriteKept2 = 0;

    std::int32_t screenPixelsPerInch = 0; // TEXT: vertical resolution at creation
    LogicalFont font;                     // TEXT
    std::int16_t textBoxWidth = 0;        // TEXT: -1 = no box
    std::int16_t textBoxHeight = 0;
    std::int16_t textOriginX = 0;
    std::int16_t textOriginY = 0;
    std::uint16_t alignment = 0; // TEXT: text_align bits
    std::uint16_t pointSize = 0; // TEXT
    std::uint8_t style = 0;      // TEXT: text_style bits
    std::string faceName;        // TEXT: at most 32 characters
    std::string text;            // TEXT
    std::string temporaryFile;   // MIDI, MOVY: the player's copy of the data (media_file.h)

    std::int32_t shouldPlay = 0; // WAVE, MIDI, MOVY, PALT
    std::int32_t isPlaying = 0;
    WaveFormat waveFormat; // WAVE
    WaveHeader waveHeader; // WAVE

    std::vector<std::unique_ptr<EngineScript>> groupScripts; // GRUP: its own timeline

    ObjectOps ops{};

    // The instance shown by `scriptId`, or null.
    ObjectInstance* findInstance(std::uint32_t scriptId) const;
};

// Creates an object of a type: base init, the type's operations, the type's init.
// An unknown tag gives a base object whose type is 0. Throws std::bad_alloc.
std::unique_ptr<EngineObject> createObject(EngineDocument* document, std::uint32_t typeTag);

// The vertical screen resolution TEXT objects record at creation (96 unless a
// host says otherwise).
void setScreenPixelsPerInch(std::int32_t pixelsPerInch);
std::int32_t screenPixelsPerInch();

// Font height in pixels for a point size: (-(points x ppi) - 36) / 72, truncated
// toward zero.
std::int32_t fontHeightForPointSize(std::int32_t pointSize, std::int32_t pixelsPerInch);

} // namespace engine
