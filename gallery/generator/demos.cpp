#include "demos.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/four_cc.h"
#include "gallery_items.h"
#include "item_merge.h"
#include "ziedit32.h"

namespace gallery {
namespace {

using editlib::ItemEntry;
using engine::EngineAction;
using engine::fourCC;
using engine::Point32;

constexpr std::uint16_t kFrameDuration = 2; // thirtieths of a second: 15 frames a second

struct DocumentDeleter {
    void operator()(EngineDocument* d) const { EfxDestroy(d); }
};
using Document = std::unique_ptr<EngineDocument, DocumentDeleter>;

std::unique_ptr<EngineAction> scaleAction(int from, int to) {
    auto a = engine::createAction(fourCC("SCAL"));
    a->scaleStart = std::int16_t(from);
    a->scaleEnd = std::int16_t(to);
    return a;
}

std::unique_ptr<EngineAction> pathAction(std::vector<Point32> points) {
    auto a = engine::createAction(fourCC("PATH"));
    a->path = std::move(points);
    return a;
}

std::unique_ptr<EngineAction> colourAction(std::uint32_t rgbHex) {
    auto a = engine::createAction(fourCC("COLR"));
    // ColorRef RGB: red in the low byte.
    a->penColour = ((rgbHex >> 16) & 0xFF) | (rgbHex & 0xFF00) | ((rgbHex & 0xFF) << 16);
    a->fillColour = 0x01000000; // none
    return a;
}

// A rising, gently swaying path from the start point, `rise` pixels up.
std::vector<Point32> risingPath(int rise, int sway) {
    std::vector<Point32> p{{0, 0}};
    const int steps = 3;
    for (int k = 0; k < steps; ++k) {
        const int y0 = -rise * k / steps;
        const int y1 = -rise * (k + 1) / steps;
        const int side = k % 2 ? -sway : sway;
        p.push_back({side, y0 + (y1 - y0) / 3});
        p.push_back({side, y0 + 2 * (y1 - y0) / 3});
        p.push_back({0, y1});
    }
    return p;
}

// Across the stage from left to right, bobbing up and down.
std::vector<Point32> flightPath(int distance, int bob) {
    std::vector<Point32> p{{0, 0}};
    const int steps = 4;
    for (int k = 0; k < steps; ++k) {
        const int x0 = distance * k / steps;
        const int x1 = distance * (k + 1) / steps;
        p.push_back({x0 + (x1 - x0) / 3, -bob});
        p.push_back({x0 + 2 * (x1 - x0) / 3, bob});
        p.push_back({x1, 0});
    }
    return p;
}

// A loose loop-and-wander path for a butterfly, ending where it began.
std::vector<Point32> flutterPath(int w, int h) {
    return {{0, 0},     {w / 2, -h},      {w, -h / 2}, {w, 0},  {w, h / 2}, {w / 3, h},
            {0, h / 3}, {-w / 3, -h / 3}, {-w, -h},    {-w, 0}, {-w, h},    {-w / 4, h / 2},
            {0, 0}};
}

class DemoBuilder {
public:
    DemoBuilder(std::filesystem::path gallery, int frames, const std::string& title,
                const std::string& comment)
        : m_gallery(std::move(gallery)), m_frames(frames), m_document(EfxCreate()) {
        if (!m_document ||
            !EfxWriteStage(doc(), 640, 480, kFrameDuration, 0, title.c_str(), comment.c_str()) ||
            !EfxEditBackground(doc(), 1, 255, 0, 0, 0)) {
            throw std::runtime_error("cannot start a demo document");
        }
    }

    EngineDocument* doc() const { return m_document.get(); }
    engine::EngineDocument& model() const { return *m_document; }
    int frames() const { return m_frames; }

    bool has(const char* folder, const std::string& name) const {
        return std::filesystem::exists(m_gallery / folder / (name + ".zob"));
    }

    // Merges a gallery item; the layer counter hands out layers front to back as
    // items are added back to front.
    ItemEntry add(const char* folder, const std::string& name) {
        const std::filesystem::path path = m_gallery / folder / (name + ".zob");
        Document source(EfxCreate());
        if (!source || !EfxOpenFile(source.get(), path.string().c_str())) {
            throw std::runtime_error("cannot read the gallery item " + path.string());
        }
        const editlib::MergeResult merged = editlib::mergeItems(doc(), source.get());
        if (!merged.ok() || merged.entries.empty()) {
            throw std::runtime_error("cannot merge the gallery item " + path.string() + ": " +
                                     std::string(editlib::itemErrorMessage(merged.error)));
        }
        const ItemEntry entry = merged.entries.back();
        if (std::string_view(folder) != category::kSound &&
            std::string_view(folder) != category::kMusic) {
            setLayer(entry, std::string_view(folder) == category::kBackground ? 63 : m_layer--);
        }
        return entry;
    }

    void setLayer(const ItemEntry& item, int layer) {
        for (std::int32_t a = item.actionStart; a <= item.actionEnd; ++a) {
            if (std::string_view(EfxGetActionType(doc(), a)) == "Layer") {
                EfxEditActionLayer(EfxGetAction(doc(), a), layer);
            }
        }
    }

    // Times the item's first script and sets the Position actions of that script (not
    // those inside its group, which place its members).
    void place(const ItemEntry& item, int start, int length, int x, int y) {
        EfxSetScriptTiming(doc(), item.scriptStart, start, std::min(length, m_frames - start));
        for (std::int32_t k = 0; k < EfxGetScriptActionCount(doc(), item.scriptStart); ++k) {
            const std::int32_t a = EfxGetScriptActionIndex(doc(), item.scriptStart, k);
            if (std::string_view(EfxGetActionType(doc(), a)) == "Position") {
                EfxEditActionPos(EfxGetAction(doc(), a), x, y);
            }
        }
    }

    // A further stretch of time for the item: a new document script showing its group
    // at (x, y) with its own actions. Returns the script's index.
    int segment(ItemEntry& item, int start, int length, int x, int y) {
        const int script = EfxCreateNewScript(doc(), start, std::min(length, m_frames - start));
        const int position = EfxCreateActionPos(doc(), x, y);
        if (script < 0 || position < 0 || !EfxAddObjectToScript(doc(), script, item.objectEnd) ||
            !EfxAddActionToScript(doc(), script, position)) {
            throw std::runtime_error("cannot extend a demo item");
        }
        item.scriptEnd = script;
        item.actionEnd = position;
        return script;
    }

    // Mirrors the item left to right in all its scripts.
    void mirror(ItemEntry& item) {
        const int action = EfxCreateActionMirror(doc(), 1);
        for (std::int32_t s = item.scriptStart; s <= item.scriptEnd; ++s) {
            EfxAddActionToScript(doc(), s, action);
        }
        item.actionEnd = action;
    }

    void addAction(int script, std::unique_ptr<EngineAction> action) {
        model().actions.push_back(std::move(action));
        EfxAddActionToScript(doc(), script, EfxGetActionCount(doc()) - 1);
    }

    void applyGalleryEffect(ItemEntry& item, const std::string& name) {
        const std::filesystem::path path = m_gallery / category::kEffect / (name + ".zob");
        Document effect(EfxCreate());
        if (!effect || !EfxOpenFile(effect.get(), path.string().c_str()) ||
            editlib::applyEffect(doc(), item, effect.get(), name) != editlib::ItemError::None) {
            throw std::runtime_error("cannot apply the gallery effect " + path.string());
        }
    }

    // A one-line text centred on (x, y), in `colour` with a one-pixel-wide dark rim
    // (four offset copies behind it), as one group item.
    ItemEntry text(const std::string& words, int pixelHeight, const char* face, bool italic,
                   std::uint32_t colour, std::uint32_t rimColour, int start, int x, int y) {
        EfxFontDescription font{};
        font.height = -pixelHeight;
        font.weight = 700;
        font.italic = italic ? 1 : 0;
        std::snprintf(font.faceName, sizeof font.faceName, "%s", face);
        const int boxWidth = 636;
        const int boxHeight = pixelHeight * 3 / 2;
        ItemEntry item;
        item.objectStart = EfxGetObjectCount(doc());
        item.actionStart = EfxGetActionCount(doc());
        std::vector<int> members;
        for (int copy = 0; copy < 5; ++copy) {
            const int t = EfxCreateObjectText(doc(), words.c_str(), &font);
            if (t < 0 || !EfxSetObjectTextOptions(EfxGetObject(doc(), t), boxWidth / 2,
                                                  boxHeight / 2, boxWidth, boxHeight, 4)) {
                throw std::runtime_error("cannot make a demo text");
            }
            members.push_back(t);
        }
        const int group = EfxCreateObjectGroup(doc(), 2, 0, 0);
        const int rimLayer = EfxCreateActionLayer(doc(), m_layer--); // behind the letters
        const int layer = EfxCreateActionLayer(doc(), m_layer--);
        if (group < 0 || layer < 0 || rimLayer < 0) {
            throw std::runtime_error("cannot make a demo text");
        }
        const int offsets[5][2] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {0, 0}};
        for (int copy = 0; copy < 5; ++copy) {
            EngineScript* s = EfxCreateScript(doc());
            const int position = EfxCreateActionPos(doc(), offsets[copy][0], offsets[copy][1]);
            model().actions.push_back(colourAction(copy < 4 ? rimColour : colour));
            const int paint = EfxGetActionCount(doc()) - 1;
            const int ownLayer = copy < 4 ? rimLayer : layer;
            if (!s || position < 0 || !EfxEditScriptTiming(s, 0, 1) ||
                EfxAddObjectGroupScript(EfxGetObject(doc(), group), s) < 0 ||
                !EfxAddScriptObject(doc(), s, members[std::size_t(copy)]) ||
                !EfxAddScriptAction(doc(), s, position) || !EfxAddScriptAction(doc(), s, paint) ||
                !EfxAddScriptAction(doc(), s, ownLayer)) {
                throw std::runtime_error("cannot make a demo text");
            }
        }
        EfxSetObjectLabel(doc(), group, (words.substr(0, 8) + "_TEXTOBJECT").c_str(), 0);
        const int script = EfxCreateNewScript(doc(), start, m_frames - start);
        const int position = EfxCreateActionPos(doc(), x, y);
        if (script < 0 || position < 0 || !EfxAddObjectToScript(doc(), script, group) ||
            !EfxAddActionToScript(doc(), script, position)) {
            throw std::runtime_error("cannot make a demo text");
        }
        item.objectEnd = group;
        item.actionEnd = position;
        item.scriptStart = item.scriptEnd = script;
        return item;
    }

    // The sound, started at `start` for its 40 frames.
    void sound(const std::string& name, int start) {
        if (name.empty()) {
            return;
        }
        const ItemEntry item = add(category::kSound, name);
        EfxSetScriptTiming(doc(), item.scriptStart, start, 40);
    }

    // The music over the whole animation (its group's first script as well, so that
    // it waits for the music at the end, as the editor times it).
    void music(const std::string& name) {
        if (name.empty()) {
            return;
        }
        const ItemEntry item = add(category::kMusic, name);
        EfxSetScriptTiming(doc(), item.scriptStart, 0, m_frames);
        EfxEditScriptTiming(EfxGetObjectGroupScript(EfxGetObject(doc(), item.objectEnd), 0), 0,
                            m_frames);
    }

    // The first item of a category whose name holds one of the words (any letter case),
    // or "" when there is none.
    std::string find(const char* folder, std::initializer_list<const char*> words) const {
        const std::filesystem::path dir = m_gallery / folder;
        if (!std::filesystem::is_directory(dir)) {
            return {};
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".zob") {
                names.push_back(entry.path().stem().string());
            }
        }
        std::sort(names.begin(), names.end());
        for (const char* word : words) {
            for (const std::string& name : names) {
                std::string lower = name;
                for (char& c : lower) {
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                }
                if (lower.find(word) != std::string::npos) {
                    return name;
                }
            }
        }
        return names.empty() ? std::string() : names.front();
    }

    void save(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        if (!EfxSaveFile(doc(), path.string().c_str())) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

private:
    std::filesystem::path m_gallery;
    int m_frames;
    Document m_document;
    int m_layer = 60;
};

// An item that grows into place over `growFrames` to `percent` of its size, then stays.
ItemEntry growingItem(DemoBuilder& demo, const char* folder, const std::string& name, int start,
                      int growFrames, int x, int y, int percent = 100) {
    ItemEntry item = demo.add(folder, name);
    demo.place(item, start, growFrames, x, y);
    demo.addAction(item.scriptStart, scaleAction(10, percent));
    const int rest = demo.segment(item, start + growFrames, demo.frames(), x, y);
    if (percent != 100) {
        demo.addAction(rest, scaleAction(percent, percent));
    }
    return item;
}

// An item moving along `path` from (x, y) during [start, start + length).
ItemEntry travellingItem(DemoBuilder& demo, const char* folder, const std::string& name, int start,
                         int length, int x, int y, std::vector<Point32> path) {
    ItemEntry item = demo.add(folder, name);
    demo.place(item, start, length, x, y);
    demo.addAction(item.scriptStart, pathAction(std::move(path)));
    return item;
}

ItemEntry still(DemoBuilder& demo, const char* folder, const std::string& name, int start, int x,
                int y) {
    ItemEntry item = demo.add(folder, name);
    demo.place(item, start, demo.frames() - start, x, y);
    return item;
}

void birthday(DemoBuilder& demo) {
    const int n = demo.frames();
    still(demo, category::kBackground, "Party Burst", 0, 320, 240);
    // Balloons drifting up behind everything.
    travellingItem(demo, category::kCharacter, "Balloon", 0, 70, 90, 560, risingPath(640, 30));
    travellingItem(demo, category::kCharacter, "Floating Balloon", 15, 75, 560, 580,
                   risingPath(700, 25));
    travellingItem(demo, category::kCharacter, "Balloon", 35, 70, 470, 560, risingPath(640, -30));
    // Fireworks popping in the sky.
    still(demo, category::kCharacter, "Fireworks", 20, 100, 90);
    still(demo, category::kCharacter, "Fireworks", 30, 540, 95);
    still(demo, category::kCharacter, "Confetti", 0, 320, 90);
    // The cake grows in the middle, friends bounce in beside it.
    growingItem(demo, category::kCharacter, "Birthday Cake", 0, 15, 320, 340, 150);
    ItemEntry gift = demo.add(category::kCharacter, "Gift");
    demo.place(gift, 10, n - 10, 190, 380);
    demo.applyGalleryEffect(gift, "Bounce");
    ItemEntry bear = demo.add(category::kCharacter, "Teddy Bear");
    demo.place(bear, 14, n - 14, 450, 375);
    demo.applyGalleryEffect(bear, "Bounce");
    still(demo, category::kCharacter, "Party Face", 25, 560, 300);
    still(demo, category::kCharacter, "Candle", 0, 80, 360);
    ItemEntry words =
        demo.text("Happy Birthday!", 64, "Liberation Serif", true, 0xD81B60, 0xFFFFFF, 5, 320, 170);
    demo.place(words, 5, 18, 320, 170);
    demo.addAction(words.scriptStart, scaleAction(20, 100));
    demo.segment(words, 23, n, 320, 170);
    still(demo, category::kBorder, "Balloons", 0, 0, 0);
    demo.sound(demo.find(category::kSound, {"fanfare", "pop"}), 0);
    demo.music(demo.find(category::kMusic, {"birthday"}));
}

void seasonsGreetings(DemoBuilder& demo) {
    const int n = demo.frames();
    still(demo, category::kBackground, "Starry Night", 0, 320, 240);
    for (const auto& [x, y] : {std::pair{90, 100}, {250, 210}, {410, 100}, {565, 220}}) {
        still(demo, category::kCharacter, "Falling Snow", 0, x, y);
    }
    // Santa and his reindeer fly across the sky, past the moon.
    ItemEntry reindeer =
        travellingItem(demo, category::kCharacter, "Reindeer", 8, 85, -60, 82, flightPath(780, 18));
    demo.mirror(reindeer); // it faces left; it flies to the right
    travellingItem(demo, category::kCharacter, "Santa", 8, 85, -150, 82, flightPath(780, 18));
    growingItem(demo, category::kCharacter, "Christmas Tree", 0, 15, 150, 370);
    ItemEntry snowman = demo.add(category::kCharacter, "Snowman");
    demo.place(snowman, 10, n - 10, 500, 380);
    demo.applyGalleryEffect(snowman, "Wobble");
    still(demo, category::kCharacter, "Gift", 20, 240, 405);
    still(demo, category::kCharacter, "Spinning Star", 0, 320, 290);
    still(demo, category::kCharacter, "Swinging Bell", 0, 552, 235);
    still(demo, category::kCharacter, "Swinging Bell", 4, 90, 235);
    ItemEntry words = demo.text("Season\x92s Greetings", 56, "Liberation Serif", true, 0xFFD54F,
                                0x8B0000, 0, 320, 170);
    demo.place(words, 0, 20, 320, 170);
    demo.addAction(words.scriptStart, scaleAction(20, 100));
    demo.segment(words, 20, n, 320, 170);
    demo.text("Peace, joy and warm wishes", 28, "Liberation Sans", false, 0xFFFFFF, 0x1A237E, 25,
              320, 230);
    still(demo, category::kBorder, "Snowflakes", 0, 0, 0);
    demo.sound(demo.find(category::kSound, {"bell", "chime"}), 0);
    demo.music(demo.find(category::kMusic, {"jingle", "merry", "christmas"}));
}

void thankYou(DemoBuilder& demo) {
    const int n = demo.frames();
    still(demo, category::kBackground, "Flower Meadow", 0, 320, 240);
    still(demo, category::kCharacter, "Smiling Sun", 0, 560, 80);
    still(demo, category::kCharacter, "Twinkles", 10, 120, 150);
    still(demo, category::kCharacter, "Twinkles", 18, 520, 230);
    travellingItem(demo, category::kCharacter, "Butterfly", 0, n, 140, 300, flutterPath(80, 60));
    travellingItem(demo, category::kCharacter, "Butterfly", 20, n, 500, 330, flutterPath(-70, 50));
    growingItem(demo, category::kCharacter, "Bouquet", 0, 15, 320, 350, 140);
    still(demo, category::kCharacter, "Sunflower", 12, 170, 400);
    still(demo, category::kCharacter, "Rose", 16, 470, 400);
    still(demo, category::kCharacter, "Beating Heart", 24, 80, 390);
    still(demo, category::kCharacter, "Beating Heart", 30, 560, 390);
    ItemEntry words =
        demo.text("Thank You!", 72, "Liberation Serif", true, 0xC2185B, 0xFFFFFF, 0, 320, 140);
    demo.place(words, 0, 18, 320, 140);
    demo.addAction(words.scriptStart, scaleAction(20, 100));
    demo.segment(words, 18, n, 320, 140);
    demo.text("You made my day", 30, "Liberation Sans", false, 0x4A148C, 0xFFFFFF, 22, 320, 215);
    still(demo, category::kBorder, "Blossoms", 0, 0, 0);
    demo.sound(demo.find(category::kSound, {"chime", "applause"}), 0);
    demo.music(demo.find(category::kMusic, {"joy", "ode"}));
}

} // namespace

std::vector<std::string> writeDemos(const std::filesystem::path& galleryFolder,
                                    const std::filesystem::path& examplesFolder) {
    struct Demo {
        const char* file;
        const char* title;
        const char* comment;
        int frames;
        void (*build)(DemoBuilder&);
    };
    const Demo demos[] = {
        {"birthday.zga", "Happy Birthday", "A birthday greeting made with Zinga.", 105, birthday},
        {"seasons-greetings.zga", "Season's Greetings", "Warm wishes made with Zinga.", 105,
         seasonsGreetings},
        {"thank-you.zga", "Thank You", "A thank-you note made with Zinga.", 105, thankYou},
    };
    std::vector<std::string> written;
    for (const Demo& d : demos) {
        DemoBuilder builder(galleryFolder, d.frames, d.title, d.comment);
        d.build(builder);
        const std::filesystem::path path = examplesFolder / d.file;
        builder.save(path);
        written.push_back(path.string());
    }
    return written;
}

} // namespace gallery
