// zinga-tool info: a JSON summary of an animation file as the engine loads it.

#include <cstdio>
#include <string>

#include "commands.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/four_cc.h"

namespace tool {
namespace {

using engine::ActionKindTag;
using engine::ObjectTypeTag;

// A JSON writer just big enough for the summary: texts are 8-bit and are shown as
// Latin-1 characters.
class Json {
public:
    std::string text;

    Json& str(std::string_view s) {
        text += '"';
        for (const unsigned char c : s) {
            switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                    text += escaped;
                } else {
                    text += char(c);
                }
            }
        }
        text += '"';
        return *this;
    }
    Json& num(long long value) {
        text += std::to_string(value);
        return *this;
    }
    Json& key(std::string_view name) {
        comma();
        str(name);
        text += ':';
        m_first = true; // the value follows without a comma
        m_afterKey = true;
        return *this;
    }
    Json& open(char bracket) {
        comma();
        text += bracket;
        m_first = true;
        return *this;
    }
    Json& close(char bracket) {
        text += bracket;
        m_first = false;
        return *this;
    }
    // A value in an array or after a key.
    template <typename F> Json& value(F&& write) {
        comma();
        write(*this);
        m_first = false;
        return *this;
    }
    Json& field(std::string_view name, long long v) {
        key(name);
        return value([&](Json& j) { j.num(v); });
    }
    Json& field(std::string_view name, std::string_view v) {
        key(name);
        return value([&](Json& j) { j.str(v); });
    }
    template <typename T> Json& list(std::string_view name, const T& values) {
        key(name).open('[');
        for (const auto v : values)
            value([&](Json& j) { j.num(static_cast<long long>(v)); });
        return close(']');
    }

private:
    void comma() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first)
            text += ',';
        m_first = false;
    }
    bool m_first = true;
    bool m_afterKey = false;
};

void label(Json& j, const std::optional<std::string>& text, std::uint8_t labelByte) {
    if (text) {
        j.field("label", *text);
        j.field("labelByte", labelByte);
    } else {
        j.key("label").value([](Json& v) { v.text += "null"; });
    }
}

void script(Json& j, const engine::EngineScript& s, std::size_t index) {
    j.open('{');
    j.field("index", (long long)index);
    label(j, s.label, s.labelByte);
    j.field("start", s.start).field("length", s.length);
    j.list("objects", s.objectIndices).list("actions", s.actionIndices);
    j.close('}');
}

void object(Json& j, const engine::EngineObject& o, std::size_t index) {
    j.open('{');
    j.field("index", (long long)index).field("tag", engine::fourCCText(o.type));
    label(j, o.label, o.labelByte);
    switch (ObjectTypeTag{o.type}) {
    case ObjectTypeTag::BITM:
        j.field("width", o.width).field("height", o.height);
        j.field("hotSpotX", o.hotSpotX).field("hotSpotY", o.hotSpotY);
        j.field("compression", o.compression).field("paletteObject", o.paletteObject);
        break;
    case ObjectTypeTag::SPRT:
        j.field("width", o.width).field("height", o.height).field("frameCount", o.frameCount);
        j.field("hotSpotX", o.hotSpotX).field("hotSpotY", o.hotSpotY);
        j.field("dataSize", (long long)o.data.size());
        j.field("kept1", o.spriteKept1).field("kept2", o.spriteKept2);
        break;
    case ObjectTypeTag::TEXT:
        j.field("text", o.text).field("faceName", o.faceName).field("pointSize", o.pointSize);
        j.field("style", o.style).field("alignment", o.alignment);
        j.field("boxWidth", o.textBoxWidth).field("boxHeight", o.textBoxHeight);
        j.field("originX", o.textOriginX).field("originY", o.textOriginY);
        j.field("charSet", o.font.charSet).field("fontHeight", o.font.height);
        break;
    case ObjectTypeTag::SHAP:
        j.field("shapeKind", o.shapeKind)
            .field("width", o.shapeWidth)
            .field("height", o.shapeHeight);
        break;
    case ObjectTypeTag::POLY:
        j.key("points").open('[');
        for (const auto& p : o.points) {
            j.value([&](Json& v) {
                v.text += "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
            });
        }
        j.close(']');
        break;
    case ObjectTypeTag::WAVE:
        j.field("channels", o.waveFormat.channels)
            .field("bitsPerSample", o.waveFormat.bitsPerSample);
        j.field("samplesPerSecond", o.waveFormat.samplesPerSecond);
        j.field("dataSize", (long long)o.data.size());
        break;
    case ObjectTypeTag::MIDI:
    case ObjectTypeTag::MOVY: j.field("dataSize", (long long)o.data.size()); break;
    case ObjectTypeTag::PALT: break;
    case ObjectTypeTag::GRUP:
        j.field("timeMode", o.compression)
            .field("anchorX", o.hotSpotX)
            .field("anchorY", o.hotSpotY);
        j.key("scripts").open('[');
        for (std::size_t i = 0; i < o.groupScripts.size(); ++i)
            script(j, *o.groupScripts[i], i);
        j.close(']');
        break;
    case ObjectTypeTag::None: break;
    }
    j.close('}');
}

void action(Json& j, const engine::EngineAction& a, std::size_t index) {
    using enum ActionKindTag;
    j.open('{');
    j.field("index", (long long)index).field("kind", engine::fourCCText(a.kind));
    label(j, a.label, a.labelByte);
    switch (ActionKindTag{a.kind}) {
    case POSN: j.field("x", a.positionX).field("y", a.positionY); break;
    case PATH:
        j.key("points").open('[');
        for (const auto& p : a.path) {
            j.value([&](Json& v) {
                v.text += "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
            });
        }
        j.close(']');
        break;
    case ROTR:
        j.field("start", a.rotateStart).field("turns", a.rotateTurns).field("end", a.rotateEnd);
        break;
    case SCAL: j.field("start", a.scaleStart).field("end", a.scaleEnd); break;
    case BSTR:
        j.field("startWidth", a.stretchStartWidth).field("startHeight", a.stretchStartHeight);
        j.field("endWidth", a.stretchEndWidth).field("endHeight", a.stretchEndHeight);
        break;
    case LAYR: j.field("layer", a.layer); break;
    case COLR: j.field("pen", a.penColour).field("fill", a.fillColour); break;
    case TRAN: j.field("keyColour", a.keyColour); break;
    case BROP: j.field("blitMode", a.blitMode).field("keyColour", a.blitKeyColour); break;
    case GRAD: j.field("gradientKind", a.gradientKind).list("values", a.gradientValues); break;
    case PALA:
        j.field("first", a.paletteFirst)
            .field("last", a.paletteLast)
            .field("period", a.palettePeriod);
        break;
    case VOLS:
        j.field("startVolume", a.volumeStart).field("endVolume", a.volumeEnd);
        j.field("startBalance", a.balanceStart).field("endBalance", a.balanceEnd);
        break;
    case WAIT: j.field("conditions", a.conditions); break;
    case LOOP: j.field("conditions", a.conditions).field("repeatCount", a.loopRepeatCount); break;
    case LINK:
        j.field("left", a.linkLeft).field("top", a.linkTop).field("right", a.linkRight);
        j.field("bottom", a.linkBottom).field("linkKind", a.linkKind).field("target", a.linkTarget);
        if (a.linkText)
            j.field("text", *a.linkText);
        break;
    case TMPO: j.field("frameDuration", a.tempo); break;
    case TEST:
        j.field("invert", a.testInvert).field("left", a.testLeft).field("top", a.testTop);
        j.field("right", a.testRight).field("bottom", a.testBottom);
        break;
    case TRNS: j.field("transitionKind", a.transitionKind).field("steps", a.transitionSteps); break;
    case PAMB: j.field("mirrorFlags", a.mirrorFlags); break;
    case LINE: j.field("lineWidth", a.lineWidth); break;
    case None: break;
    }
    j.close('}');
}

int runInfo(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zinga-tool info FILE\n");
        return 2;
    }
    auto document = engine::createDocument();
    // A refused file is reported by the engine's message host (on standard error).
    if (engine::loadAnimationFile(*document, std::string(args[0])) != engine::LoadError::None) {
        return 1;
    }
    const engine::EngineDocument& d = *document;
    Json j;
    j.open('{');
    j.field("file", args[0]);
    j.key("stage").open('{');
    j.field("version", d.stage.version).field("flags", d.stage.flags);
    j.field("width", d.stage.width).field("height", d.stage.height);
    j.field("frameDuration", d.stage.frameDuration);
    j.field("reserved1", d.stage.reserved1).field("reserved2", d.stage.reserved2);
    j.close('}');
    j.field("headerText", d.headerText).field("infoText", d.infoText);
    j.key("background").open('{');
    j.field("kind", d.backgroundKind).list("colours", d.backgroundColours);
    j.close('}');
    j.field("globalScale", d.globalScale);
    j.key("recipients").open('{');
    j.field("type", d.recipientType).field("first", d.firstRecipient);
    j.key("others").open('[');
    for (const auto& r : d.recipients)
        j.value([&](Json& v) { v.str(r); });
    j.close(']');
    j.close('}');
    j.key("files").open('[');
    for (const auto& f : d.fileList)
        j.value([&](Json& v) { v.str(f); });
    j.close(']');
    j.key("counts").open('{');
    j.field("objects", (long long)d.objects.size()).field("actions", (long long)d.actions.size());
    j.field("scripts", (long long)d.scripts.size());
    j.close('}');
    j.key("objects").open('[');
    for (std::size_t i = 0; i < d.objects.size(); ++i)
        object(j, *d.objects[i], i);
    j.close(']');
    j.key("actions").open('[');
    for (std::size_t i = 0; i < d.actions.size(); ++i)
        action(j, *d.actions[i], i);
    j.close(']');
    j.key("scripts").open('[');
    for (std::size_t i = 0; i < d.scripts.size(); ++i)
        script(j, *d.scripts[i], i);
    j.close(']');
    j.close('}');
    std::printf("%s\n", j.text.c_str());
    return 0;
}

const CommandRegistration registration({
    "info",
    "info FILE",
    "Loads an animation (or object) file and prints a JSON summary: the stage header,\n"
    "header and info texts, background, global scale, recipients, file list, every\n"
    "object, action and script with its label and fields. Exit 1 with the engine's\n"
    "message when the file is refused.",
    runInfo,
});

} // namespace
} // namespace tool
