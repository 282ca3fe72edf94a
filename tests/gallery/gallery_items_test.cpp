// The generated gallery: every object file loads through the editing library, has the
// shape the editor's drop handler and item merge expect (one item: members, a group
// labelled with the kind's type word, one document script), has its icon, and shows
// what it should when dropped onto a stage.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_object.h"
#include "core/four_cc.h"
#include "gallery_test_support.h"
#include "item_merge.h"

namespace {

using namespace gallery_test;
using engine::fourCC;

struct Category {
    const char* folder;
    const char* typeWord;   // the label's type word
    const char* memberType; // EfxGetObjectType of the item's first object
    std::size_t atLeast;
    // The one action a sound or music item carries: the drop handler replaces the
    // action at actionStart with its own.
    const char* onlyAction = nullptr;
};

constexpr Category kItemCategories[] = {
    {"char", "_CHARACTER", nullptr, 24},     {"back", "_BACKGROUND", "Bitmap", 8},
    {"border", "_BORDER", "Bitmap", 8},      {"sound", "_SOUND", "Sound", 8, "Vols"},
    {"music", "_MUSIC", "Music", 6, "Wait"},
};

void PrintTo(const Category& c, std::ostream* out) {
    *out << c.folder;
}

class ItemCategory : public ::testing::TestWithParam<Category> {};

TEST_P(ItemCategory, EveryObjectFileIsOneItemWithALabelledGroupAndOneScript) {
    const Category& c = GetParam();
    const auto names = itemNames(c.folder);
    EXPECT_GE(names.size(), c.atLeast);
    for (const std::string& name : names) {
        SCOPED_TRACE(std::string(c.folder) + "/" + name);
        const Document d = openDocument(itemPath(c.folder, name));
        ASSERT_TRUE(d) << "does not load";
        ASSERT_EQ(EfxGetScriptCount(d.get()), 1);

        // Exactly one object stands for the item; the last object is its group.
        int items = 0;
        std::string memberType;
        for (int i = 0; i < EfxGetObjectCount(d.get()); ++i) {
            const std::string_view type = EfxGetObjectType(d.get(), i);
            if (type != "Group") {
                ++items;
                memberType = type;
            }
        }
        EXPECT_EQ(items, 1);
        if (c.memberType) {
            EXPECT_EQ(memberType, c.memberType);
        } else {
            EXPECT_TRUE(memberType == "Bitmap" || memberType == "Sprite") << memberType;
        }
        const int group = EfxGetObjectCount(d.get()) - 1;
        ASSERT_EQ(EfxGetObject(d.get(), group)->type, fourCC("GRUP"));
        EXPECT_EQ(EfxGetScriptObjectCount(d.get(), 0), 1);
        EXPECT_EQ(EfxGetScriptObjectIndex(d.get(), 0, 0), group);

        if (c.onlyAction) {
            ASSERT_EQ(EfxGetActionCount(d.get()), 1);
            EXPECT_EQ(std::string_view(EfxGetActionType(d.get(), 0)), c.onlyAction);
        }

        char label[EFX_LABEL_SIZE];
        ASSERT_TRUE(EfxGetObjectLabel(d.get(), group, label, nullptr));
        EXPECT_EQ(std::string(label), name + c.typeWord) << "label cut or wrong";

        // Merged as the drop handler does, it becomes one entry ending at the group.
        const Document target(EfxCreate());
        const editlib::MergeResult merged = editlib::mergeItems(target.get(), d.get());
        ASSERT_TRUE(merged.ok());
        ASSERT_EQ(merged.entries.size(), 1u);
        const editlib::ItemEntry* entry = &merged.entries[0];
        EXPECT_EQ(entry->objectStart, 0);
        EXPECT_EQ(entry->objectEnd, EfxGetObjectCount(target.get()) - 1);
        EXPECT_EQ(entry->scriptStart, 0);
        EXPECT_EQ(entry->scriptEnd, 0);
        EXPECT_EQ(entry->actionEnd, EfxGetActionCount(target.get()) - 1);
        EXPECT_EQ(EfxGetObject(target.get(), entry->objectEnd)->type, fourCC("GRUP"));
    }
}

TEST_P(ItemCategory, EveryItemHasAThirtyTwoPixelIconAndEveryIconAnItem) {
    const Category& c = GetParam();
    std::set<std::string> icons;
    for (const auto& entry : fs::directory_iterator(galleryDir() / "Icons" / "Local" / c.folder)) {
        EXPECT_EQ(entry.path().extension(), ".bmp");
        icons.insert(entry.path().stem().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 54u);
        const auto u32 = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                   std::uint32_t(bytes[at + 3]) << 24;
        };
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(u32(2), bytes.size());
        EXPECT_EQ(u32(18), 32u) << entry.path();
        EXPECT_EQ(u32(22), 32u) << entry.path();
        EXPECT_EQ(bytes[28], 24); // bits per pixel
        EXPECT_EQ(u32(10) + 32 * 32 * 3, bytes.size());
    }
    const auto names = itemNames(c.folder);
    EXPECT_EQ(icons, std::set<std::string>(names.begin(), names.end()));
}

INSTANTIATE_TEST_SUITE_P(Gallery, ItemCategory, ::testing::ValuesIn(kItemCategories),
                         [](const ::testing::TestParamInfo<Category>& param) {
                             return std::string(param.param.folder);
                         });

TEST(GalleryCharacters, AtLeastADozenAreAnimatedSpritesThatChangeFromFrameToFrame) {
    int animated = 0;
    for (const std::string& name : itemNames("char")) {
        const Document d = openDocument(itemPath("char", name));
        ASSERT_TRUE(d) << name;
        const engine::EngineObject& member = *EfxGetObject(d.get(), 0);
        if (member.type != fourCC("SPRT")) {
            continue;
        }
        SCOPED_TRACE(name);
        ++animated;
        EXPECT_GE(member.frameCount, 2);
        const auto frames = playFrames(*d, 2);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_NE(frames[0].pixels, frames[1].pixels) << "the sprite does not move";
    }
    EXPECT_GE(animated, 12);
}

// The first picture shown when the item is merged onto a stage of one solid colour.
Frame shownOn(EngineDocument* item, int stageColour) {
    const Document stage(EfxCreate());
    EfxEditBackground(stage.get(), 1, stageColour, 0, 0, 0);
    if (editlib::mergeItems(stage.get(), item).entries.empty()) {
        return {};
    }
    auto frames = playFrames(*stage, 1);
    return frames.empty() ? Frame{} : frames[0];
}

// A character dropped onto a stage shows its figure around the drop point, and the
// stage through the rest of its box: the white around the figure is transparent (the
// same item on two stage colours differs there), not a white square.
TEST(GalleryCharacters, ShowTheirFigureWithTheStageShowingAroundIt) {
    constexpr int kRed = 249;  // fixed display colours, never in a gallery picture's
    constexpr int kBlue = 252; // surround
    for (const std::string& name : itemNames("char")) {
        SCOPED_TRACE(name);
        const Document item = openDocument(itemPath("char", name));
        ASSERT_TRUE(item);
        const Frame onRed = shownOn(item.get(), kRed);
        const Frame onBlue = shownOn(item.get(), kBlue);
        ASSERT_EQ(onRed.pixels.size(), std::size_t(640 * 480));
        ASSERT_EQ(onBlue.pixels.size(), onRed.pixels.size());
        const engine::EngineObject& member = *EfxGetObject(item.get(), 0);
        // The member sits centred on (320, 240).
        const int left = 320 - member.width / 2;
        const int top = 240 - member.height / 2;
        int figure = 0;
        int seeThrough = 0;
        for (int y = top; y < top + member.height; ++y) {
            for (int x = left; x < left + member.width; ++x) {
                figure += onRed.at(x, y) == onBlue.at(x, y);
                seeThrough += onRed.at(x, y) == kRed && onBlue.at(x, y) == kBlue;
            }
        }
        EXPECT_GE(figure, 40) << "little or nothing drawn";
        EXPECT_GE(seeThrough, member.width * member.height / 8) << "no transparent surround";
        // Outside its box the stage is untouched.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= left - 1 && x <= left + member.width && y >= top - 1 &&
                                    y <= top + member.height;
                if (!inside && onRed.at(x, y) != kRed) {
                    ADD_FAILURE() << "drawn outside its box at " << x << ", " << y;
                    return;
                }
            }
        }
    }
}

TEST(GalleryBackgrounds, CoverTheWholeStage) {
    for (const std::string& name : itemNames("back")) {
        SCOPED_TRACE(name);
        const Document d = openDocument(itemPath("back", name));
        ASSERT_TRUE(d);
        const engine::EngineObject& picture = *EfxGetObject(d.get(), 0);
        EXPECT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 480);
        bool layer63 = false;
        for (int a = 0; a < EfxGetActionCount(d.get()); ++a) {
            std::int32_t layer = 0;
            layer63 =
                layer63 || (EfxGetActionLayer(EfxGetAction(d.get(), a), &layer) && layer == 63);
        }
        EXPECT_TRUE(layer63) << "not at the background layer";
        const Frame onRed = shownOn(d.get(), 249);
        const Frame onBlue = shownOn(d.get(), 252);
        ASSERT_EQ(onRed.pixels.size(), std::size_t(640 * 480));
        EXPECT_EQ(onRed.pixels, onBlue.pixels) << "the stage shows through";
    }
}

// Borders keep the transparency action first (the border arrangement keeps it when it
// lays the copies out again) and are laid out all around in 40 copies of one tile that
// fits the 50 x 45 cell.
TEST(GalleryBorders, AreOneSmallTileLaidOutAllAround) {
    for (const std::string& name : itemNames("border")) {
        SCOPED_TRACE(name);
        const Document d = openDocument(itemPath("border", name));
        ASSERT_TRUE(d);
        const engine::EngineObject& tile = *EfxGetObject(d.get(), 0);
        EXPECT_LE(tile.width, 50);
        EXPECT_LE(tile.height, 45);
        EXPECT_EQ(std::string_view(EfxGetActionType(d.get(), 0)), "Transparency");
        EngineObject* group = EfxGetObject(d.get(), 1);
        ASSERT_EQ(EfxGetObjectGroupScriptCount(group), 40);
        std::set<std::pair<int, int>> places;
        for (int s = 0; s < 40; ++s) {
            const engine::EngineScript* script = EfxGetObjectGroupScript(group, s);
            ASSERT_EQ(script->objectIndices.size(), 1u);
            EXPECT_EQ(script->objectIndices[0], 0);
            for (const std::uint16_t a : script->actionIndices) {
                std::int32_t x = 0, y = 0;
                if (EfxGetActionPos(EfxGetAction(d.get(), a), &x, &y)) {
                    places.insert({x, y});
                }
            }
        }
        EXPECT_EQ(places.size(), 40u);
        EXPECT_TRUE(places.count({2, 0}) && places.count({596, 0}) && places.count({2, 441}) &&
                    places.count({596, 441}));
    }
}

} // namespace
