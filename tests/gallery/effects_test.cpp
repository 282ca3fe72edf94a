// Gallery effects: action-only files whose actions the editing library copies into a
// picture item's scripts, after which the item visibly changes while it plays.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gallery_test_support.h"
#include "item_merge.h"

namespace {

using namespace gallery_test;

// Sets both how long the character's script is timed to run and how many frames each test plays.
constexpr int kItemFrames = 40;

// What the viewer sees: each pixel's colour, so palette changes count as well.
std::vector<std::uint32_t> colours(const Frame& f) {
    std::vector<std::uint32_t> out;
    out.reserve(f.pixels.size());
    for (const std::uint8_t p : f.pixels) {
        const auto& e = f.palette[p];
        out.push_back(std::uint32_t(e.red) << 16 | std::uint32_t(e.green) << 8 | e.blue);
    }
    return out;
}

// A stage holding one picture character, shown for kItemFrames frames.
Document stageWithCharacter(editlib::ItemEntry& entry) {
    Document stage(EfxCreate());
    EfxEditBackground(stage.get(), 1, 100, 0, 0, 0);
    const Document item = openDocument(itemPath("char", "Gift"));
    if (!item) {
        return nullptr;
    }
    const editlib::MergeResult merged = editlib::mergeItems(stage.get(), item.get());
    if (!merged.ok() || merged.entries.size() != 1) {
        return nullptr;
    }
    entry = merged.entries[0];
    EfxSetScriptTiming(stage.get(), entry.scriptStart, 0, kItemFrames);
    return stage;
}

TEST(GalleryEffects, ThereAreAtLeastEightAndEachHoldsLabelledActionsOnly) {
    // There must be at least eight effects. Each file must hold no objects and no scripts, only
    // actions, every one labelled "<name>_EFFECT" with a type other than "Unknown".
    const auto names = itemNames("effect");
    EXPECT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Document e = openDocument(itemPath("effect", name));
        ASSERT_TRUE(e) << "does not load";
        EXPECT_EQ(EfxGetObjectCount(e.get()), 0);
        EXPECT_EQ(EfxGetScriptCount(e.get()), 0);
        ASSERT_GE(EfxGetActionCount(e.get()), 1);
        for (int a = 0; a < EfxGetActionCount(e.get()); ++a) {
            char label[EFX_LABEL_SIZE];
            ASSERT_TRUE(EfxGetActionLabel(e.get(), a, label, nullptr));
            EXPECT_EQ(std::string(label), name + "_EFFECT");
            EXPECT_NE(std::string_view(EfxGetActionType(e.get(), a)), "Unknown");
        }
    }
}

// This baseline shows the character alone does not animate, so any change in the next test comes
// from the effect.
TEST(GalleryEffects, StillPictureStaysStillWithoutAnEffect) {
    editlib::ItemEntry entry;
    const Document stage = stageWithCharacter(entry);
    ASSERT_TRUE(stage);
    const auto frames = playFrames(*stage, kItemFrames);
    ASSERT_EQ(frames.size(), std::size_t(kItemFrames));
    for (const Frame& f : frames) {
        EXPECT_EQ(colours(f), colours(frames[0]));
    }
}

TEST(GalleryEffects, EachCopiesIntoAPictureItemsScriptsAndChangesWhatIsShown) {
    for (const std::string& name : itemNames("effect")) {
        SCOPED_TRACE(name);
        const Document effect = openDocument(itemPath("effect", name));
        ASSERT_TRUE(effect);
        editlib::ItemEntry entry;
        // Each effect gets a fresh stage, so effects never stack.
        const Document stage = stageWithCharacter(entry);
        ASSERT_TRUE(stage);
        // The count before lets the copies be found, since they are expected after the script's
        // existing actions.
        const int actionsBefore = EfxGetScriptActionCount(stage.get(), entry.scriptStart);
        ASSERT_EQ(editlib::applyEffect(stage.get(), entry, effect.get(), name),
                  editlib::ItemError::None);

        // Every effect action is now in the item's script, copied with its kind and label.
        const int added = EfxGetActionCount(effect.get());
        EXPECT_EQ(EfxGetScriptActionCount(stage.get(), entry.scriptStart), actionsBefore + added);
        // applyEffect is expected to leave entry.actionEnd at the document's last action, so the
        // copies sit at the end of the action list.
        EXPECT_EQ(entry.actionEnd, EfxGetActionCount(stage.get()) - 1);
        for (int k = 0; k < added; ++k) {
            const int copy =
                EfxGetScriptActionIndex(stage.get(), entry.scriptStart, actionsBefore + k);
            EXPECT_EQ(std::string_view(EfxGetActionType(stage.get(), copy)),
                      std::string_view(EfxGetActionType(effect.get(), k)));
            char label[EFX_LABEL_SIZE];
            ASSERT_TRUE(EfxGetActionLabel(stage.get(), copy, label, nullptr));
            EXPECT_EQ(std::string(label), name + "_EFFECT");
        }

        // Played, some frame differs from the first.
        const auto frames = playFrames(*stage, kItemFrames);
        ASSERT_EQ(frames.size(), std::size_t(kItemFrames));
        const auto first = colours(frames[0]);
        bool changes = false;
        // Stops at the first frame whose colours differ.
        for (std::size_t i = 1; i < frames.size() && !changes; ++i) {
            changes = colours(frames[i]) != first;
        }
        EXPECT_TRUE(changes) << "the effect does nothing visible";

        // The document with the effect survives a save and a reload unchanged in size.
        const fs::path saved = fs::temp_directory_path() / ("zinga-effect-" + name + ".zga");
        ASSERT_TRUE(EfxSaveFile(stage.get(), saved.string().c_str()));
        const Document reloaded = openDocument(saved);
        fs::remove(saved);
        ASSERT_TRUE(reloaded);
        // Only the action count is compared after the reload.
        EXPECT_EQ(EfxGetActionCount(reloaded.get()), EfxGetActionCount(stage.get()));
    }
}

} // namespace
