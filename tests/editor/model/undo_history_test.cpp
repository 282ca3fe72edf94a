// The multi-step history: every step can be walked back and forth, and each position
// gives back exactly the file bytes and the tree the document had there.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor_document.h"
#include "item_records.h"
#include "model_test_support.h"

using namespace editor::model;
using namespace model_test;

namespace {

// One snapshot of the document: the saved bytes, the tree dump and the Undo menu state. Two equal
// Positions save and display the same.
struct Position {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> dump;
    std::string undoCaption;
    bool undoEnabled = false;
};

// Each test gets a fresh scratch folder, stage host and document, so history never carries over
// between tests.
class HistoryTest : public ::testing::Test {
protected:
    HistoryTest()
        : m_document(Folders{m_folder.path().string(), m_folder.path().string()}, m_host) {}

    EngineDocument* doc() { return m_document.engineDocument(); }
    ObjectContainer& container() { return m_document.container(); }

    // A dropped item as the gallery enters it, as one step.
    EntryId add(const std::string& name, std::int32_t period = 0) {
        // The scope lives until return, so the merge, relayer, add and duration change below all
        // happen inside it.
        const ObjectContainer::SettleScope scope(container());
        DocumentHandle item = makeItem(name, {1}, 0, 5);
        const MergeResult merged = mergeItems(doc(), item.get());
        EXPECT_TRUE(merged.ok());
        ObjectEntry entry = merged.entries.front();
        // The period's next-layer counter is raised by after minus next. For example, next 4 and
        // after 6 raise it by 2, so the next add starts past this item's layers.
        const std::int32_t next = container().getNextLayer(period);
        const auto after = relayerItem(doc(), entry, next);
        EXPECT_TRUE(after.has_value());
        container().increaseNextLayer(period, *after - next);
        const auto id = container().addToObjectContainer(name, entry, period);
        EXPECT_TRUE(id.has_value());
        container().adjustDuration(period);
        // On failure the EXPECTs above have already reported it; returning kNoEntry lets the test
        // continue.
        return id.value_or(kNoEntry);
    }

    // Unlike add, this records its own AddSound step, in the current period, after setSoundEntry
    // has changed the container.
    void addSound(const std::string& name) {
        const ObjectContainer::SettleScope scope(container());
        DocumentHandle item = makeSound(name);
        const MergeResult merged = mergeItems(doc(), item.get());
        ASSERT_TRUE(merged.ok());
        container().setSoundEntry(merged.entries.front());
        container().recordStep(UndoKind::AddSound, "Add Sound", 0, container().currentPeriod());
    }

    // Every call overwrites the same file, so the bytes are read back straight after saving.
    // Comparing bytes catches changes that the tree dump does not show.
    std::vector<std::uint8_t> savedBytes() {
        const std::string path = m_folder.file("position.zga");
        EXPECT_TRUE(EfxSaveFile(doc(), path.c_str()));
        return readBytes(path);
    }

    // The tree texts, the entries' ranges and the sound and music of every period.
    std::vector<std::string> dump() {
        std::vector<std::string> lines;
        for (std::int32_t p = 0; p < container().periodCount(); ++p) {
            const Period& period = *container().period(p);
            lines.push_back(ObjectContainer::periodNodeText(p) + " " +
                            std::to_string(period.start) + "+" + std::to_string(period.length) +
                            " next " + std::to_string(period.nextLayer));
            for (const ItemNode& node : period.nodes) {
                std::string line = "  " + ObjectContainer::nodeText(node);
                for (const std::string& effect : node.effects) {
                    line += " [" + effect + "]";
                }
                lines.push_back(line);
            }
            for (const std::string& line : container().diagnosticListing(p)) {
                lines.push_back("  " + line);
            }
        }
        return lines;
    }

    // Taken right after each change, so a Position pairs one history step with the state it
    // produced.
    Position here() {
        return Position{savedBytes(), dump(), m_document.history().undoCaption(),
                        m_document.history().undoEnabled()};
    }

    void expectAt(const Position& expected, const std::string& where) {
        // The trace labels every failure below with the position being checked.
        SCOPED_TRACE(where);
        EXPECT_EQ(savedBytes(), expected.bytes);
        EXPECT_EQ(dump(), expected.dump);
        EXPECT_EQ(m_document.history().undoCaption(), expected.undoCaption);
        EXPECT_EQ(m_document.history().undoEnabled(), expected.undoEnabled);
    }

    // Every layer key of each period's items: unique in the period and at least 1.
    void expectValidLayers() {
        // Background nodes and nodes without records have no layer to check and are skipped.
        // set::insert returns false on a repeated key, which flags a shared layer.
        for (const Period& period : container().periods()) {
            std::set<std::int32_t> keys;
            for (const ItemNode& node : period.nodes) {
                if (node.background || !node.entry.hasRecords()) {
                    continue;
                }
                const auto lowest = lowestLayer(doc(), node.entry);
                ASSERT_TRUE(lowest.has_value()) << node.name;
                EXPECT_GE(*lowest, 1) << node.name;
                EXPECT_TRUE(keys.insert(*lowest).second) << "layer " << *lowest << " twice";
            }
        }
    }

    ScratchFolder m_folder;
    StageHost m_host;
    EditorDocument m_document;
};

TEST_F(HistoryTest, FreshDocumentHasNothingToUndo) {
    EXPECT_FALSE(m_document.undo());
    EXPECT_FALSE(m_document.redo());
    EXPECT_FALSE(m_document.history().undoEnabled());
    EXPECT_FALSE(m_document.history().redoEnabled());
    EXPECT_FALSE(m_document.modified());
}

// After undoing to the empty state the document still counts as modified. With nothing to redo,
// the caption is the plain "Redo" with no ampersand or step name.
TEST_F(HistoryTest, UndoOfUndoIsRedoWithCaptions) {
    const Position empty = here();
    add("Balloon");
    const Position one = here();
    EXPECT_EQ(one.undoCaption, "&Undo Add Character");
    EXPECT_EQ(one.dump[1], "  Balloon");

    ASSERT_TRUE(m_document.undo());
    expectAt(empty, "after undo");
    EXPECT_TRUE(m_document.modified());
    EXPECT_TRUE(m_document.history().redoEnabled());
    EXPECT_EQ(m_document.history().redoCaption(), "&Redo Add Character");
    // Only one step was recorded, so a second undo must fail.
    EXPECT_FALSE(m_document.undo());

    ASSERT_TRUE(m_document.redo());
    expectAt(one, "after redo");
    EXPECT_FALSE(m_document.history().redoEnabled());
    EXPECT_EQ(m_document.history().redoCaption(), "Redo");
}

TEST_F(HistoryTest, NewStepDropsWhatCouldBeRedone) {
    add("A");
    add("B");
    // This undoes B. Adding C then discards B's redo, so undoing C leaves only A at the front.
    ASSERT_TRUE(m_document.undo());
    add("C");
    EXPECT_FALSE(m_document.history().redoEnabled());
    EXPECT_FALSE(m_document.redo());
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(dump()[1], "  A");
}

// Every kind of change, in two periods, walked back to the start and forward again:
// at each position the saved file has the same bytes and the tree the same texts.
TEST_F(HistoryTest, FiftyStepsBackAndForthGiveTheSameBytes) {
    // positions[0] is the starting state and positions[k] the state after k steps. Undo from k
    // must reproduce k - 1, and redo from k - 1 must reproduce k.
    std::vector<Position> positions{here()};
    // The fixed seed gives the same sequence of changes on every run, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    int made = 0;
    // Called once per recorded step: it snapshots the new state and counts the step.
    auto step = [&](const std::string& what) {
        SCOPED_TRACE(what);
        positions.push_back(here());
        ++made;
    };
    addSound("Chime");
    step("sound");
    while (made < 50) {
        // Choices 0 and 1 add, 2 removes a random item, 3 swaps the front and back-most items, and
        // 4 copies the front item and pastes. Choice 5 opens a period with an item while fewer
        // than three exist, and otherwise replaces the sound.
        const int choice = static_cast<int>(random() % 6);
        const std::int32_t period = container().currentPeriod();
        // The node count includes the background, hence minus one. With fewer than two items only
        // adding is taken, so removes and swaps always have items to use.
        const std::int32_t items = container().getNodeCount(period) - 1;
        if (choice <= 1 || items < 2) {
            add("Item" + std::to_string(made), period);
            step("add");
        } else if (choice == 2) {
            ASSERT_EQ(container().removeObject(static_cast<std::int32_t>(random() % items), period),
                      Status::Done);
            step("remove");
        } else if (choice == 3) {
            ASSERT_EQ(container().swapLayer(0, items - 1, period), Status::Done);
            step("layer");
        } else if (choice == 4) {
            ASSERT_EQ(m_document.copyItem(0, period), Status::Done);
            Status status = Status::NotAllowed;
            ASSERT_TRUE(m_document.paste(&status).has_value());
            step("paste");
        } else if (container().periodCount() < 3) {
            // The snapshot is taken only once the item is in, so the empty new period is not a
            // position of its own.
            ASSERT_TRUE(container().newPeriodImgClick().has_value());
            add("First" + std::to_string(made), container().currentPeriod());
            step("new period with an item");
        } else {
            // This holds when removeSound succeeded or when there was no sound to remove.
            ASSERT_EQ(m_document.removeSound() == Status::Done || !container().hasSound(), true);
            // When the stack position still equals the number of steps made, removeSound recorded
            // nothing. A sound is then added so this pass still adds exactly one step for its one
            // snapshot.
            if (m_document.undoStack().position() + 1 == positions.size()) {
                addSound("Chime" + std::to_string(made));
            }
            step("sound");
        }
        expectValidLayers();
    }
    // 50 steps plus the starting state.
    ASSERT_EQ(positions.size(), 51u);
    ASSERT_GT(container().periodCount(), 1) << "steps in a second period too";
    // The count held equals kMaxSteps. OnlyTheNewestFiftyStepsAreKept shows that cap is 50, so all
    // 50 steps here are still held and undo can reach positions[0].
    EXPECT_EQ(m_document.undoStack().steps(), UndoStack::kMaxSteps);

    // Walks back to the start checking every position, then forward to the end checking bytes,
    // tree and layers again.
    for (std::size_t i = positions.size() - 1; i > 0; --i) {
        ASSERT_TRUE(m_document.undo()) << i;
        expectAt(positions[i - 1], "back to " + std::to_string(i - 1));
    }
    EXPECT_FALSE(m_document.undo());
    for (std::size_t i = 1; i < positions.size(); ++i) {
        ASSERT_TRUE(m_document.redo()) << i;
        expectAt(positions[i], "forward to " + std::to_string(i));
        expectValidLayers();
    }
    EXPECT_FALSE(m_document.redo());
}

// Random adds, removes, layer swaps and pastes in one period: the layer keys stay
// unique and at least 1, and the saved file opens again with the same tree.
TEST_F(HistoryTest, RandomChangesKeepLayersValidAndTheFileOpens) {
    // A different fixed seed. Eighty changes, each followed on average one time in five by an
    // undo.
    std::mt19937 random(99);
    for (int i = 0; i < 80; ++i) {
        const std::int32_t items = container().getNodeCount(0) - 1;
        const int choice = static_cast<int>(random() % 4);
        if (choice == 0 || items < 2) {
            add("Item" + std::to_string(i));
        } else if (choice == 1) {
            ASSERT_EQ(container().removeObject(static_cast<std::int32_t>(random() % items), 0),
                      Status::Done);
        } else if (choice == 2) {
            // The two random positions can be equal; the swap must still report Done.
            ASSERT_EQ(container().swapLayer(static_cast<std::int32_t>(random() % items),
                                            static_cast<std::int32_t>(random() % items), 0),
                      Status::Done);
        } else {
            ASSERT_EQ(m_document.copyItem(static_cast<std::int32_t>(random() % items), 0),
                      Status::Done);
            ASSERT_TRUE(m_document.paste().has_value());
        }
        expectValidLayers();
        if (random() % 5 == 0) {
            ASSERT_TRUE(m_document.undo());
            expectValidLayers();
        }
    }
    const std::string path = m_folder.file("random.zga");
    // The file is reopened by a separate StageHost and document, so nothing is shared with the one
    // that saved it. Period 0 must have the same node count.
    ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
    StageHost other;
    EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()}, other);
    ASSERT_EQ(reopened.load(path).status, LoadStatus::Loaded);
    EXPECT_EQ(reopened.container().getNodeCount(0), container().getNodeCount(0));
}

// Sixty adds with a cap of 50 steps: 50 undos succeed and the first ten items stay. With the
// background, that is 11 nodes. The held bytes stay under kMaxBytes, so here only the step cap
// limits the history.
TEST_F(HistoryTest, OnlyTheNewestFiftyStepsAreKept) {
    for (int i = 0; i < 60; ++i) {
        add("Item" + std::to_string(i));
    }
    EXPECT_EQ(m_document.undoStack().steps(), UndoStack::kMaxSteps);
    int undone = 0;
    while (m_document.undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    // Ten items stay: the steps that added them are no longer held.
    EXPECT_EQ(container().getNodeCount(0), 11);
    EXPECT_LT(m_document.undoStack().bytes(), UndoStack::kMaxBytes);
}

// Balloon, three pastes and the background make 5 nodes. Three undos leave Balloon and the
// background, and the top caption is Add Character again.
TEST_F(HistoryTest, ThreePastesAreThreeStepsWithValidLayers) {
    add("Balloon");
    ASSERT_EQ(m_document.copyItem(0, 0), Status::Done);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_document.paste().has_value());
        EXPECT_EQ(m_document.history().undoCaption(), "&Undo Paste");
    }
    EXPECT_EQ(container().getNodeCount(0), 5);
    expectValidLayers();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_document.undo());
    }
    EXPECT_EQ(container().getNodeCount(0), 2);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Add Character");
}

// New items go in front, so after Kite is added Balloon is at position 1. The cut records a Remove
// step, and paste puts Balloon back at the front. Position 2 is then the background, which cannot
// be copied.
TEST_F(HistoryTest, CutRemovesAndPasteBringsBack) {
    add("Balloon");
    add("Kite");
    ASSERT_EQ(m_document.cutItem(1, 0), Status::Done);
    EXPECT_EQ(container().getNodeCount(0), 2);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Remove Character");
    ASSERT_TRUE(m_document.paste().has_value());
    EXPECT_EQ(container().getNodeCount(0), 3);
    EXPECT_EQ(ObjectContainer::nodeText(*container().getTreeNode(0, 0)), "Balloon");
    expectValidLayers();
    EXPECT_EQ(m_document.copyItem(2, 0), Status::NoSuchNode) << "the background node";
}

// The second removeSound finds nothing to remove. No music was ever added, so removeMusic also
// reports NoSuchNode.
TEST_F(HistoryTest, RemoveSoundIsUndone) {
    addSound("Chime");
    ASSERT_TRUE(container().hasSound());
    const Position withSound = here();
    ASSERT_EQ(m_document.removeSound(), Status::Done);
    EXPECT_FALSE(container().hasSound());
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Remove Sound");
    EXPECT_EQ(m_document.removeSound(), Status::NoSuchNode);
    ASSERT_TRUE(m_document.undo());
    expectAt(withSound, "sound back");
    EXPECT_TRUE(container().hasSound());
    EXPECT_EQ(m_document.removeMusic(), Status::NoSuchNode);
}

// Saving clears the modified flag. Both load and newDocument leave nothing to undo, even after
// earlier steps.
TEST_F(HistoryTest, OpenAndNewStartAFreshHistory) {
    add("Balloon");
    const std::string path = m_folder.file("one.zga");
    ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
    EXPECT_FALSE(m_document.modified());
    ASSERT_EQ(m_document.load(path).status, LoadStatus::Loaded);
    EXPECT_FALSE(m_document.undo());
    add("Kite");
    EXPECT_TRUE(m_document.modified());
    m_document.newDocument();
    EXPECT_FALSE(m_document.undo());
    EXPECT_FALSE(m_document.history().undoEnabled());
}

// Walks the entry's actions from actionStart to actionEnd inclusive and lists each Position
// action's (x, y) in order. Because of the a >= 0 test, a negative actionStart gives an empty
// list.
std::vector<std::pair<int, int>> positionsOf(EngineDocument* document, const ObjectEntry& entry) {
    std::vector<std::pair<int, int>> found;
    for (std::int32_t a = entry.actionStart; a >= 0 && a <= entry.actionEnd; ++a) {
        if (std::string_view(EfxGetActionType(document, a)) == "Position") {
            std::int32_t x = 0, y = 0;
            EfxGetActionPos(EfxGetAction(document, a), &x, &y);
            found.emplace_back(x, y);
        }
    }
    return found;
}

// The same walk as positionsOf, collecting the mode of each Mirror action.
std::vector<int> mirrorModes(EngineDocument* document, const ObjectEntry& entry) {
    std::vector<int> modes;
    for (std::int32_t a = entry.actionStart; a >= 0 && a <= entry.actionEnd; ++a) {
        if (std::string_view(EfxGetActionType(document, a)) == "Mirror") {
            std::int32_t mode = 0;
            EfxGetActionMirror(EfxGetAction(document, a), &mode);
            modes.push_back(mode);
        }
    }
    return modes;
}

// makeItem places its item at (100, 100): three pastes land 15, 30 and 45 further.
TEST_F(HistoryTest, ThreePastesLandAtTheirOffsetsAndStartNow) {
    add("Balloon");
    ASSERT_EQ(m_document.copyItem(0, 0), Status::Done);
    container().setCurrentTime(3);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(m_document.paste().has_value());
        const ObjectEntry& entry = container().getTreeNode(0, 0)->entry;
        EXPECT_EQ(positionsOf(doc(), entry),
                  (std::vector<std::pair<int, int>>{{100 + 15 * i, 100 + 15 * i}}));
        std::int32_t start = -1, duration = -1;
        ASSERT_TRUE(EfxGetScriptTiming(doc(), entry.scriptStart, &start, &duration));
        EXPECT_EQ(start, 3);
    }
    // Copying again resets the count: the next paste is counted as the first.
    ASSERT_EQ(m_document.copyItem(0, 0), Status::Done);
    EXPECT_EQ(m_document.pasteCount(), 1) << "a new copy starts the count again";
}

// The expected modes match toggling 1 for Mirror and 2 for Flip. When both toggles cancel, the
// entry has no Mirror action at all, which is the empty list. The final undo takes back the last
// Mirror and restores mode 1, left by the Flip before it.
TEST_F(HistoryTest, MirrorAndFlipToggleTheMode) {
    add("Kite");
    struct Case {
        bool flip;
        std::vector<int> modes;
        const char* caption;
    };
    // Mirror, Mirror: none; Mirror, Flip: 3; then Flip: 1; then Mirror: none.
    const Case cases[] = {{false, {1}, "&Undo Mirror"}, {false, {}, "&Undo Mirror"},
                          {false, {1}, "&Undo Mirror"}, {true, {3}, "&Undo Flip"},
                          {true, {1}, "&Undo Flip"},    {false, {}, "&Undo Mirror"}};
    for (const Case& c : cases) {
        ASSERT_EQ(m_document.mirrorItem(0, 0, c.flip), Status::Done);
        const ObjectEntry& entry = container().getTreeNode(0, 0)->entry;
        EXPECT_EQ(mirrorModes(doc(), entry), c.modes);
        EXPECT_EQ(m_document.history().undoCaption(), c.caption);
        EXPECT_TRUE(entryInTables(doc(), entry));
    }
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(mirrorModes(doc(), container().getTreeNode(0, 0)->entry), std::vector<int>{1});
}

// Front to back the order is C B A. ToBack on C gives B A C. Undo restores C B A, and ToFront on A
// (position 2) gives A C B.
TEST_F(HistoryTest, LayerCommands) {
    add("A");
    add("B");
    add("C"); // front to back: C B A, background
    EXPECT_EQ(m_document.moveLayer(2, 0, EditorDocument::LayerMove::Back), Status::NotAllowed)
        << "directly in front of the background";
    EXPECT_EQ(m_document.moveLayer(0, 0, EditorDocument::LayerMove::Forward), Status::NotAllowed);
    ASSERT_EQ(m_document.moveLayer(0, 0, EditorDocument::LayerMove::ToBack), Status::Done);
    EXPECT_EQ(dump()[1], "  B");
    EXPECT_EQ(dump()[3], "  C");
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Layer Change");
    expectValidLayers();
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(dump()[1], "  C");
    ASSERT_EQ(m_document.moveLayer(2, 0, EditorDocument::LayerMove::ToFront), Status::Done);
    EXPECT_EQ(dump()[1], "  A");
    expectValidLayers();
}

// Twelve items: positions 2 and 10 must be taken as numbers, 10 first.
TEST_F(HistoryTest, DeleteSeveralIsOneStep) {
    std::vector<EntryId> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(add("I" + std::to_string(i)));
    }
    const Position before = here();
    // The ids are read before deleting because removing one node shifts the positions of those
    // behind it. Twelve items and the background make 13 nodes; deleting two leaves 11.
    const EntryId atTwo = container().getTreeNode(2, 0)->id;
    const EntryId atTen = container().getTreeNode(10, 0)->id;
    const std::string twoName = container().getTreeNode(2, 0)->name;
    const std::string tenName = container().getTreeNode(10, 0)->name;
    ASSERT_EQ(m_document.deleteItems({atTwo, atTen}), Status::Done);
    EXPECT_EQ(container().getNodeCount(0), 11);
    for (const ItemNode& node : container().period(0)->nodes) {
        EXPECT_NE(node.name, twoName);
        EXPECT_NE(node.name, tenName);
    }
    expectValidLayers();
    ASSERT_TRUE(m_document.undo());
    expectAt(before, "both back");
}

// A change that records no step (the speed) made after the last step stays with that
// step: Undo takes both back, Redo brings both again.
TEST_F(HistoryTest, ChangeWithoutAStepStaysWithTheLastStep) {
    add("Balloon");
    ASSERT_TRUE(m_document.setSpeed(10));
    const Position after = here();
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(m_document.stage().speed, 28);
    ASSERT_TRUE(m_document.redo());
    EXPECT_EQ(m_document.stage().speed, 10);
    expectAt(after, "redone with the speed");
}

// Items at positions 2 and 10 of twelve: as numbers, so they keep their order.
TEST_F(HistoryTest, SeveralLayerMovesKeepTheirOrderAndAreOneStep) {
    for (int i = 0; i < 12; ++i) {
        add("I" + std::to_string(i));
    }
    const Position before = here();
    const EntryId two = container().getTreeNode(2, 0)->id;
    const EntryId ten = container().getTreeNode(10, 0)->id;
    // The ids are passed with ten first, yet two ends in front of ten, so their front-to-back
    // order is kept. ToBack then puts them at 10 and 11, the last item positions before the
    // background.
    ASSERT_EQ(m_document.moveLayers({ten, two}, EditorDocument::LayerMove::ToFront), Status::Done);
    EXPECT_EQ(container().getTreeNode(0, 0)->id, two);
    EXPECT_EQ(container().getTreeNode(1, 0)->id, ten);
    expectValidLayers();
    ASSERT_EQ(m_document.moveLayers({two, ten}, EditorDocument::LayerMove::ToBack), Status::Done);
    EXPECT_EQ(container().getTreeNode(10, 0)->id, two);
    EXPECT_EQ(container().getTreeNode(11, 0)->id, ten);
    expectValidLayers();
    // Each multi-item move is a single step, so two undos return to the state before both moves.
    ASSERT_TRUE(m_document.undo());
    ASSERT_TRUE(m_document.undo());
    expectAt(before, "both moves undone in two steps");
}

// The stage records "Move" first and then changes the item's records itself: each
// Undo goes back exactly one move.
TEST_F(HistoryTest, StepsRecordedBeforeTheirChange) {
    add("Balloon");
    auto moveTo = [&](int x) {
        container().recordStep(UndoKind::EditItem, "Move", 0, 0);
        const ObjectEntry& entry = container().getTreeNode(0, 0)->entry;
        for (std::int32_t a = entry.actionStart; a <= entry.actionEnd; ++a) {
            if (std::string_view(EfxGetActionType(doc(), a)) == "Position") {
                EfxEditActionPos(EfxGetAction(doc(), a), x, x);
            }
        }
    };
    auto x = [&] { return positionsOf(doc(), container().getTreeNode(0, 0)->entry).at(0).first; };
    moveTo(200);
    moveTo(300);
    EXPECT_EQ(x(), 300);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Move");
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(x(), 200);
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(x(), 100);
    ASSERT_TRUE(m_document.redo());
    EXPECT_EQ(x(), 200);
    ASSERT_TRUE(m_document.redo());
    EXPECT_EQ(x(), 300);
}

} // namespace
