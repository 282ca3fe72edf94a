// zinga-tool import: brings a picture, sound or music file into a new animation as
// the editor's Import menu does, and writes it as an object file; for pictures,
// optionally also the 8-bit result as a PNG in the engine palette.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/four_cc.h"
#include "core/picture_conversion.h"
#include "document_adapter.h"
#include "picture_import.h"
#include "playback_output.h"
#include "png_writer.h"
#include "sound_convert.h"
#include "sound_import.h"

namespace tool {
namespace {

namespace adapter = zipict::adapter;

enum class ImportKind { Picture, Music, Sound };

// The editor's accepted endings per import kind, compared in lower case.
bool kindForPath(const std::string& path, ImportKind& kind) {
    std::string ending = std::filesystem::path(path).extension().string();
    for (char& c : ending) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ending == ".bmp" || ending == ".tif" || ending == ".jpg" || ending == ".pcx" ||
        ending == ".png" || ending == ".gif" || ending == ".webp" || ending == ".heic" ||
        ending == ".heif") {
        kind = ImportKind::Picture;
    } else if (ending == ".mid") {
        kind = ImportKind::Music;
    } else if (ending == ".wav" || ending == ".mp3" || ending == ".ogg" || ending == ".oga" ||
               ending == ".opus" || ending == ".flac") {
        kind = ImportKind::Sound;
    } else {
        return false;
    }
    return true;
}

// A new period's first free layer.
constexpr std::uint8_t kFirstFreeLayer = 62;
constexpr std::uint16_t kSoundFrames = 40;

// Builds the item around the imported object as the editor does: a group (origin at
// the picture's centre, or 0, 0) whose one-frame group script holds the object and
// the kind's action (Layer, Wait or Vols), shown by a document script (with a
// Position action for a picture). A picture or animation with transparent pixels
// also gets a Transparency action with its key colour in the group script. Returns
// false when the document refuses a record.
bool buildItem(engine::EngineDocument& document, ImportKind kind, int object,
               const std::string& name, int keyColour) {
    int action = -1;
    int transparency = -1;
    int position = -1;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::uint16_t scriptLength = 1;
    std::string label = name;
    switch (kind) {
    case ImportKind::Picture: {
        const engine::EngineObject& picture = *document.objects[std::size_t(object)];
        action = adapter::createActionLayer(document, kFirstFreeLayer);
        originX = std::int32_t(std::lround(picture.width / 2.0));
        originY = std::int32_t(std::lround(picture.height / 2.0));
        if (picture.type == std::uint32_t(engine::ObjectTypeTag::SPRT)) {
            scriptLength = std::max<std::uint16_t>(picture.frameCount, 1); // one round
        }
        position = adapter::createActionPos(document, originX + 10, originY + 10);
        if (position < 0) {
            return false;
        }
        if (keyColour >= 0) {
            transparency = adapter::createActionTran(document, std::uint8_t(keyColour));
            if (transparency < 0) {
                return false;
            }
        }
        label += "_CHARACTER";
        break;
    }
    case ImportKind::Music:
        action = adapter::createActionWait(document, 17, 255);
        label += "_MUSIC";
        break;
    case ImportKind::Sound:
        action = adapter::createActionVols(document, 100, 100, 100, 100);
        scriptLength = kSoundFrames;
        label += "_SOUND";
        break;
    }
    const int group = adapter::createObjectGroup(document, 2, originX, originY);
    if (action < 0 || group < 0) {
        return false;
    }
    engine::EngineScript* groupScript = adapter::createGroupScript(document, group, 0, 1);
    const int script = adapter::createNewScript(document, 0, scriptLength);
    return groupScript && script >= 0 && adapter::addScriptObject(*groupScript, object) &&
           adapter::addScriptAction(*groupScript, action) &&
           (transparency < 0 || adapter::addScriptAction(*groupScript, transparency)) &&
           adapter::addObjectToScript(document, script, group) &&
           (position < 0 || adapter::addActionToScript(document, script, position)) &&
           adapter::setObjectLabel(document, group, label);
}

// Writes an 8-bit picture object (bottom-up rows), or a sprite's first frame, as an
// indexed PNG, top row first, through a temporary file in the same folder renamed into
// place.
bool writePng(const engine::EngineObject& picture, const engine::Palette& palette, int keyColour,
              const std::string& path, std::string& error) {
    const bool sprite = picture.type == std::uint32_t(engine::ObjectTypeTag::SPRT);
    const std::vector<std::uint8_t>& pixels = sprite ? picture.firstFrameImage : picture.data;
    if (pixels.size() < engine::strideFor(picture.width) * picture.height) {
        error = "the picture has no pixels to write";
        return false;
    }
    PngPicture png;
    png.width = picture.width;
    png.height = picture.height;
    png.palette = sprite ? &picture.palette : &palette;
    png.transparentIndex = keyColour;
    png.rowFromTop = [&](std::uint32_t y) {
        return pixels.data() + std::size_t(picture.height - 1 - y) * picture.rowStride;
    };
    return writePngFile(path, png, error);
}

int failWith(const std::string& reason) {
    std::fprintf(stderr, "zinga-tool import: %s\n", reason.c_str());
    return 1;
}

int runImport(std::span<const std::string_view> args) {
    std::string input;
    std::string output;
    std::string pngPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--png" && i + 1 < args.size()) {
            pngPath = std::string(args[++i]);
        } else if (input.empty()) {
            input = std::string(args[i]);
        } else if (output.empty()) {
            output = std::string(args[i]);
        } else {
            input.clear();
            break;
        }
    }
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "usage: zinga-tool import FILE OUT.zob [--png OUT.png]\n");
        return 2;
    }
    ImportKind kind{};
    if (!kindForPath(input, kind)) {
        return failWith("unsupported file type: " + input);
    }
    if (!pngPath.empty() && kind != ImportKind::Picture) {
        return failWith("--png applies to pictures only");
    }

    auto document = engine::createDocument();
    zipict::ImportOutcome outcome;
    switch (kind) {
    case ImportKind::Picture: outcome = zipict::importPicture(*document, input); break;
    case ImportKind::Music: outcome = zipict::importMusic(*document, input); break;
    case ImportKind::Sound: outcome = zipict::importSoundFile(*document, input); break;
    }
    if (!outcome.status.ok()) {
        return failWith(input + ": " + outcome.status.detail);
    }
    if (!outcome.notice.empty()) {
        std::fprintf(stderr, "zinga-tool import: %s: %s\n", input.c_str(), outcome.notice.c_str());
    }
    const std::string name = std::filesystem::path(input).stem().string();
    if (!buildItem(*document, kind, outcome.index, name, outcome.keyColour)) {
        return failWith("the document could not hold the imported item");
    }
    std::string error;
    if (!engine::saveAnimationFile(*document, output, &error)) {
        return failWith(error);
    }
    if (!pngPath.empty() && !writePng(*document->objects[std::size_t(outcome.index)],
                                      document->enginePalette, outcome.keyColour, pngPath, error)) {
        return failWith(error);
    }
    return 0;
}

const CommandRegistration registration({
    "import",
    "import FILE OUT.zob [--png OUT.png]",
    "Imports a picture (.bmp, .pcx, .tif, .jpg, .png, .gif, .webp, .heic, .heif),\n"
    "music (.mid) or sound (.wav, .mp3, .ogg, .oga, .opus, .flac) into a new animation\n"
    "as the editor's Import menu does and writes it as an object file. An animated GIF\n"
    "or WebP becomes an animated character. Sounds are converted to 16-bit PCM of at\n"
    "most 22050 samples per second; a long one is shortened, with a note on stderr.\n"
    "--png also writes an imported picture (an animation's first frame) as an 8-bit\n"
    "PNG in the engine palette, its transparent pixels transparent.\n"
    "Exits with 1 and a one-line reason when the file cannot be imported.",
    runImport,
});

} // namespace
} // namespace tool
