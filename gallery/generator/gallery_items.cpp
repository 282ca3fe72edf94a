#include "gallery_items.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "base/atomic_file.h"
#include "base/temporary_file.h"
#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/picture_conversion.h"
#include "zipict32.h"

namespace gallery {
namespace {

using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;
using engine::EngineScript;
using engine::fourCC;

std::uint16_t addObject(EngineDocument& d, std::unique_ptr<EngineObject> object) {
    d.objects.push_back(std::move(object));
    return std::uint16_t(d.objects.size() - 1);
}

std::uint16_t addAction(EngineDocument& d, std::unique_ptr<EngineAction> action) {
    d.actions.push_back(std::move(action));
    return std::uint16_t(d.actions.size() - 1);
}

std::unique_ptr<EngineAction> position(int x, int y) {
    auto a = engine::createAction(fourCC("POSN"));
    a->positionX = x;
    a->positionY = y;
    return a;
}

std::unique_ptr<EngineAction> layer(std::uint8_t value) {
    auto a = engine::createAction(fourCC("LAYR"));
    a->layer = value;
    return a;
}

// Pictures use their mask (blit mode 2); sprites, which have none, key colour 255.
std::unique_ptr<EngineAction> maskTransparency() {
    auto a = engine::createAction(fourCC("BROP"));
    a->blitMode = 2;
    a->blitKeyColour = kTransparentIndex;
    return a;
}

std::unique_ptr<EngineAction> keyTransparency() {
    auto a = engine::createAction(fourCC("TRAN"));
    a->keyColour = kTransparentIndex;
    return a;
}

std::unique_ptr<EngineObject> group(EngineDocument& d, int originX, int originY) {
    auto g = engine::createObject(&d, fourCC("GRUP"));
    g->compression = 2; // the group's scripts repeat while it is shown
    g->hotSpotX = std::int16_t(originX);
    g->hotSpotY = std::int16_t(originY);
    return g;
}

std::unique_ptr<EngineScript> script(std::uint16_t start, std::uint16_t length,
                                     std::vector<std::uint16_t> objects,
                                     std::vector<std::uint16_t> actions) {
    auto s = engine::createScript();
    s->start = start;
    s->length = length;
    s->objectIndices = std::move(objects);
    s->actionIndices = std::move(actions);
    return s;
}

std::unique_ptr<EngineObject> picture(EngineDocument& d, const IndexedImage& image) {
    auto p = engine::createObject(&d, fourCC("BITM"));
    p->width = std::uint16_t(image.width);
    p->height = std::uint16_t(image.height);
    p->rowStride = std::uint32_t(engine::strideFor(std::size_t(image.width)));
    p->data = bottomUpRows(image);
    p->paletteObject = -1;
    return p;
}

// The common frame of a one-member item: member, group with one group script of
// `memberActions`, a document script of `length` frames with `itemActions`.
DocumentPtr oneMemberItem(DocumentPtr d, std::unique_ptr<EngineObject> member, int originX,
                          int originY, std::vector<std::unique_ptr<EngineAction>> memberActions,
                          std::vector<std::unique_ptr<EngineAction>> itemActions,
                          std::uint16_t length, const std::string& label) {
    const std::uint16_t memberIndex = addObject(*d, std::move(member));
    auto g = group(*d, originX, originY);
    std::vector<std::uint16_t> groupActions;
    for (auto& a : memberActions) {
        groupActions.push_back(addAction(*d, std::move(a)));
    }
    g->groupScripts.push_back(script(0, 1, {memberIndex}, groupActions));
    g->label = label;
    const std::uint16_t groupIndex = addObject(*d, std::move(g));
    std::vector<std::uint16_t> scriptActions;
    for (auto& a : itemActions) {
        scriptActions.push_back(addAction(*d, std::move(a)));
    }
    d->scripts.push_back(script(0, length, {groupIndex}, scriptActions));
    return d;
}

template <typename... Actions>
std::vector<std::unique_ptr<EngineAction>> actionList(Actions&&... actions) {
    std::vector<std::unique_ptr<EngineAction>> out;
    (out.push_back(std::forward<Actions>(actions)), ...);
    return out;
}

// Runs an import function of the import library over bytes held in a temporary file.
int importThroughFile(EngineDocument& d, const std::vector<std::uint8_t>& bytes, const char* suffix,
                      int32_t (*load)(EngineDocument*, const char*)) {
    const base::TemporaryFileResult file = base::writeTemporaryFile("zinga-gallery", suffix, bytes);
    if (!file.status.ok()) {
        throw std::runtime_error(file.status.message);
    }
    const int index = load(&d, file.path.c_str());
    ::unlink(file.path.c_str());
    return index;
}

// Takes the object the import appended out of the document, for oneMemberItem.
std::unique_ptr<EngineObject> takeLastObject(EngineDocument& d) {
    auto object = std::move(d.objects.back());
    d.objects.pop_back();
    return object;
}

} // namespace

DocumentPtr characterItem(const std::string& name, const IndexedImage& image) {
    auto d = engine::createDocument();
    auto p = picture(*d, image);
    const int cx = int(std::lround(image.width / 2.0));
    const int cy = int(std::lround(image.height / 2.0));
    return oneMemberItem(std::move(d), std::move(p), cx, cy,
                         actionList(maskTransparency(), layer(kFirstFreeLayer)),
                         actionList(position(320, 240)), 1, name + "_CHARACTER");
}

DocumentPtr spriteItem(const std::string& name, int width, int height,
                       std::vector<std::uint8_t> flicFrames, int frameCount) {
    auto d = engine::createDocument();
    auto s = engine::createObject(d.get(), fourCC("SPRT"));
    s->width = std::uint16_t(width);
    s->height = std::uint16_t(height);
    s->frameCount = std::uint16_t(frameCount);
    s->hotSpotX = 0;
    s->hotSpotY = 0;
    s->data = std::move(flicFrames);
    if (!engine::decodeSprite(*s)) {
        throw std::runtime_error(name + ": the sprite is beyond the engine's picture limits");
    }
    return oneMemberItem(std::move(d), std::move(s), width / 2, height / 2,
                         actionList(keyTransparency(), layer(kFirstFreeLayer)),
                         actionList(position(320, 240)), std::uint16_t(frameCount),
                         name + "_CHARACTER");
}

DocumentPtr backgroundItem(const std::string& name, const IndexedImage& image) {
    auto d = engine::createDocument();
    auto p = picture(*d, image);
    return oneMemberItem(std::move(d), std::move(p), image.width / 2, image.height / 2,
                         actionList(layer(kBackgroundLayer)), actionList(position(320, 240)), 1,
                         name + "_BACKGROUND");
}

std::vector<std::pair<int, int>> allAroundBorderPositions() {
    constexpr int kStep = 54;     // cell width 50 + gap 4
    constexpr int kRowStep = 49;  // cell height 45 + gap 4
    constexpr int kRightX = 596;  // 54 x 11 + 2
    constexpr int kBottomY = 441; // 49 x 9
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k <= 11; ++k) {
        out.emplace_back(kStep * k + 2, 0);
        out.emplace_back(kStep * k + 2, kBottomY);
    }
    for (int k = 1; k <= 8; ++k) {
        out.emplace_back(2, kRowStep * k);
        out.emplace_back(kRightX, kRowStep * k);
    }
    return out;
}

DocumentPtr borderItem(const std::string& name, const IndexedImage& tile) {
    if (tile.width > kBorderCellWidth || tile.height > kBorderCellHeight) {
        throw std::runtime_error(name + ": a border tile must fit the 50 x 45 border cell");
    }
    auto d = engine::createDocument();
    const std::uint16_t tileIndex = addObject(*d, picture(*d, tile));
    auto g = group(*d, 0, 0);
    const std::uint16_t transparency = addAction(*d, maskTransparency());
    std::vector<std::uint16_t> positions;
    for (const auto& [x, y] : allAroundBorderPositions()) {
        positions.push_back(addAction(*d, position(x, y)));
    }
    const std::uint16_t layerIndex = addAction(*d, layer(kFirstFreeLayer));
    for (const std::uint16_t p : positions) {
        g->groupScripts.push_back(script(0, 1, {tileIndex}, {p, transparency, layerIndex}));
    }
    g->label = name + "_BORDER";
    const std::uint16_t groupIndex = addObject(*d, std::move(g));
    d->scripts.push_back(script(0, 1, {groupIndex}, {}));
    return d;
}

DocumentPtr effectItem(const std::string& name,
                       std::vector<std::unique_ptr<engine::EngineAction>> actions) {
    auto d = engine::createDocument();
    for (auto& a : actions) {
        a->label = name + "_EFFECT";
        addAction(*d, std::move(a));
    }
    return d;
}

DocumentPtr soundItem(const std::string& name, const std::vector<std::uint8_t>& waveFile) {
    auto d = engine::createDocument();
    if (importThroughFile(*d, waveFile, ".wav", EfxLoadSound) < 0) {
        throw std::runtime_error(name + ": the import library refused the sound");
    }
    auto wave = takeLastObject(*d);
    auto volumes = engine::createAction(fourCC("VOLS")); // full volume, centred
    return oneMemberItem(std::move(d), std::move(wave), 0, 0, actionList(std::move(volumes)), {},
                         40, name + "_SOUND");
}

DocumentPtr musicItem(const std::string& name, const std::vector<std::uint8_t>& midiFile) {
    auto d = engine::createDocument();
    if (importThroughFile(*d, midiFile, ".mid", EfxLoadMusic) < 0) {
        throw std::runtime_error(name + ": the import library refused the music");
    }
    auto music = takeLastObject(*d);
    auto wait = engine::createAction(fourCC("WAIT"));
    wait->conditions = 0x10; // until no music plays (the editor's 17; bit 0 is not stored)
    return oneMemberItem(std::move(d), std::move(music), 0, 0, actionList(std::move(wait)), {}, 1,
                         name + "_MUSIC");
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    const base::IoStatus status = base::replaceFile(path, bytes, base::FileMode::keepExisting());
    if (!status.ok()) {
        throw std::runtime_error(status.message);
    }
}

void writeGalleryItem(const std::filesystem::path& root, const std::string& categoryFolder,
                      const std::string& name, const engine::EngineDocument& item,
                      const RgbaImage& iconPicture) {
    const std::filesystem::path objectPath = root / categoryFolder / (name + ".zob");
    std::filesystem::create_directories(objectPath.parent_path());
    std::string error;
    if (!engine::saveAnimationFile(item, objectPath.string(), &error)) {
        throw std::runtime_error("cannot write " + objectPath.string() + ": " + error);
    }
    writeFileBytes(root / "Icons" / "Local" / categoryFolder / (name + ".bmp"),
                   bmpFile(iconFor(iconPicture)));
}

} // namespace gallery
