// The plain chunk stream of an animation: the reader that turns it into a document
// (all or nothing) and the writer that turns a document back into it.

#include "animation_file.h"

#include <algorithm>
#include <new>
#include <optional>

#include "../host/message_host.h"
#include "animation_format.h"
#include "background.h"
#include "byte_order.h"
#include "engine_document.h"
#include "four_cc.h"
#include "picture_conversion.h"
#include "serialize_context.h"

namespace engine {
namespace {

constexpr std::uint32_t kStageTag = fourCC("STAG");
constexpr std::uint32_t kBackgroundTag = fourCC("BACK");
constexpr std::uint32_t kGlobalScaleTag = fourCC("GSCL");
constexpr std::uint32_t kRecipientsTag = fourCC("RECP");
constexpr std::uint32_t kFileTag = fourCC("FILE");
constexpr std::uint32_t kScriptsTag = fourCC("SCPT");
constexpr std::uint32_t kLabelTag = fourCC("LABL");

namespace label_target {
constexpr std::uint8_t kObject = 1;
constexpr std::uint8_t kAction = 2;
constexpr std::uint8_t kScript = 3;
} // namespace label_target

// ---- reading --------------------------------------------------------------------------

// Thrown inside the parser for a rule the file breaks.
struct Refusal {
    LoadError error;
};

void refuse(LoadError error = LoadError::BadOrCorrupted) {
    throw Refusal{error};
}

// Reads the stage header chunk: the 18-byte header (if fewer arrive the chunk ends
// there), the palette number moved out of the flags, then the info text.
void readStage(EngineDocument& doc, SerializeContext& ctx) {
    const auto header = ctx.take(StageHeader::kSize);
    if (header.size() < StageHeader::kSize) {
        // The stream ends inside the header: the bytes that came replace the header's
        // first bytes; nothing else happens (the stage is checked once all is read).
        auto bytes = doc.stage.toBytes();
        std::copy(header.begin(), header.end(), bytes.begin());
        doc.stage = StageHeader::fromBytes(bytes);
        return;
    }
    doc.stage = StageHeader::fromBytes(header.first<StageHeader::kSize>());
    // Playback allocates stage-sized frames: the stage obeys the picture limits.
    if (!stageFits(doc.stage, ctx.maxImagePixels)) {
        refuse();
    }
    doc.paletteNumber = std::uint16_t((doc.stage.flags & stage_flags::kPaletteNumberMask) >>
                                      stage_flags::kPaletteNumberShift);
    doc.stage.flags &= std::uint16_t(~stage_flags::kPaletteNumberMask);
    const std::uint32_t rest =
        ctx.bodyLength() > StageHeader::kSize ? ctx.bodyLength() - StageHeader::kSize : 0;
    doc.infoText = textBeforeNul(ctx.take(rest));
}

// Stores the background kind and colours; true when there is a background to build.
// The image itself is built once the whole stream is read (buildBackground), so that
// it has the final stage's size and a file cannot have it dithered over and over.
bool readBackground(EngineDocument& doc, SerializeContext& ctx) {
    FieldReader in(ctx.take(6));
    std::uint16_t kind = 0;
    const auto colours = (in.u16(kind), in.bytes(4));
    if (colours.empty() || kind == background_kind::kNone) {
        return false;
    }
    doc.backgroundKind = kind;
    std::copy(colours.begin(), colours.end(), doc.backgroundColours.begin());
    return true;
}

void buildBackground(EngineDocument& doc, std::size_t maxPixels) {
    if (!stageFits(doc.stage, maxPixels) || !allocateBackground(doc)) {
        refuse(); // a stage too large (or not positive) for a background image
    }
    makeBackground(doc);
}

// The type and count are two fixed bytes; the strings follow one by one until the
// count is met or the body is used up. Only what was read is consumed.
void readRecipients(EngineDocument& doc, SerializeContext& ctx) {
    FieldReader head(ctx.take(2));
    std::uint8_t type = 0, count = 0;
    if (!(head.u8(type) && head.u8(count))) {
        return;
    }
    doc.recipientType = type;
    const std::size_t start = ctx.position;
    const std::size_t body = ctx.bodyLength() > 2 ? ctx.bodyLength() - 2 : 0;
    auto rest = ctx.take(body);
    std::size_t used = 0;
    for (std::size_t i = 0; i <= count && used < rest.size(); ++i) {
        std::string text = textBeforeNul(rest.subspan(used));
        used = std::min(rest.size(), used + text.size() + 1);
        if (i == 0) {
            doc.firstRecipient = std::move(text);
        } else {
            doc.recipients.push_back(std::move(text));
        }
    }
    ctx.position = start + used;
}

void readScripts(EngineDocument& doc, SerializeContext& ctx) {
    FieldReader in(ctx.takeBody());
    while (in.remaining() > 0) {
        if (doc.scripts.size() >= kMaxRecords) {
            refuse();
        }
        auto script = createScript();
        if (!readScriptRecord(in, *script)) {
            refuse(); // a record cut off by the end of the chunk
        }
        doc.scripts.push_back(std::move(script));
    }
}

void readLabel(EngineDocument& doc, SerializeContext& ctx) {
    FieldReader in(ctx.take(4));
    std::uint8_t target = 0, labelByte = 0;
    std::uint16_t index = 0;
    const bool complete = in.u8(target) && in.u8(labelByte) && in.u16(index);
    const std::uint32_t rest = ctx.bodyLength() > 4 ? ctx.bodyLength() - 4 : 0;
    std::string text = textBeforeNul(ctx.take(rest));
    if (!complete) {
        return;
    }
    // An unknown target kind or an index beyond its list: the text is discarded.
    if (target == label_target::kObject && index < doc.objects.size()) {
        doc.objects[index]->label = std::move(text);
        doc.objects[index]->labelByte = labelByte;
    } else if (target == label_target::kAction && index < doc.actions.size()) {
        doc.actions[index]->label = std::move(text);
        doc.actions[index]->labelByte = labelByte;
    } else if (target == label_target::kScript && index < doc.scripts.size()) {
        doc.scripts[index]->label = std::move(text);
        doc.scripts[index]->labelByte = labelByte;
    }
}

// Every index a script or group holds must name a record of the file, so playback
// never has to trust one.
void checkIndices(const EngineDocument& doc) {
    const auto check = [&](const EngineScript& script) {
        for (const auto index : script.objectIndices) {
            if (index >= doc.objects.size())
                refuse();
        }
        for (const auto index : script.actionIndices) {
            if (index >= doc.actions.size())
                refuse();
        }
    };
    for (const auto& script : doc.scripts) {
        check(*script);
    }
    for (const auto& object : doc.objects) {
        for (const auto& script : object->groupScripts) {
            check(*script);
        }
    }
}

// Parses the chunks of a plain stream into `doc` until a chunk header no longer fits.
void parsePlainStream(EngineDocument& doc, std::span<const std::uint8_t> plain,
                      const LoadOptions& options) {
    SerializeContext ctx;
    ctx.direction = SerializeContext::Direction::Read;
    ctx.stream = plain;
    ctx.imageBudget = std::min(decodedImageBudget(plain.size()), options.maxDecodedImageBytes);
    ctx.maxImagePixels = options.maxImagePixels;
    bool background = false;
    std::size_t position = 0;
    while (plain.size() - position >= kChunkHeaderSize) {
        const std::uint32_t tag = loadLE32(&plain[position]);
        const std::uint32_t length = loadLE32(&plain[position + 4]);
        if (length < kChunkHeaderSize) {
            refuse(); // a length that cannot even cover its own header
        }
        ctx.position = position + kChunkHeaderSize;
        ctx.chunkLength = length;
        ctx.refused = false;
        if (tag == kPlainTag) {
            doc.headerText = textBeforeNul(ctx.takeBody());
        } else if (tag == kStageTag) {
            readStage(doc, ctx);
        } else if (tag == kBackgroundTag) {
            background = readBackground(doc, ctx) || background;
        } else if (tag == kGlobalScaleTag) {
            FieldReader(ctx.take(2)).u16(doc.globalScale);
        } else if (tag == kRecipientsTag) {
            readRecipients(doc, ctx);
        } else if (tag == kFileTag) {
            doc.fileList.push_back(textBeforeNul(ctx.takeBody()));
        } else if (tag == kScriptsTag) {
            readScripts(doc, ctx);
        } else if (tag == kLabelTag) {
            readLabel(doc, ctx);
        } else if (isKnownObjectType(tag)) {
            if (doc.objects.size() >= kMaxRecords) {
                refuse();
            }
            doc.objects.push_back(createObject(&doc, tag));
            EngineObject& object = *doc.objects.back();
            object.ops.serialize(object, ctx);
        } else if (isKnownActionKind(tag)) {
            if (doc.actions.size() >= kMaxRecords) {
                refuse();
            }
            doc.actions.push_back(createAction(tag));
            EngineAction& action = *doc.actions.back();
            action.ops.serialize(action, ctx);
        } else {
            refuse(); // an unknown tag
        }
        if (ctx.refused) {
            refuse();
        }
        position = ctx.position;
    }
    checkIndices(doc);
    // The stage the document ends with, read or kept from the caller's document.
    if (!stageFits(doc.stage, options.maxImagePixels)) {
        refuse();
    }
    if (background) {
        buildBackground(doc, options.maxImagePixels);
    }
}

void report(LoadError error, const LoadOptions& options) {
    if (!options.reportErrors || error == LoadError::None) {
        return;
    }
    try {
        host::Message message;
        message.type = host::MessageType::Plain; // an OK button and no icon
        message.text = std::string(loadErrorMessage(error));
        message.caption = std::string(kLoaderCaption);
        message.buttons = host::buttons::kOK;
        host::messageHost().show(message);
    } catch (const std::bad_alloc&) {
    }
}

// Moves what a scratch document read into the caller's document: the stage and the
// single values replace, the lists are appended.
void adopt(EngineDocument& target, EngineDocument& scratch) {
    target.stage = scratch.stage;
    target.paletteNumber = scratch.paletteNumber;
    target.headerText = std::move(scratch.headerText);
    target.infoText = std::move(scratch.infoText);
    target.backgroundKind = scratch.backgroundKind;
    target.backgroundColours = scratch.backgroundColours;
    target.backgroundImage = std::move(scratch.backgroundImage);
    target.globalScale = scratch.globalScale;
    target.recipientType = scratch.recipientType;
    target.firstRecipient = std::move(scratch.firstRecipient);
    for (auto& object : scratch.objects) {
        object->document = &target;
        target.objects.push_back(std::move(object));
    }
    for (auto& action : scratch.actions) {
        target.actions.push_back(std::move(action));
    }
    for (auto& script : scratch.scripts) {
        target.scripts.push_back(std::move(script));
    }
    for (auto& text : scratch.fileList) {
        target.fileList.push_back(std::move(text));
    }
    for (auto& text : scratch.recipients) {
        target.recipients.push_back(std::move(text));
    }
    scratch.objects.clear();
    scratch.actions.clear();
    scratch.scripts.clear();
}

// Reads `bytes` into a scratch document that starts from the target's single values,
// so that a refused file never touches the target's lists.
LoadError readInto(EngineDocument& target, std::span<const std::uint8_t> bytes,
                   const LoadOptions& options) {
    if (bytes.size() < kChunkHeaderSize) {
        return LoadError::Invalid;
    }
    const std::uint32_t tag = loadLE32(bytes.data());
    if (tag != kPlainTag && tag != kWrapperTag) {
        return LoadError::Invalid;
    }
    std::vector<std::uint8_t> inflated;
    std::span<const std::uint8_t> plain = bytes;
    if (tag == kWrapperTag) {
        if (const LoadError error = unwrapCompressed(bytes, inflated); error != LoadError::None) {
            return error;
        }
        plain = inflated;
    } else if (bytes.size() > kMaxPlainStreamSize) {
        return LoadError::BadOrCorrupted;
    }

    EngineDocument scratch;
    scratch.stage = target.stage;
    scratch.paletteNumber = target.paletteNumber;
    scratch.headerText = target.headerText;
    scratch.infoText = target.infoText;
    scratch.backgroundKind = target.backgroundKind;
    scratch.backgroundColours = target.backgroundColours;
    scratch.globalScale = target.globalScale;
    scratch.recipientType = target.recipientType;
    scratch.firstRecipient = target.firstRecipient;
    try {
        parsePlainStream(scratch, plain, options);
    } catch (const Refusal& refusal) {
        return refusal.error;
    }
    if (scratch.backgroundImage.empty()) {
        scratch.backgroundImage = std::move(target.backgroundImage);
    }
    adopt(target, scratch);
    return LoadError::None;
}

// ---- writing --------------------------------------------------------------------------

void writeLabel(SerializeContext& ctx, std::uint8_t target, std::size_t index,
                const std::optional<std::string>& label, std::uint8_t labelByte) {
    if (!label || index > 0xFFFF) {
        return;
    }
    const std::size_t start = ctx.beginChunk(kLabelTag);
    ctx.put8(target);
    ctx.put8(labelByte);
    ctx.put16(std::uint16_t(index));
    ctx.putText(*label);
    ctx.endChunk(start);
}

} // namespace

std::string_view loadErrorMessage(LoadError error) {
    switch (error) {
    case LoadError::None: return "";
    case LoadError::Invalid: return "Invalid Zinga File";
    case LoadError::Corrupted: return "Corrupted Zinga File";
    case LoadError::BadLength: return "Corrupted Zinga File (Bad Length)";
    case LoadError::BadOrCorrupted: return "Bad or Corrupted Zinga File";
    }
    return "Bad or Corrupted Zinga File";
}

LoadError readAnimation(EngineDocument& document, std::span<const std::uint8_t> bytes,
                        const LoadOptions& options) {
    LoadError error = LoadError::None;
    try {
        error = readInto(document, bytes, options);
    } catch (const std::bad_alloc&) {
        error = LoadError::BadOrCorrupted;
    }
    if (error != LoadError::None) {
        report(error, options);
        clearDocument(document);
        return error;
    }
    prepareDocument(document);
    return LoadError::None;
}

LoadError loadAnimation(EngineDocument& document, std::span<const std::uint8_t> bytes,
                        const LoadOptions& options) {
    clearDocument(document);
    return readAnimation(document, bytes, options);
}

std::vector<std::uint8_t> writePlainStream(const EngineDocument& document) {
    std::vector<std::uint8_t> out;
    SerializeContext ctx;
    ctx.direction = SerializeContext::Direction::Write;
    ctx.output = &out;

    std::size_t start = ctx.beginChunk(kPlainTag);
    ctx.putText(document.headerText);
    ctx.endChunk(start);

    start = ctx.beginChunk(kStageTag);
    StageHeader stage = document.stage;
    stage.flags &= std::uint16_t(~stage_flags::kPaletteNumberMask);
    ctx.putBytes(stage.toBytes());
    ctx.putText(document.infoText);
    ctx.endChunk(start);

    if (document.backgroundKind != background_kind::kNone) {
        start = ctx.beginChunk(kBackgroundTag);
        ctx.put16(document.backgroundKind);
        ctx.putBytes(document.backgroundColours);
        ctx.endChunk(start);
    }
    if (document.globalScale != 100) {
        start = ctx.beginChunk(kGlobalScaleTag);
        ctx.put16(document.globalScale);
        ctx.endChunk(start);
    }
    if (!document.recipients.empty()) {
        // The count is one byte: a longer list keeps its first 255 after the first.
        const std::size_t count = std::min<std::size_t>(document.recipients.size(), 255);
        start = ctx.beginChunk(kRecipientsTag);
        ctx.put8(document.recipientType);
        ctx.put8(std::uint8_t(count));
        ctx.putText(document.firstRecipient);
        for (std::size_t i = 0; i < count; ++i) {
            ctx.putText(document.recipients[i]);
        }
        ctx.endChunk(start);
    }
    for (const auto& text : document.fileList) {
        start = ctx.beginChunk(kFileTag);
        ctx.putText(text);
        ctx.endChunk(start);
    }
    // The operations take records by reference for both directions; writing only
    // reads them.
    for (const auto& object : document.objects) {
        object->ops.serialize(const_cast<EngineObject&>(*object), ctx);
    }
    for (const auto& action : document.actions) {
        action->ops.serialize(const_cast<EngineAction&>(*action), ctx);
    }
    if (!document.scripts.empty()) {
        start = ctx.beginChunk(kScriptsTag);
        for (const auto& script : document.scripts) {
            writeScriptRecord(ctx, *script);
        }
        ctx.endChunk(start);
    }
    for (std::size_t i = 0; i < document.objects.size(); ++i) {
        writeLabel(ctx, label_target::kObject, i, document.objects[i]->label,
                   document.objects[i]->labelByte);
    }
    for (std::size_t i = 0; i < document.actions.size(); ++i) {
        writeLabel(ctx, label_target::kAction, i, document.actions[i]->label,
                   document.actions[i]->labelByte);
    }
    for (std::size_t i = 0; i < document.scripts.size(); ++i) {
        writeLabel(ctx, label_target::kScript, i, document.scripts[i]->label,
                   document.scripts[i]->labelByte);
    }
    return out;
}

std::vector<std::uint8_t> saveAnimation(const EngineDocument& document) {
    return wrapCompressed(writePlainStream(document));
}

} // namespace engine
