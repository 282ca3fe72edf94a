// The serialize operations of every object type and action kind: one chunk each.

#include <algorithm>
#include <string>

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
constexpr std::size_t kBitmapHeaderSize = 12;
constexpr std::size_t kSpriteHeaderSize = 18;
constexpr std::size_t kTextHeaderSize = 46;
constexpr std::size_t kFaceNameSize = 33;
constexpr std::size_t kPaletteSize = 768;

// ---- BITM -----------------------------------------------------------------------------

void readBitmap(EngineObject& o, SerializeContext& ctx) {
    // The pixel-data size is the body length less 780 (see kBitmapLengthExtra).
    if (ctx.bodyLength() < kBitmapLengthExtra) {
        ctx.refused = true;
        return;
    }
    const std::size_t pixelSize = ctx.bodyLength() - kBitmapLengthExtra;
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
    if (!ctx.spendImageBytes(2 * size)) { // pixels and mask
        ctx.refused = true;
        return;
    }
    const auto pixels = ctx.take(pixelSize);
    if (pixels.size() != pixelSize) {
        ctx.refused = true; // the stream ends inside the pixels
        return;
    }
    if (compression == 2) {
        // Every packed row takes some bytes: the data present bounds the allocation.
        if (pixelSize < minimumPackedRowSize(width) * height) {
            ctx.refused = true;
            return;
        }
        o.data.assign(size, 0);
        std::size_t position = 0;
        for (std::size_t line = 0; line < height; ++line) {
            const std::span<std::uint8_t> row(o.data.data() + (height - 1 - line) * stride, width);
            if (!unpackBitsRow(pixels, position, row)) {
                break; // a row that decodes past its width stops decoding
            }
        }
    } else {
        if (pixelSize < size) {
            ctx.refused = true;
            return;
        }
        o.data.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t(size));
    }
    o.width = width;
    o.height = height;
    o.hotSpotX = hotX;
    o.hotSpotY = hotY;
    o.compression = compression;
    o.paletteObject = paletteObject;
    o.rowStride = std::uint32_t(stride);
    buildPictureMask(o);
}

void writeBitmap(EngineObject& o, SerializeContext& ctx) {
    const std::size_t stride = strideFor(o.width);
    const std::size_t size = stride * o.height;
    // Pixels as the object claims them; a short buffer is padded with index 0.
    std::vector<std::uint8_t> raw(o.data.begin(),
                                  o.data.begin() + std::ptrdiff_t(std::min(size, o.data.size())));
    raw.resize(size, 0);
    std::vector<std::uint8_t> packed;
    for (std::size_t line = 0; line < o.height; ++line) {
        packBitsRow({raw.data() + (o.height - 1 - line) * stride, o.width}, packed);
    }
    const bool usePacked = !packed.empty() && packed.size() < size;
    const auto& pixels = usePacked ? packed : raw;

    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::BITM));
    ctx.put16(o.width);
    ctx.put16(o.height);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    ctx.put16(usePacked ? 2 : 0);
    ctx.put16(std::uint16_t(o.paletteObject));
    ctx.putBytes(pixels);
    // Stored length: 8 + 780 + pixel-data size, 768 more than the chunk holds.
    storeLE32(ctx.output->data() + start + 4,
              std::uint32_t(8 + kBitmapLengthExtra + pixels.size()));
}

void serializeBitmap(EngineObject& o, SerializeContext& ctx) {
    ctx.reading() ? readBitmap(o, ctx) : writeBitmap(o, ctx);
}

// ---- SPRT -----------------------------------------------------------------------------

void serializeSprite(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        if (ctx.bodyLength() < kSpriteHeaderSize) {
            ctx.refused = true;
            return;
        }
        FieldReader header(ctx.take(kSpriteHeaderSize));
        std::uint32_t dataSize = 0;
        std::uint16_t width = 0, height = 0, frames = 0, kept1 = 0, kept2 = 0;
        std::int16_t hotX = 0, hotY = 0;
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
        decodeSprite(o);
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::SPRT));
    ctx.put32(std::uint32_t(o.data.size()));
    ctx.put16(o.width);
    ctx.put16(o.height);
    ctx.put16(o.frameCount);
    ctx.put16(o.spriteKept1);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    ctx.put16(o.spriteKept2);
    ctx.putBytes(o.data);
    ctx.endChunk(start);
}

// ---- TEXT -----------------------------------------------------------------------------

std::int32_t pixelsPerInchOf(const EngineObject& o) {
    return o.screenPixelsPerInch > 0 ? o.screenPixelsPerInch : 96;
}

void serializeText(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        const auto body = ctx.takeBody();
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
        o.font.height = fontHeightForPointSize(o.pointSize, pixelsPerInchOf(o));
        o.font.italic = (o.style & text_style::kItalic) ? 1 : 0;
        o.font.weight = (o.style & text_style::kBold) ? 700 : 400;
        o.font.underline = (o.style & text_style::kUnderline) ? 1 : 0;
        o.font.faceName = o.faceName;
        return;
    }
    const std::int32_t ppi = pixelsPerInchOf(o);
    const std::int64_t points = (std::int64_t(ppi) / 2 - std::int64_t(o.font.height) * 72) / ppi;
    std::uint8_t style = 0;
    style |= o.font.italic ? text_style::kItalic : 0;
    style |= o.font.weight > 400 ? text_style::kBold : 0;
    style |= o.font.underline ? text_style::kUnderline : 0;
    const std::string& face = o.font.faceName.empty() ? o.faceName : o.font.faceName;

    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::TEXT));
    ctx.put16(std::uint16_t(o.textBoxWidth));
    ctx.put16(std::uint16_t(o.textBoxHeight));
    ctx.put16(std::uint16_t(o.textOriginX));
    ctx.put16(std::uint16_t(o.textOriginY));
    ctx.put16(o.alignment);
    ctx.put16(std::uint16_t(points));
    ctx.put8(style);
    std::uint8_t faceBytes[kFaceNameSize] = {};
    const std::string_view faceText = std::string_view(face).substr(0, face.find('\0'));
    std::copy_n(faceText.begin(), std::min(faceText.size(), kFaceNameSize - 1), faceBytes);
    ctx.putBytes(faceBytes);
    ctx.putText(o.text);
    ctx.put8(o.font.charSet);
    ctx.endChunk(start);
}

// ---- SHAP, POLY -------------------------------------------------------------------------

void serializeShape(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
        FieldReader in(ctx.takeBody());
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
    std::vector<Point32> points(bytes.size() / 4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {std::int16_t(loadLE16(&bytes[4 * i])),
                     std::int16_t(loadLE16(&bytes[4 * i + 2]))};
    }
    return points;
}

void writePoints(SerializeContext& ctx, const std::vector<Point32>& points) {
    for (const Point32& p : points) {
        ctx.put16(std::uint16_t(p.x));
        ctx.put16(std::uint16_t(p.y));
    }
}

void serializePolygon(EngineObject& o, SerializeContext& ctx) {
    if (ctx.reading()) {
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
        if (in.u8(channels) && in.u8(bits) && in.u32(rate)) {
            o.waveFormat.formatTag = 1;
            o.waveFormat.channels = channels;
            o.waveFormat.bitsPerSample = bits;
            o.waveFormat.samplesPerSecond = rate;
            o.waveFormat.blockAlign = std::uint16_t(channels * bits / 8);
            o.waveFormat.averageBytesPerSecond = o.waveFormat.blockAlign * rate;
            const auto samples = in.rest();
            o.data.assign(samples.begin(), samples.end());
            o.waveHeader = {0, o.data.size()};
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::WAVE));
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
            if (i < body.size())
                e.red = body[i];
            if (256 + i < body.size())
                e.green = body[256 + i];
            if (512 + i < body.size())
                e.blue = body[512 + i];
            e.flags = 0;
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::PALT));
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
        while (in.remaining() > 0) {
            auto script = createScript();
            if (!readScriptRecord(in, *script) || o.groupScripts.size() >= 65535) {
                ctx.refused = true; // a record cut off by the end of the body
                return;
            }
            o.groupScripts.push_back(std::move(script));
        }
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ObjectTypeTag::GRUP));
    ctx.put16(o.compression);
    ctx.put16(std::uint16_t(o.hotSpotX));
    ctx.put16(std::uint16_t(o.hotSpotY));
    for (const auto& script : o.groupScripts) {
        writeScriptRecord(ctx, *script);
    }
    ctx.endChunk(start);
}

// ---- actions --------------------------------------------------------------------------

// Fixed-size kinds take exactly their size whatever the length field says.
template <ActionKindTag Tag> constexpr std::size_t kFixedSize = 0;
template <> constexpr std::size_t kFixedSize<ActionKindTag::POSN> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::ROTR> = 6;
template <> constexpr std::size_t kFixedSize<ActionKindTag::SCAL> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::BSTR> = 8;
template <> constexpr std::size_t kFixedSize<ActionKindTag::LAYR> = 1;
template <> constexpr std::size_t kFixedSize<ActionKindTag::COLR> = 8;
template <> constexpr std::size_t kFixedSize<ActionKindTag::TRAN> = 1;
template <> constexpr std::size_t kFixedSize<ActionKindTag::BROP> = 2;
template <> constexpr std::size_t kFixedSize<ActionKindTag::GRAD> = 18;
template <> constexpr std::size_t kFixedSize<ActionKindTag::PALA> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::VOLS> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::WAIT> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::LOOP> = 6;
template <> constexpr std::size_t kFixedSize<ActionKindTag::TMPO> = 2;
template <> constexpr std::size_t kFixedSize<ActionKindTag::TEST> = 10;
template <> constexpr std::size_t kFixedSize<ActionKindTag::TRNS> = 4;
template <> constexpr std::size_t kFixedSize<ActionKindTag::PAMB> = 2;
template <> constexpr std::size_t kFixedSize<ActionKindTag::LINE> = 2;

template <ActionKindTag Tag> void readFixed(EngineAction& a, FieldReader& in) {
    using enum ActionKindTag;
    if constexpr (Tag == POSN) {
        std::int16_t x = 0, y = 0;
        if (in.i16(x))
            a.positionX = x;
        if (in.i16(y))
            a.positionY = y;
    } else if constexpr (Tag == ROTR) {
        in.i16(a.rotateStart);
        in.i16(a.rotateTurns);
        in.i16(a.rotateEnd);
    } else if constexpr (Tag == SCAL) {
        in.i16(a.scaleStart);
        in.i16(a.scaleEnd);
    } else if constexpr (Tag == BSTR) {
        in.i16(a.stretchStartWidth);
        in.i16(a.stretchStartHeight);
        in.i16(a.stretchEndWidth);
        in.i16(a.stretchEndHeight);
    } else if constexpr (Tag == LAYR) {
        in.u8(a.layer);
    } else if constexpr (Tag == COLR) {
        in.u32(a.penColour);
        in.u32(a.fillColour);
    } else if constexpr (Tag == TRAN) {
        in.u8(a.keyColour);
    } else if constexpr (Tag == BROP) {
        in.u8(a.blitMode);
        in.u8(a.blitKeyColour);
    } else if constexpr (Tag == GRAD) {
        in.i16(a.gradientKind);
        for (auto& value : a.gradientValues)
            in.i32(value);
    } else if constexpr (Tag == PALA) {
        in.u8(a.paletteFirst);
        in.u8(a.paletteLast);
        in.u16(a.palettePeriod);
    } else if constexpr (Tag == VOLS) {
        in.u8(a.volumeStart);
        in.u8(a.volumeEnd);
        in.u8(a.balanceStart);
        in.u8(a.balanceEnd);
    } else if constexpr (Tag == WAIT) {
        in.u32(a.conditions);
    } else if constexpr (Tag == LOOP) {
        in.u32(a.conditions);
        in.u16(a.loopRepeatCount);
    } else if constexpr (Tag == TMPO) {
        in.u16(a.tempo);
    } else if constexpr (Tag == TEST) {
        in.i16(a.testInvert);
        in.i16(a.testLeft);
        in.i16(a.testTop);
        in.i16(a.testRight);
        in.i16(a.testBottom);
    } else if constexpr (Tag == TRNS) {
        in.i16(a.transitionKind);
        in.i16(a.transitionSteps);
    } else if constexpr (Tag == PAMB) {
        in.i16(a.mirrorFlags);
    } else if constexpr (Tag == LINE) {
        in.i16(a.lineWidth);
    }
}

template <ActionKindTag Tag> void writeFixed(const EngineAction& a, SerializeContext& out) {
    using enum ActionKindTag;
    if constexpr (Tag == POSN) {
        out.put16(std::uint16_t(a.positionX));
        out.put16(std::uint16_t(a.positionY));
    } else if constexpr (Tag == ROTR) {
        out.put16(std::uint16_t(a.rotateStart));
        out.put16(std::uint16_t(a.rotateTurns));
        out.put16(std::uint16_t(a.rotateEnd));
    } else if constexpr (Tag == SCAL) {
        out.put16(std::uint16_t(a.scaleStart));
        out.put16(std::uint16_t(a.scaleEnd));
    } else if constexpr (Tag == BSTR) {
        out.put16(std::uint16_t(a.stretchStartWidth));
        out.put16(std::uint16_t(a.stretchStartHeight));
        out.put16(std::uint16_t(a.stretchEndWidth));
        out.put16(std::uint16_t(a.stretchEndHeight));
    } else if constexpr (Tag == LAYR) {
        out.put8(a.layer);
    } else if constexpr (Tag == COLR) {
        out.put32(a.penColour);
        out.put32(a.fillColour);
    } else if constexpr (Tag == TRAN) {
        out.put8(a.keyColour);
    } else if constexpr (Tag == BROP) {
        out.put8(a.blitMode);
        out.put8(a.blitKeyColour);
    } else if constexpr (Tag == GRAD) {
        out.put16(std::uint16_t(a.gradientKind));
        for (const auto value : a.gradientValues)
            out.put32(std::uint32_t(value));
    } else if constexpr (Tag == PALA) {
        out.put8(a.paletteFirst);
        out.put8(a.paletteLast);
        out.put16(a.palettePeriod);
    } else if constexpr (Tag == VOLS) {
        out.put8(a.volumeStart);
        out.put8(a.volumeEnd);
        out.put8(a.balanceStart);
        out.put8(a.balanceEnd);
    } else if constexpr (Tag == WAIT) {
        out.put32(a.conditions & ~ConditionFlags(1)); // bit 0 is never stored
    } else if constexpr (Tag == LOOP) {
        out.put32(a.conditions);
        out.put16(a.loopRepeatCount);
    } else if constexpr (Tag == TMPO) {
        out.put16(a.tempo);
    } else if constexpr (Tag == TEST) {
        out.put16(std::uint16_t(a.testInvert));
        out.put16(std::uint16_t(a.testLeft));
        out.put16(std::uint16_t(a.testTop));
        out.put16(std::uint16_t(a.testRight));
        out.put16(std::uint16_t(a.testBottom));
    } else if constexpr (Tag == TRNS) {
        out.put16(std::uint16_t(a.transitionKind));
        out.put16(std::uint16_t(a.transitionSteps));
    } else if constexpr (Tag == PAMB) {
        out.put16(std::uint16_t(a.mirrorFlags));
    } else if constexpr (Tag == LINE) {
        out.put16(std::uint16_t(a.lineWidth));
    }
}

template <ActionKindTag Tag> void serializeFixed(EngineAction& a, SerializeContext& ctx) {
    if (ctx.reading()) {
        FieldReader in(ctx.take(kFixedSize<Tag>));
        readFixed<Tag>(a, in);
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(Tag));
    writeFixed<Tag>(a, ctx);
    ctx.endChunk(start);
}

void serializePath(EngineAction& a, SerializeContext& ctx) {
    if (ctx.reading()) {
        a.path = readPoints(ctx.take(ctx.bodyLength() / 4 * 4));
        return;
    }
    const std::size_t start = ctx.beginChunk(std::uint32_t(ActionKindTag::PATH));
    writePoints(ctx, a.path);
    ctx.endChunk(start);
}

void serializeLink(EngineAction& a, SerializeContext& ctx) {
    constexpr std::size_t kLinkFixed = 12;
    if (ctx.reading()) {
        FieldReader in(ctx.take(kLinkFixed));
        in.i16(a.linkLeft);
        in.i16(a.linkTop);
        in.i16(a.linkRight);
        in.i16(a.linkBottom);
        in.i16(a.linkKind);
        in.u16(a.linkTarget);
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
        ctx.putText(a.linkText.value_or(std::string()));
    }
    ctx.endChunk(start);
}

void noObjectSerialize(EngineObject&, SerializeContext&) {}
void noActionSerialize(EngineAction&, SerializeContext&) {}

} // namespace

ObjectSerializeFn objectSerializer(std::uint32_t typeTag) {
    using enum ObjectTypeTag;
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
    return noActionSerialize;
}

} // namespace engine
