// The serialize operations of every object type and action kind: one chunk each.

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "animation_file.h"
#include "base/picture_limits.h"
#include "bitmap_mask.h"
#include "byte_order.h"
#include "engine_action.h"
#include "engine_object.h"
#include "engine_script.h"
#include "flic_decoder.h"
#include "four_cc.h"
#include "media_file.h"
#include "packbits.h"
#include "picture_conversion.h"
#include "serialize_context.h"

namespace engine {
namespace {

// A BITM chunk's length claims this many bytes more than its body holds before the
// pixel data (a 768-byte palette that stored files never carry, plus the header).
constexpr std::uint32_t kBitmapLengthExtra = 780;
// Six 16-bit fields (width, height, hot-spot x and y, compression, palette object): 6 × 2 = 12
// bytes.
constexpr std::size_t kBitmapHeaderSize = 12;
// One 32-bit data size followed by seven 16-bit fields: 4 + 7 × 2 = 18 bytes.
constexpr std::size_t kSpriteHeaderSize = 18;
// Four signed box and origin fields (8 bytes), alignment and point size (4), the style byte (1)
// and the 33-byte face name: 8 + 4 + 1 + 33 = 46.
constexpr std::size_t kTextHeaderSize = 46;
// The writer copies at most 32 characters, so the last of the 33 bytes is always a NUL.
constexpr std::size_t kFaceNameSize = 33;
// Three planes of 256 bytes each: reds, then greens, then blues.
constexpr std::size_t kPaletteSize = 768;

// ---- BITM -----------------------------------------------------------------------------

void readBitmap(EngineObject& o, SerializeContext& ctx) {
    // The pixel-data size is the body length less 780 (see kBitmapLengthExtra).
    if (ctx.bodyLength() < kBitmapLengthExtra) {
        // Anything shorter than the 780 extra bytes would make the subtraction below wrap around.
        ctx.refused = true;
        return;
    }
    // For example, a body length of 880 gives 100 bytes of pixel data after the 12-byte header.
    const std::size_t pixelSize = ctx.bodyLength() - kBitmapLengthExtra;
    // A short take leaves the reader short, and the chain of field reads below then fails.
    FieldReader header(ctx.take(kBitmapHeaderSize));
    std::uint16_t width = 0, height = 0, compression = 0;
    std::int16_t hotX = 0, hotY = 0, paletteObject = -1;
    if (!(header.u16(width) && header.u16(height) && header.i16(hotX) && header.i16(hotY) &&
          header.u16(compression) && header.i16(paletteObject)) ||
        !base::pictureFits(width, height, ctx.maxImagePixels)) {
        ctx.refused = true; // a truncated header, or a picture beyond the engine's limits
        return;
    }
    const std::size_t stride = strideFor(width);
    const std::size_t size = stride * height;
    // The budget is charged before anything is allocated, so a picture claiming a huge size is
    // refused without touching memory.
    if (!ctx.spendImageBytes(2 * size)) { // pixels and mask
        ctx.refused = true;
        return;
    }
    // take can return fewer bytes than asked for when the stream runs out.
    const auto pixels = ctx.take(pixelSize);
    if (pixels.size() != pixelSize) {
        ctx.refused = true; // the stream ends inside the pixels
        return;
    }
    // Only the value 2 means packed rows; every other value is read as raw pixel data.
    if (compression == 2) {
        // Every packed row takes some bytes: the data present bounds the allocation.
        if (pixelSize < minimumPackedRowSize(width) * height) {
            ctx.refused = true;
            return;
        }
        // Zero-filled first, so rows left undecoded and the padding past width in each row stay
        // palette index 0.
        o.data.assign(size, 0);
        std::size_t position = 0;
        for (std::size_t line = 0; line < height; ++line) {
            const std::span<std::uint8_t> row(o.data.data() + (height - 1 - line) * stride, width);
            // position is shared across rows, so each call resumes where the previous row stopped.
            if (!unpackBitsRow(pixels, position, row)) {
                break; // a row that decodes past its width stops decoding
            }
        }
    } else {
        // Raw data must cover stride × height bytes; any excess is ignored.
        if (pixelSize < size) {
            ctx.refused = true;
            return;
        }
        // Raw pixels keep their stored order, unlike the packed path, and data ends up exactly
        // stride × height bytes long.
        o.data.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t(size));
    }
    // Every refused path above returns before the object is touched, so a refused read leaves the
    // object unchanged.
    o.width = width;
    o.height = height;
    o.hotSpotX = hotX;
    o.hotSpotY = hotY;
    o.compression = compression;
    o.paletteObject = paletteObject;
    o.rowStride = std::uint32_t(stride);
    // Called last, once data, size and stride are all set on the object.
    buildPictureMask(o);
}

void writeBitmap(EngineObject& o, SerializeContext& ctx) {
    // The stride is recomputed from the width and does not come from o.rowStride.
    const std::size_t stride = strideFor(o.width);
    const std::size_t size = stride * o.height;
    // Pixels as the object claims them; a short buffer is padded with index 0.
    std::vector<std::uint8_t> raw(o.data.begin(),
                                  o.data.begin() + std::ptrdiff_t(std::min(size, o.data.size())));
    raw.resize(size, 0);
    // One packed stream gathers every row, visited in the reverse buffer order that readBitmap
    // expects.
    std::vector<std::uint8_t> packed;
    for (std::size_t line = 0; line < o.height; ++line) {
        packBitsRow({raw.data() + (o.height - 1 - line) * stride, o.width}, packed);
    }
    // Packing is kept only when it saves space; a zero-height picture gives an empty stream and is
    // written raw.
    const bool usePacked = !packed.empty() && packed.size() < size;
    const auto& pixels = usePacked ? packed : raw;

    // beginChunk returns the offset of the chunk header; its length field at offset + 4 is patched
    // below rather than set by endChunk.
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::BITM));
    ctx.put16(o.width);
    ctx.put16(o.height);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    // The compression written reflects the choice just made; o.compression itself is never
    // written.
    ctx.put16(usePacked ? 2 : 0);
    ctx.put16(std::uint16_t(o.paletteObject));
    ctx.putBytes(pixels);
    // Stored length: 8 + 780 + pixel-data size, 768 more than the chunk holds.
    storeLE32(ctx.output->data() + start + 4,
              std::uint32_t(8 + kBitmapLengthExtra + pixels.size()));
}

void serializeBitmap(EngineObject& o, SerializeContext& ctx) {
    // One function serves both directions; the context decides which.
    ctx.reading() ? readBitmap(o, ctx) : writeBitmap(o, ctx);
}

// ---- SPRT -----------------------------------------------------------------------------

void serializeSprite(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        // The reader would otherwise work with a header it cannot fill.
        if (ctx.bodyLength() < kSpriteHeaderSize) {
            ctx.refused = true;
            return;
        }
        FieldReader header(ctx.take(kSpriteHeaderSize));
        std::uint32_t dataSize = 0;
        std::uint16_t width = 0, height = 0, frames = 0, kept1 = 0, kept2 = 0;
        std::int16_t hotX = 0, hotY = 0;
        // kept1 and kept2 are not interpreted here; they are stored only so that writing
        // reproduces them.
        if (!(header.u32(dataSize) && header.u16(width) && header.u16(height) &&
              header.u16(frames) && header.u16(kept1) && header.i16(hotX) && header.i16(hotY) &&
              header.u16(kept2)) ||
            !base::pictureFits(width, height, ctx.maxImagePixels) ||
            !ctx.spendImageBytes(strideFor(width) * std::size_t(height))) {
            ctx.refused = true;
            return;
        }
        // The rest of the body, no more than the data size: only bytes really present
        // are kept, whatever the size field claims.
        const auto frameData =
            ctx.take(std::min<std::size_t>(ctx.bodyLength() - kSpriteHeaderSize, dataSize));
        o.data.assign(frameData.begin(), frameData.end());
        o.width = width;
        o.height = height;
        o.frameCount = frames;
        o.spriteKept1 = kept1;
        o.hotSpotX = hotX;
        o.hotSpotY = hotY;
        o.spriteKept2 = kept2;
        // Runs after every header field is on the object.
        decodeSprite(o);
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::SPRT));
    // The size written is the real data size, so a claimed size larger than the data read is
    // corrected on the next write.
    ctx.put32(std::uint32_t(o.data.size()));
    ctx.put16(o.width);
    ctx.put16(o.height);
    ctx.put16(o.frameCount);
    ctx.put16(o.spriteKept1);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    ctx.put16(o.spriteKept2);
    ctx.putBytes(o.data);
    // endChunk fills in the chunk length, unlike the bitmap writer.
    ctx.endChunk(start);
}

// ---- TEXT -----------------------------------------------------------------------------

std::int32_t pixelsPerInchOf(const EngineObject& o) {
    // Non-positive values fall back to 96 pixels per inch.
    return o.screenPixelsPerInch > 0 ? o.screenPixelsPerInch : 96;
}

void serializeText(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        // takeBody consumes the whole body, so anything beyond the parsed parts is skipped.
        const auto body = ctx.takeBody();
        // The return values of the header reads are ignored; the reader is capped at 46 bytes so
        // the fields cannot run into the text.
        FieldReader in(body.first(std::min(body.size(), kTextHeaderSize)));
        in.i16(o.textBoxWidth);
        in.i16(o.textBoxHeight);
        in.i16(o.textOriginX);
        in.i16(o.textOriginY);
        in.u16(o.alignment);
        in.u16(o.pointSize);
        in.u8(o.style);
        const auto face = in.bytes(kFaceNameSize);
        if (!face.empty()) {
            // Only the first 32 bytes are searched for a NUL; the 33rd byte is ignored.
            o.faceName = textBeforeNul(face.first(kFaceNameSize - 1));
        }
        if (body.size() > kTextHeaderSize) {
            const auto rest = body.subspan(kTextHeaderSize);
            o.text = textBeforeNul(rest);
            // The character set byte follows the text's NUL; 0 keeps the default.
            if (o.text.size() + 1 < rest.size() && rest[o.text.size() + 1] != 0) {
                o.font.charSet = rest[o.text.size() + 1];
            }
        }
        // The reverse of the conversion at the writer, using the same pixels-per-inch value.
        o.font.height = fontHeightForPointSize(o.pointSize, pixelsPerInchOf(o));
        o.font.italic = (o.style & text_style::kItalic) ? 1 : 0;
        // Any bold bit gives exactly 700; the writer treats any weight above 400 as bold.
        o.font.weight = (o.style & text_style::kBold) ? 700 : 400;
        o.font.underline = (o.style & text_style::kUnderline) ? 1 : 0;
        o.font.faceName = o.faceName;
        return;
    }
    const std::int32_t ppi = pixelsPerInchOf(o);
    // The ppi / 2 term rounds to the nearest point for the usual negative height: at 96 ppi,
    // height -17 gives (48 + 1224) / 96 = 13 (−17 × 72 / 96 = −12.75).
    const std::int64_t points = (std::int64_t(ppi) / 2 - std::int64_t(o.font.height) * 72) / ppi;
    std::uint8_t style = 0;
    style |= o.font.italic ? text_style::kItalic : 0;
    // Weights from 401 to 699 are written as bold and read back as 700.
    style |= o.font.weight > 400 ? text_style::kBold : 0;
    style |= o.font.underline ? text_style::kUnderline : 0;
    // The font's face name wins; the object's own face name is used only when the font's is empty.
    const std::string& face = o.font.faceName.empty() ? o.faceName : o.font.faceName;

    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::TEXT));
    ctx.put16(std::uint16_t(o.textBoxWidth));
    ctx.put16(std::uint16_t(o.textBoxHeight));
    ctx.put16(std::uint16_t(o.textOriginX));
    ctx.put16(std::uint16_t(o.textOriginY));
    ctx.put16(o.alignment);
    ctx.put16(std::uint16_t(points));
    ctx.put8(style);
    // Zero-initialised, so the bytes after the copied name are NULs.
    std::uint8_t faceBytes[kFaceNameSize] = {};
    // The name is cut at any embedded NUL before it is copied.
    const std::string_view faceText = std::string_view(face).substr(0, face.find('\0'));
    std::copy_n(faceText.begin(), std::min(faceText.size(), kFaceNameSize - 1), faceBytes);
    ctx.putBytes(faceBytes);
    ctx.putText(o.text);
    // The character set byte follows the text, where the reader looks for it.
    ctx.put8(o.font.charSet);
    ctx.endChunk(start);
}

// ---- SHAP, POLY -------------------------------------------------------------------------

void serializeShape(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        FieldReader in(ctx.takeBody());
        // The return values are ignored; nothing is refused for a short body.
        in.u16(o.shapeKind);
        in.u16(o.shapeWidth);
        in.u16(o.shapeHeight);
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::SHAP));
    ctx.put16(o.shapeKind);
    ctx.put16(o.shapeWidth);
    ctx.put16(o.shapeHeight);
    ctx.endChunk(start);
}

// Points of 16-bit x and y, sign-extended; n = size / 4.
std::vector<Point32> readPoints(std::span<const std::uint8_t> bytes) {
    // n = size / 4, so trailing bytes that do not make up a whole point are dropped.
    std::vector<Point32> points(bytes.size() / 4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The int16 cast sign-extends: stored bytes FF FF become −1.
        points[i] = {std::int16_t(loadLE16(&bytes[4 * i])),
                     std::int16_t(loadLE16(&bytes[4 * i + 2]))};
    }
    return points;
}

void writePoints(SerializeContext& ctx, const std::vector<Point32>& points) {
    for (const Point32& p : points) {
        // Coordinates outside −32768..32767 keep only their low 16 bits.
        ctx.put16(std::uint16_t(p.x));
        ctx.put16(std::uint16_t(p.y));
    }
}

void serializePolygon(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        // Only whole points are taken: a body of 10 bytes gives 8 bytes, that is, two points.
        o.points = readPoints(ctx.take(ctx.bodyLength() / 4 * 4));
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::POLY));
    writePoints(ctx, o.points);
    ctx.endChunk(start);
}

// ---- WAVE, MIDI, MOVY, PALT -----------------------------------------------------------------

void serializeWave(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        FieldReader in(ctx.takeBody());
        std::uint8_t channels = 0, bits = 0;
        std::uint32_t rate = 0;
        // The format is set only when all six header bytes are present; otherwise the object keeps
        // its previous data.
        if (in.u8(channels) && in.u8(bits) && in.u32(rate)) {
            // 1 is the PCM format tag.
            o.waveFormat.formatTag = 1;
            o.waveFormat.channels = channels;
            o.waveFormat.bitsPerSample = bits;
            o.waveFormat.samplesPerSecond = rate;
            // Derived fields: 2 channels at 16 bits give a block align of 4, and at 22050 Hz that
            // gives 88200 bytes per second.
            o.waveFormat.blockAlign = std::uint16_t(channels * bits / 8);
            o.waveFormat.averageBytesPerSecond = o.waveFormat.blockAlign * rate;
            const auto samples = in.rest();
            o.data.assign(samples.begin(), samples.end());
            o.waveHeader = {0, o.data.size()};
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::WAVE));
    // Only channels, bits and rate are stored; the reader recomputes the rest.
    ctx.put8(std::uint8_t(o.waveFormat.channels));
    ctx.put8(std::uint8_t(o.waveFormat.bitsPerSample));
    ctx.put32(o.waveFormat.samplesPerSecond);
    ctx.putBytes(o.data);
    ctx.endChunk(start);
}

// MIDI and movie objects keep their data in memory; the file their player opens is
// written when they are first played (media_file.h), so reading writes nothing.
template <ObjectTypeTag Tag> void serializeFileObject(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        const auto body = ctx.takeBody();
        o.data.assign(body.begin(), body.end());
        // Runs after the new data is in place, so a file made for earlier data is never kept.
        removeMediaFile(o); // a file made for earlier data no longer holds this
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(Tag));
    ctx.putBytes(o.data);
    ctx.endChunk(start);
}

void serializePalette(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        const auto body = ctx.takeBody();
        // Three planes of 256: reds, greens, blues; a short body fills what it holds.
        for (std::size_t i = 0; i < 256; ++i) {
            PaletteEntry& e = o.palette[i];
            // Each plane is filled independently: a 300-byte body sets every red and greens 0..43,
            // and leaves the blues as they were.
            if (i < body.size())
                e.red = body[i];
            if (256 + i < body.size())
                e.green = body[256 + i];
            if (512 + i < body.size())
                e.blue = body[512 + i];
            // Flags are cleared for all 256 entries, including those the body does not reach.
            e.flags = 0;
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::PALT));
    // Built in the same three-plane layout that the reader expects.
    std::uint8_t planes[kPaletteSize];
    for (std::size_t i = 0; i < 256; ++i) {
        planes[i] = o.palette[i].red;
        planes[256 + i] = o.palette[i].green;
        planes[512 + i] = o.palette[i].blue;
    }
    ctx.putBytes(planes);
    ctx.endChunk(start);
}

// ---- GRUP -----------------------------------------------------------------------------

void serializeGroup(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        FieldReader in(ctx.takeBody());
        in.u16(o.compression); // time mode
        in.i16(o.hotSpotX);    // anchor
        in.i16(o.hotSpotY);
        // Records are read until the body is used up; a record the body cuts short is refused.
        while (in.remaining() > 0) {
            auto script = createScript();
            // The count check caps a group at 65535 scripts; the next record is refused.
            if (!readScriptRecord(in, *script) || o.groupScripts.size() >= 65535) {
                ctx.refused = true; // a record cut off by the end of the body
                return;
            }
            o.groupScripts.push_back(std::move(script));
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::GRUP));
    // The header is written in the same order the reader reads it.
    ctx.put16(o.compression);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    for (const auto& script : o.groupScripts) {
        writeScriptRecord(ctx, *script);
    }
    ctx.endChunk(start);
}

// ---- actions --------------------------------------------------------------------------

// A fixed-size action body is a list of fields, each described once: the member it
// fills and the little-endian integer type the file stores it as. The list gives the
// body's size, the reader and the writer. The reader takes exactly that size whatever
// the length field says; a field the body is too short for keeps its value.

// A field stored as `Stored` (a signed type is sign-extended into the member).
template <class Stored, auto Member> struct Field {};
// Every element of an array member, in order, each stored as `Stored`.
template <class Stored, auto Member> struct EachOf {};
// A condition mask: stored as 32 bits, bit 0 always written as 0.
template <auto Member> struct ConditionMask {};

// Picks the reader for the stored type; any other type fails the static_assert at compile time.
template <class T> bool readStored(FieldReader& in, T& value) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        return in.u8(value);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return in.u16(value);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return in.i16(value);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return in.u32(value);
    } else {
        static_assert(std::is_same_v<T, std::int32_t>);
        return in.i32(value);
    }
}

// Chosen by size alone; casting a signed value to the unsigned type of the same width keeps its
// bit pattern.
template <class T> void writeStored(SerializeContext& out, T value) {
    if constexpr (sizeof(T) == 1) {
        out.put8(std::uint8_t(value));
    } else if constexpr (sizeof(T) == 2) {
        out.put16(std::uint16_t(value));
    } else {
        static_assert(sizeof(T) == 4);
        out.put32(std::uint32_t(value));
    }
}

// The member is assigned only when the read succeeds, so a field past the end of a short body
// keeps its value; an I16 read into a wider member is sign-extended.
template <class Stored, class Target> void readInto(FieldReader& in, Target& target) {
    Stored value{};
    if (readStored(in, value)) {
        target = Target(value);
    }
}

template <class Stored, auto Member> constexpr std::size_t fieldSize(Field<Stored, Member>) {
    return sizeof(Stored);
}
template <class Stored, auto Member> constexpr std::size_t fieldSize(EachOf<Stored, Member>) {
    // tuple_size requires an array member; the size is the element size times the element count.
    return sizeof(Stored) *
           std::tuple_size_v<
               std::remove_cvref_t<decltype(std::declval<const EngineAction&>().*Member)>>;
}
template <auto Member> constexpr std::size_t fieldSize(ConditionMask<Member>) {
    return 4;
}

template <class Stored, auto Member>
void readField(Field<Stored, Member>, EngineAction& a, FieldReader& in) {
    readInto<Stored>(in, a.*Member);
}
template <class Stored, auto Member>
void readField(EachOf<Stored, Member>, EngineAction& a, FieldReader& in) {
    // Elements are read in order; those past the end of the data keep their values.
    for (auto& element : a.*Member) {
        readInto<Stored>(in, element);
    }
}
template <auto Member> void readField(ConditionMask<Member>, EngineAction& a, FieldReader& in) {
    // Reading keeps all 32 bits, including whatever bit 0 the file holds.
    readInto<std::uint32_t>(in, a.*Member);
}

template <class Stored, auto Member>
void writeField(Field<Stored, Member>, const EngineAction& a, SerializeContext& out) {
    // Stored(...) narrows the member to the stored width, so only its low bits are written.
    writeStored(out, Stored(a.*Member));
}
template <class Stored, auto Member>
void writeField(EachOf<Stored, Member>, const EngineAction& a, SerializeContext& out) {
    for (const auto element : a.*Member) {
        writeStored(out, Stored(element));
    }
}
template <auto Member>
void writeField(ConditionMask<Member>, const EngineAction& a, SerializeContext& out) {
    writeStored(out, std::uint32_t(a.*Member & ~ConditionFlags(1))); // bit 0 is never stored
}

template <class... Fields> struct Body {
    // A fold over the field sizes: TEST is 5 × 2 = 10 bytes, COLR 8, PALA 1 + 1 + 2 = 4.
    static constexpr std::size_t size = (fieldSize(Fields{}) + ... + 0);
    // The comma fold runs left to right, so fields are read and written in list order, which is
    // file order.
    static void read(EngineAction& a, FieldReader& in) { (readField(Fields{}, a, in), ...); }
    static void write(const EngineAction& a, SerializeContext& out) {
        (writeField(Fields{}, a, out), ...);
    }
};

using A = EngineAction;
using I16 = std::int16_t;
using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using I32 = std::int32_t;

// The body of each fixed-size action kind, field by field in file order.
template <ActionKindTag Tag> struct FixedBody;
// clang-format off
template <> struct FixedBody<ActionKindTag::POSN> : Body<Field<I16, &A::positionX>, Field<I16, &A::positionY>> {};
template <> struct FixedBody<ActionKindTag::ROTR> : Body<Field<I16, &A::rotateStart>, Field<I16, &A::rotateTurns>, Field<I16, &A::rotateEnd>> {};
template <> struct FixedBody<ActionKindTag::SCAL> : Body<Field<I16, &A::scaleStart>, Field<I16, &A::scaleEnd>> {};
template <> struct FixedBody<ActionKindTag::BSTR> : Body<Field<I16, &A::stretchStartWidth>, Field<I16, &A::stretchStartHeight>, Field<I16, &A::stretchEndWidth>, Field<I16, &A::stretchEndHeight>> {};
template <> struct FixedBody<ActionKindTag::LAYR> : Body<Field<U8, &A::layer>> {};
template <> struct FixedBody<ActionKindTag::COLR> : Body<Field<U32, &A::penColour>, Field<U32, &A::fillColour>> {};
template <> struct FixedBody<ActionKindTag::TRAN> : Body<Field<U8, &A::keyColour>> {};
template <> struct FixedBody<ActionKindTag::BROP> : Body<Field<U8, &A::blitMode>, Field<U8, &A::blitKeyColour>> {};
// This body's size depends on the length of the gradientValues array: 2 + 4 × its element count.
template <> struct FixedBody<ActionKindTag::GRAD> : Body<Field<I16, &A::gradientKind>, EachOf<I32, &A::gradientValues>> {};
template <> struct FixedBody<ActionKindTag::PALA> : Body<Field<U8, &A::paletteFirst>, Field<U8, &A::paletteLast>, Field<U16, &A::palettePeriod>> {};
template <> struct FixedBody<ActionKindTag::VOLS> : Body<Field<U8, &A::volumeStart>, Field<U8, &A::volumeEnd>, Field<U8, &A::balanceStart>, Field<U8, &A::balanceEnd>> {};
// WAIT stores its conditions through ConditionMask, so bit 0 is cleared on write.
template <> struct FixedBody<ActionKindTag::WAIT> : Body<ConditionMask<&A::conditions>> {};
// LOOP stores the same conditions member as a plain U32, so bit 0 is written as it is.
template <> struct FixedBody<ActionKindTag::LOOP> : Body<Field<U32, &A::conditions>, Field<U16, &A::loopRepeatCount>> {};
template <> struct FixedBody<ActionKindTag::TMPO> : Body<Field<U16, &A::tempo>> {};
template <> struct FixedBody<ActionKindTag::TEST> : Body<Field<I16, &A::testInvert>, Field<I16, &A::testLeft>, Field<I16, &A::testTop>, Field<I16, &A::testRight>, Field<I16, &A::testBottom>> {};
template <> struct FixedBody<ActionKindTag::TRNS> : Body<Field<I16, &A::transitionKind>, Field<I16, &A::transitionSteps>> {};
template <> struct FixedBody<ActionKindTag::PAMB> : Body<Field<I16, &A::mirrorFlags>> {};
template <> struct FixedBody<ActionKindTag::LINE> : Body<Field<I16, &A::lineWidth>> {};
// clang-format on

template <ActionKindTag Tag> void serializeFixed(EngineAction& a, SerializeContext& ctx) {
    if (ctx.reading()) {
        // A body shorter than the size gives a short take, and the fields it cannot fill keep
        // their values.
        FieldReader in(ctx.take(FixedBody<Tag>::size));
        FixedBody<Tag>::read(a, in);
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(Tag));
    FixedBody<Tag>::write(a, ctx);
    ctx.endChunk(start);
}

void serializePath(EngineAction& a, SerializeContext& ctx) {
    if (ctx.reading()) {
        // Read like polygon points: whole 4-byte points only.
        a.path = readPoints(ctx.take(ctx.bodyLength() / 4 * 4));
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ActionKindTag::PATH));
    writePoints(ctx, a.path);
    ctx.endChunk(start);
}

void serializeLink(EngineAction& a, SerializeContext& ctx) {
    // Six 16-bit fields: the four box edges, the kind and the target.
    constexpr std::size_t kLinkFixed = 12;
    if (ctx.reading()) {
        FieldReader in(ctx.take(kLinkFixed));
        in.i16(a.linkLeft);
        in.i16(a.linkTop);
        in.i16(a.linkRight);
        in.i16(a.linkBottom);
        in.i16(a.linkKind);
        in.u16(a.linkTarget);
        // Text follows the fixed fields only when the kind is non-zero, on read and on write
        // alike.
        if (a.linkKind != 0) {
            const std::size_t textSize =
                ctx.bodyLength() > kLinkFixed ? ctx.bodyLength() - kLinkFixed : 0;
            a.linkText = textBeforeNul(ctx.take(textSize));
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ActionKindTag::LINK));
    ctx.put16(std::uint16_t(a.linkLeft));
    ctx.put16(std::uint16_t(a.linkTop));
    ctx.put16(std::uint16_t(a.linkRight));
    ctx.put16(std::uint16_t(a.linkBottom));
    ctx.put16(std::uint16_t(a.linkKind));
    ctx.put16(a.linkTarget);
    if (a.linkKind != 0) {
        // An absent text is written as an empty string.
        ctx.putText(a.linkText.value_or(std::string()));
    }
    ctx.endChunk(start);
}

// No-op serializers for tags without a body: nothing is read and nothing is written.
void noObjectSerialize(EngineObject&, SerializeContext&) {}
void noActionSerialize(EngineAction&, SerializeContext&) {}

} // namespace

ObjectSerializeFn objectSerializer(std::uint32_t typeTag) {
    using enum ObjectTypeTag;
    // A tag outside the known values, or None, drops out of the switch and falls back to the no-op
    // serializer.
    switch (ObjectTypeTag{typeTag}) {
    case BITM: return serializeBitmap;
    case SPRT: return serializeSprite;
    case TEXT: return serializeText;
    case SHAP: return serializeShape;
    case POLY: return serializePolygon;
    case WAVE: return serializeWave;
    case MIDI: return serializeFileObject<MIDI>;
    case MOVY: return serializeFileObject<MOVY>;
    case PALT: return serializePalette;
    case GRUP: return serializeGroup;
    case None: break;
    }
    return noObjectSerialize;
}

ActionSerializeFn actionSerializer(std::uint32_t kindTag) {
    using enum ActionKindTag;
    // The same dispatch as objectSerializer, for action kinds; most kinds go through the
    // table-driven serializeFixed.
    switch (ActionKindTag{kindTag}) {
    case POSN: return serializeFixed<POSN>;
    case PATH: return serializePath;
    case ROTR: return serializeFixed<ROTR>;
    case SCAL: return serializeFixed<SCAL>;
    case BSTR: return serializeFixed<BSTR>;
    case LAYR: return serializeFixed<LAYR>;
    case COLR: return serializeFixed<COLR>;
    case TRAN: return serializeFixed<TRAN>;
    case BROP: return serializeFixed<BROP>;
    case GRAD: return serializeFixed<GRAD>;
    case PALA: return serializeFixed<PALA>;
    case VOLS: return serializeFixed<VOLS>;
    case WAIT: return serializeFixed<WAIT>;
    case LOOP: return serializeFixed<LOOP>;
    case LINK: return serializeLink;
    case TMPO: return serializeFixed<TMPO>;
    case TEST: return serializeFixed<TEST>;
    case TRNS: return serializeFixed<TRNS>;
    case PAMB: return serializeFixed<PAMB>;
    case LINE: return serializeFixed<LINE>;
    case None: break;
    }
    // Unknown action kinds read and write nothing.
    return noActionSerialize;
}

} // namespace engine
