// The object container over a table of cases: index shifts, relayering and durations.
// After every change each entry's ranges must equal what a scan of the tables by label
// finds, and the document must save and reopen into the same tree.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor_document.h"
#include "item_records.h"
#include "model_test_support.h"

using namespace editor::model;
using namespace model_test;

namespace {

// Stage host that records each frame the document asks it to show and counts paused restarts, so a
// test can check what a period change displayed, as the second-period test does by reading
// shownFrames.back().
class CountingHost : public StageHost {
public:
    void showFrame(std::int32_t frame) override { shownFrames.push_back(frame); }
    void restartPaused() override { ++restarts; }
    std::vector<std::int32_t> shownFrames;
    int restarts = 0;
};

class ContainerTest : public ::testing::Test {
protected:
    // Both Folders paths are the per-test scratch folder, which is removed when the fixture is
    // destroyed.
    ContainerTest()
        : m_document(Folders{m_folder.path().string(), m_folder.path().string()}, m_host) {}

    EngineDocument* doc() { return m_document.engineDocument(); }
    ObjectContainer& container() { return m_document.container(); }

    // Merges an item made by makeItem and enters it as the editor does with a dropped
    // item: its "Layer" actions take the period's next free layers.
    EntryId add(const std::string& name, const std::vector<int>& layers, int period = 0,
                int start = 0, int duration = 1, int extraActions = 0) {
        DocumentHandle item = makeItem(name, layers, start, duration, extraActions);
        const MergeResult merged = mergeItems(doc(), item.get());
        EXPECT_TRUE(merged.ok());
        EXPECT_EQ(merged.entries.size(), 1u);
        ObjectEntry entry = merged.entries.front();
        // Layers count down, and the period's next free layer is the highest one this item may
        // take. For the first item with one Layer action, next is 62, relayerItem gives it 62 and
        // returns 61, and the counter moves by 61 - 62 = -1.
        const std::int32_t next = container().getNextLayer(period);
        const auto after = relayerItem(doc(), entry, next);
        EXPECT_TRUE(after.has_value());
        // The difference is minus the item's layer count. X2, with two Layer actions, moves the
        // counter from 61 to 59.
        container().increaseNextLayer(period, *after - next);
        // Each item enters the period's tree in front, so after three adds the last one sits at
        // index 0, as the remove and swap tables expect.
        const auto id = container().addToObjectContainer(name, entry, period);
        EXPECT_TRUE(id.has_value());
        // On failure this returns kNoEntry, so the test goes on and reports the EXPECT failures
        // above instead of throwing from value().
        return id.value_or(kNoEntry);
    }

    std::int32_t getNodeCountOf(std::int32_t period) { return container().getNodeCount(period); }

    // Node texts of one period in tree order, front first, ending with the background node.
    // nodeText shortens only text and para objects, so item names come back whole.
    std::vector<std::string> names(std::int32_t period = 0) {
        std::vector<std::string> result;
        for (const ItemNode& node : container().period(period)->nodes) {
            result.push_back(ObjectContainer::nodeText(node));
        }
        return result;
    }

    // Returns the first node with this name, searching periods in order. On a miss it records a
    // failure and returns a static default node, so callers still get a reference and their
    // comparisons fail.
    const ItemNode& nodeNamed(const std::string& name) {
        for (const Period& period : container().periods()) {
            for (const ItemNode& node : period.nodes) {
                if (node.name == name) {
                    return node;
                }
            }
        }
        ADD_FAILURE() << "no node " << name;
        static ItemNode none;
        return none;
    }

    // Every entry against the scan; the tables hold nothing the entries do not name.
    void expectRangesMatchScan(EngineDocument* document, const ObjectContainer& c) {
        // The scan groups records by the label text before the last underscore, so X1_m, X1_a and
        // X1_s all land under X1.
        const auto scanned = scanByLabel(document);
        std::size_t named = 0;
        // An ASSERT_NE inside this lambda returns only from the lambda. The missing name is then
        // not counted, so the final count check fails as well.
        auto check = [&](const ObjectEntry& entry, const std::string& name) {
            SCOPED_TRACE(name);
            const auto it = scanned.find(name);
            ASSERT_NE(it, scanned.end());
            EXPECT_EQ(entry.objectStart, it->second.objects.first);
            EXPECT_EQ(entry.objectEnd, it->second.objects.last);
            EXPECT_EQ(entry.actionStart, it->second.actions.first);
            EXPECT_EQ(entry.actionEnd, it->second.actions.last);
            EXPECT_EQ(entry.scriptStart, it->second.scripts.first);
            EXPECT_EQ(entry.scriptEnd, it->second.scripts.last);
            ++named;
        };
        for (const Period& period : c.periods()) {
            for (const ItemNode& node : period.nodes) {
                // Nodes whose entries hold no records are skipped, since they have no labels for
                // the scan to find.
                if (node.entry.hasRecords()) {
                    check(node.entry, node.name);
                }
            }
        }
        // The sound entry lies outside the period trees, and it is checked under the name the
        // sound test passes to makeSound.
        if (c.hasSound()) {
            check(c.soundEntry(), "tada");
        }
        // Equal counts mean every label name in the tables belongs to some entry. A leftover
        // record, such as an effect action that was not deleted, adds a name and fails here.
        EXPECT_EQ(named, scanned.size());
    }

    // Saves, reopens in a second editor document, and compares the trees.
    void expectSameTreeAfterReopen() {
        const std::string path = m_folder.file("round-trip.zga");
        ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
        StageHost host;
        EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()}, host);
        const LoadResult loaded = reopened.load(path);
        ASSERT_EQ(loaded.status, LoadStatus::Loaded);
        const ObjectContainer& c = reopened.container();
        // Only a single period is compared, so this helper suits tests that never add a second
        // period.
        ASSERT_EQ(c.periodCount(), 1);
        // Nodes are compared by index, background included, so the order, the names and all six
        // range fields must survive the file round trip.
        const auto& before = container().period(0)->nodes;
        const auto& after = c.period(0)->nodes;
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].entry.objectStart, before[i].entry.objectStart);
            EXPECT_EQ(after[i].entry.objectEnd, before[i].entry.objectEnd);
            EXPECT_EQ(after[i].entry.actionStart, before[i].entry.actionStart);
            EXPECT_EQ(after[i].entry.actionEnd, before[i].entry.actionEnd);
            EXPECT_EQ(after[i].entry.scriptStart, before[i].entry.scriptStart);
            EXPECT_EQ(after[i].entry.scriptEnd, before[i].entry.scriptEnd);
        }
        EXPECT_EQ(c.hasSound(), container().hasSound());
        // The next free layer is rebuilt on load and must equal the value it had before saving.
        EXPECT_EQ(c.getNextLayer(0), container().getNextLayer(0));
        expectRangesMatchScan(reopened.engineDocument(), c);
    }

    ScratchFolder m_folder;
    CountingHost m_host;
    EditorDocument m_document;
};

// One removal case. position is the tree index removed in period 0, where 0 is the front.
// remaining is the node order expected afterwards, without the background. layers holds each
// survivor's expected Layer values, and nextLayer the period's expected next free layer.
struct RemoveCase {
    const char* name;
    int position;
    std::vector<std::string> remaining;
    std::map<std::string, std::vector<int>> layers;
    int nextLayer;
};

// Lets gtest print a case by its name in failure messages instead of a byte dump.
void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoveTable : public ContainerTest, public ::testing::WithParamInterface<RemoveCase> {};

// Three items added back to front, X1 (one layer), X2 (two), X3 (one):
//   tree  X3 (59)  X2 (61, 60)  X1 (62)  Background Color;  next free layer 58.
TEST_P(RemoveTable, ShiftsRangesRelayersAndReopensTheSame) {
    const RemoveCase& c = GetParam();
    add("X1", {7});
    add("X2", {7, 3});
    add("X3", {7});
    // Each add lands in front, so the order is the reverse of adding. Layers were handed out as
    // 62, then 61 and 60, then 59, leaving 58.
    ASSERT_EQ(names(), (std::vector<std::string>{"X3", "X2", "X1", "Background Color"}));
    EXPECT_EQ(layersOf(doc(), nodeNamed("X2").entry), (std::vector<int>{61, 60}));
    EXPECT_EQ(container().getNextLayer(0), 58);
    expectRangesMatchScan(doc(), container());

    // Removing renumbers the remaining items from 62 down in back-to-front order and returns the
    // freed layers to the period's counter. In the Middle case, for example, X1 keeps 62, X3 moves
    // to 61, and the counter rises to 60.
    ASSERT_EQ(container().removeObject(c.position, 0), Status::Done);
    std::vector<std::string> expected = c.remaining;
    expected.push_back("Background Color");
    EXPECT_EQ(names(), expected);
    for (const auto& [name, layers] : c.layers) {
        EXPECT_EQ(layersOf(doc(), nodeNamed(name).entry), layers) << name;
    }
    EXPECT_EQ(container().getNextLayer(0), c.nextLayer);
    expectRangesMatchScan(doc(), container());

    // The step: a copy of the removed item kept for undo, the document modified.
    const auto& step = m_document.history().step();
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->kind, UndoKind::RemoveItem);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Remove Character");
    ASSERT_NE(m_document.history().backupDocument(), nullptr);
    // The copy holds the removed item alone, which has two objects because makeItem gives an item
    // a shape and a group.
    EXPECT_EQ(EfxGetObjectCount(m_document.history().backupDocument()), 2);
    EXPECT_TRUE(m_document.modified());
    expectSameTreeAfterReopen();
}

// The last argument names each instance after its case, so the instance names end in Front, Back
// or Middle.
INSTANTIATE_TEST_SUITE_P(
    Positions, RemoveTable,
    ::testing::Values(
        // The front-most: nothing in front of it is renumbered.
        RemoveCase{"Front", 0, {"X2", "X1"}, {{"X2", {61, 60}}, {"X1", {62}}}, 59},
        // The back-most: the two in front are renumbered from 62 down.
        RemoveCase{"Back", 2, {"X3", "X2"}, {{"X2", {62, 61}}, {"X3", {60}}}, 59},
        // The middle: the front one follows X1's 62 down; two layers come free.
        RemoveCase{"Middle", 1, {"X3", "X1"}, {{"X1", {62}}, {"X3", {61}}}, 60}),
    [](const auto& test) { return std::string(test.param.name); });

// One move. from and to are tree indices in period 0. order is the node order expected afterwards,
// without the background, and layers holds each item's expected Layer values.
struct SwapCase {
    const char* name;
    int from;
    int to;
    std::vector<std::string> order;
    std::map<std::string, std::vector<int>> layers;
};

void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.name;
}

class SwapTable : public ContainerTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapTable, MovesTheNodeAndRelayersTheRange) {
    const SwapCase& c = GetParam();
    add("X1", {7});
    add("X2", {7, 3});
    add("X3", {7});
    // The node at from is taken out and put at to, and every item is then renumbered from 62 by
    // the new back-to-front order.
    ASSERT_EQ(container().swapLayer(c.from, c.to, 0), Status::Done);
    std::vector<std::string> expected = c.order;
    expected.push_back("Background Color");
    EXPECT_EQ(names(), expected);
    for (const auto& [name, layers] : c.layers) {
        EXPECT_EQ(layersOf(doc(), nodeNamed(name).entry), layers) << name;
    }
    ASSERT_TRUE(m_document.history().step().has_value());
    EXPECT_EQ(m_document.history().step()->kind, UndoKind::LayerChange);
    EXPECT_EQ(m_document.history().step()->layerFrom, c.from);
    EXPECT_EQ(m_document.history().step()->layerTo, c.to);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Layer Change");
    expectRangesMatchScan(doc(), container());
    expectSameTreeAfterReopen();
}

// FrontToBack moves X3 from 0 to 2, giving X2, X1, X3. Counting from the back, X3 takes 62, X1
// takes 61, and X2 takes 60 and 59. ForwardOne and BackOne both exchange the two front neighbours,
// so both give X2, X3, X1.
INSTANTIATE_TEST_SUITE_P(
    Moves, SwapTable,
    ::testing::Values(
        SwapCase{"FrontToBack",
                 0,
                 2,
                 {"X2", "X1", "X3"},
                 {{"X3", {62}}, {"X1", {61}}, {"X2", {60, 59}}}},
        SwapCase{"BackToFront",
                 2,
                 0,
                 {"X1", "X3", "X2"},
                 {{"X2", {62, 61}}, {"X3", {60}}, {"X1", {59}}}},
        SwapCase{
            "ForwardOne", 1, 0, {"X2", "X3", "X1"}, {{"X1", {62}}, {"X3", {61}}, {"X2", {60, 59}}}},
        SwapCase{
            "BackOne", 0, 1, {"X2", "X3", "X1"}, {{"X1", {62}}, {"X3", {61}}, {"X2", {60, 59}}}}),
    [](const auto& test) { return std::string(test.param.name); });

// With one item, the tree is X1 followed by the background at index 1. The background is no target
// for a move and cannot be removed, and the refused calls leave the object table as it was.
TEST_F(ContainerTest, TheBackgroundNodeNeitherMovesNorIsRemovedWhenEmpty) {
    add("X1", {7});
    const std::int32_t objects = EfxGetObjectCount(doc());
    EXPECT_EQ(container().swapLayer(0, 1, 0), Status::NoSuchNode);
    EXPECT_EQ(container().removeObject(1, 0), Status::NotAllowed);
    EXPECT_EQ(EfxGetObjectCount(doc()), objects);
    EXPECT_EQ(names(), (std::vector<std::string>{"X1", "Background Color"}));
}

// Records are appended in merge order: X1, X2, then X3 in period 1, then the sound. Removing X2 at
// tree index 0 of period 0 must leave X1's earlier ranges alone while moving X3 and the sound
// down, so the sound still starts right after X3.
TEST_F(ContainerTest, RemovingShiftsLaterItemsInEveryPeriodAndTheSoundButNotEarlierOnes) {
    add("X1", {7});
    add("X2", {7});
    ASSERT_TRUE(container().newPeriodImgClick().has_value());
    add("X3", {7}, 1);
    DocumentHandle sound = makeSound("tada");
    const MergeResult merged = mergeItems(doc(), sound.get());
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged.entries.front().efxType, ObjectKind::Sound);
    // The sound goes into the container's sound entry, not into a period's tree.
    container().setSoundEntry(merged.entries.front());
    const ObjectEntry first = nodeNamed("X1").entry;

    ASSERT_EQ(container().removeObject(0, 0), Status::Done); // X2, the second added
    EXPECT_EQ(nodeNamed("X1").entry, first);
    expectRangesMatchScan(doc(), container());
    EXPECT_EQ(container().soundEntry().objectStart, nodeNamed("X3").entry.objectEnd + 1);
}

TEST_F(ContainerTest, RangesStayExactPastFiveThousandActionsAndTwoHundredFiftySixPerItem) {
    // Big has one colour, one layer, 5,100 extra colours and one position action, 5,103 in all,
    // far beyond 256 for one item. Small then takes actions 5,103 to 5,105, and Late starts at
    // 5,106.
    add("Big", {7}, 0, 0, 1, 5100); // 5,103 actions in one item
    add("Small", {7});
    add("Late", {7}, 0, 0, 1, 300);
    EXPECT_GT(nodeNamed("Late").entry.actionStart, 5000);
    expectRangesMatchScan(doc(), container());

    // Removing the big item moves both later ones down by more than 5,000 actions.
    ASSERT_EQ(container().removeObject(2, 0), Status::Done);
    // The tree was Late, Small, Big, so index 2 was Big. Small, merged right after it, now starts
    // at action 0.
    EXPECT_EQ(nodeNamed("Small").entry.actionStart, 0);
    expectRangesMatchScan(doc(), container());
    // And an item whose ranges lie beyond 5,000 is removed with its own records.
    add("After", {7});
    ASSERT_EQ(names(), (std::vector<std::string>{"After", "Late", "Small", "Background Color"}));
    // Index 1 is Late, whose actions 3 to 305 lie between Small and After. Removing it leaves
    // Small's three actions and After's three.
    ASSERT_EQ(container().removeObject(1, 0), Status::Done);
    expectRangesMatchScan(doc(), container());
    EXPECT_EQ(EfxGetActionCount(doc()), 3 + 3);
}

// X1 and X3 cover frame 0 alone and X2 covers frames 5 to 24, so the period is 25 frames long.
// adjustDuration stretches X1 and X3 to (0, 25), while X2, which already reaches the end, keeps
// (5, 20).
TEST_F(ContainerTest, DurationsRunEveryItemToItsPeriodsEndAndPeriodsFollowEachOther) {
    add("X1", {7});
    add("X2", {7}, 0, 5, 20); // frames 5 ... 24
    add("X3", {7});
    ASSERT_EQ(container().adjustDuration(0), Status::Done);
    EXPECT_EQ(container().period(0)->start, 0);
    EXPECT_EQ(container().period(0)->length, 25);
    auto timing = [&](const std::string& name) {
        int32_t start = 0, duration = 0;
        EfxGetScriptTiming(doc(), nodeNamed(name).entry.scriptStart, &start, &duration);
        return std::pair{start, duration};
    };
    EXPECT_EQ(timing("X1"), (std::pair{0, 25}));
    EXPECT_EQ(timing("X2"), (std::pair{5, 20}));
    EXPECT_EQ(timing("X3"), (std::pair{0, 25}));

    // A new period starts where the first ends.
    const auto second = container().newPeriodImgClick();
    // The new period starts where the first one ends, at 0 + 25. It becomes current, so the
    // current time is 25.
    ASSERT_EQ(second, 1);
    EXPECT_EQ(container().period(1)->start, 25);
    EXPECT_EQ(container().currentPeriod(), 1);
    EXPECT_EQ(container().currentTime(), 25);
    // X4 covers frames 25 to 34, which gives period 1 a length of 10.
    add("X4", {7}, 1, 25, 10);
    ASSERT_EQ(container().adjustDuration(1), Status::Done);
    EXPECT_EQ(container().period(1)->length, 10);

    // Removing X2 shortens the first period to 1; the second moves with its item.
    ASSERT_EQ(container().removeObject(1, 0), Status::Done);
    // Period 0's tree was X3, X2, X1, so index 1 removed X2. With only one-frame items left, the
    // period shrinks to 1, and period 1 moves from 25 to 1, a shift of 24 frames.
    EXPECT_EQ(container().period(0)->length, 1);
    EXPECT_EQ(container().period(1)->start, 1);
    EXPECT_EQ(container().period(1)->length, 10);
    EXPECT_EQ(timing("X4"), (std::pair{1, 10}));
    // X1's stretched duration of 25 returns to 1 along with the shorter period.
    EXPECT_EQ(timing("X1"), (std::pair{0, 1}));
    expectRangesMatchScan(doc(), container());
}

TEST_F(ContainerTest, PeriodsSaveAndReopenAsTheyWereThoughBothCountLayersFrom62) {
    // Period 0 covers X1's frames 0 to 29, with X2 inside them. Period 1 starts at 30, and Y1,
    // which runs from 30 for 12 frames, outlasts Y2's frames 33 to 36, so period 1 is 12 frames
    // long.
    add("X1", {7}, 0, 0, 30);
    add("X2", {7, 3});
    ASSERT_EQ(container().adjustDuration(0), Status::Done); // period 0: frames 0 ... 29
    ASSERT_EQ(container().newPeriodImgClick(), 1);
    add("Y1", {7}, 1, 30, 12);
    add("Y2", {7}, 1, 33, 4);
    ASSERT_EQ(container().adjustDuration(1), Status::Done); // period 1: frames 30 ... 41
    // Each period keeps its own next free layer starting at 62, so the first item of each period
    // gets 62.
    EXPECT_EQ(layersOf(doc(), nodeNamed("Y1").entry), (std::vector<int>{62}));
    EXPECT_EQ(layersOf(doc(), nodeNamed("X1").entry), (std::vector<int>{62}));

    const std::string path = m_folder.file("periods.zga");
    ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
    StageHost host;
    EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()}, host);
    ASSERT_EQ(reopened.load(path).status, LoadStatus::Loaded);
    const ObjectContainer& c = reopened.container();
    ASSERT_EQ(c.periodCount(), 2);
    EXPECT_EQ(c.period(0)->start, 0);
    EXPECT_EQ(c.period(0)->length, 30);
    EXPECT_EQ(c.period(1)->start, 30);
    EXPECT_EQ(c.period(1)->length, 12);
    // For each period, the reopened tree must match in node count, names, object starts and next
    // free layer.
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(c.getNodeCount(p), getNodeCountOf(p));
        for (int i = 0; i < c.getNodeCount(p); ++i) {
            EXPECT_EQ(c.getTreeNode(i, p)->name, container().getTreeNode(i, p)->name);
            EXPECT_EQ(c.getTreeNode(i, p)->entry.objectStart,
                      container().getTreeNode(i, p)->entry.objectStart);
        }
        EXPECT_EQ(c.getNextLayer(p), container().getNextLayer(p));
    }
    expectRangesMatchScan(reopened.engineDocument(), c);
}

// A long fixed sequence of random adds, removes, layer moves and new periods: after
// each step the ranges match the scan and each period's layer keys are unique and at
// least 1; every so often the document saves and reopens with the same items in the
// same periods and order.
TEST_F(ContainerTest, RandomEditsKeepRangesLayersAndTheFileSound) {
    // A fixed seed makes the 160 steps the same on every run, so a failure can be replayed; the
    // SCOPED_TRACE below names the failing step.
    std::mt19937 random(20261213);
    int made = 0, removed = 0, swapped = 0, reopenedWithPeriods = 0;
    // Returns an index from 0 to n-1. n is never zero here: the document starts with one period,
    // none is removed, and pick(items) runs only when items is positive.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 160; ++step) {
        SCOPED_TRACE(step);
        const int period = pick(container().periodCount());
        // Item count of the period, not counting its background node.
        const int items = container().getNodeCount(period) - 1;
        const int what = pick(10);
        // About 4 in 10 steps add, 2 remove and 3 swap. A branch that cannot run falls through: an
        // add into a full period of 8 items becomes a remove, and a remove or swap without enough
        // items falls to the last branch, which adds a period while there are fewer than 4.
        if (what < 4 && items < 8) {
            const int start = container().period(period)->start + pick(5);
            // One to three Layer actions, each starting as 7 before relayering.
            std::vector<int> layers(static_cast<std::size_t>(1 + pick(3)), 7);
            add("R" + std::to_string(made++), layers, period, start, 1 + pick(30));
            ASSERT_EQ(container().adjustDuration(period), Status::Done);
        } else if (what < 6 && items > 0) {
            ASSERT_EQ(container().removeObject(pick(items), period), Status::Done);
            ++removed;
        } else if (what < 9 && items > 1) {
            // from and to may be equal, and that must also report Done.
            ASSERT_EQ(container().swapLayer(pick(items), pick(items), period), Status::Done);
            ++swapped;
        } else if (container().periodCount() < 4) {
            ASSERT_TRUE(container().newPeriodImgClick().has_value());
        }
        expectRangesMatchScan(doc(), container());
        for (const Period& p : container().periods()) {
            std::set<int> keys;
            for (const ItemNode& node : p.nodes) {
                if (!node.background) {
                    // Each item's lowest layer serves as its key. Keys must stay at least 1 and
                    // differ within a period, so no two items in a period share a lowest layer.
                    const auto lowest = lowestLayer(doc(), node.entry);
                    ASSERT_TRUE(lowest.has_value());
                    EXPECT_GE(*lowest, 1);
                    EXPECT_TRUE(keys.insert(*lowest).second) << node.name;
                }
            }
        }
        // Steps 19, 39 and so on up to 159 save and reopen, eight times in all.
        if (step % 20 == 19) {
            const std::string path = m_folder.file("random.zga");
            ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
            StageHost host;
            EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()},
                                    host);
            ASSERT_EQ(reopened.load(path).status, LoadStatus::Loaded);
            // Collects item names per period, leaving out background nodes and periods without
            // items, so only periods that hold items are compared.
            auto itemsByPeriod = [](const ObjectContainer& c) {
                std::vector<std::vector<std::string>> result;
                for (const Period& p : c.periods()) {
                    std::vector<std::string> names;
                    for (const ItemNode& node : p.nodes) {
                        if (!node.background) {
                            names.push_back(node.name);
                        }
                    }
                    if (!names.empty()) {
                        result.push_back(names);
                    }
                }
                return result;
            };
            EXPECT_EQ(itemsByPeriod(reopened.container()), itemsByPeriod(container()));
            // Counts the reopens in which more than one period held items.
            reopenedWithPeriods += itemsByPeriod(container()).size() > 1 ? 1 : 0;
            expectRangesMatchScan(reopened.engineDocument(), reopened.container());
        }
    }
    // The sequence did what it is meant to exercise.
    EXPECT_GT(made, 20);
    // These lower bounds show that the seeded sequence exercised each kind of edit. Changing the
    // seed or the step count may need new bounds.
    EXPECT_GT(removed, 10);
    EXPECT_GT(swapped, 10);
    EXPECT_GT(reopenedWithPeriods, 3);
}

TEST_F(ContainerTest, RemovingAnEffectDeletesItsActionsAndShiftsLaterItems) {
    // X1 with two actions of the effect "Sparkle" in its script, then X2.
    DocumentHandle item = makeItem("X1", {7});
    // makeItem gave X1 actions 0 to 2 (colour, layer, position). The two actions added here are
    // labelled Sparkle_EFFECT and appended to script 0, and labelName groups them under Sparkle.
    const int first = EfxCreateActionColor(item.get(), 0x10, 0x20);
    const int second = EfxCreateActionRotate(item.get(), 0, 1, 0);
    for (int a : {first, second}) {
        EfxSetActionLabel(item.get(), a, "Sparkle_EFFECT", 0);
        EfxAddActionToScript(item.get(), 0, a);
    }
    const MergeResult merged = mergeItems(doc(), item.get());
    ASSERT_TRUE(merged.ok());
    ObjectEntry entry = merged.entries.front();
    EXPECT_EQ(entry.actionEnd, 4); // colour, layer, position, two effect actions
    // X1 is entered by hand instead of through add(). Layer 62 is the first free one, so the
    // counter drops by one to match.
    relayerItem(doc(), entry, 62);
    container().increaseNextLayer(0, -1);
    ASSERT_TRUE(container().addToObjectContainer("X1", entry, 0).has_value());
    ASSERT_EQ(container().addEffectToObjectContainer("Sparkle", 0, 0, entry), Status::Done);
    EXPECT_EQ(m_document.history().undoCaption(), "&Undo Add Effect");
    // X2 goes in front, which puts X1 at tree index 1 for the calls below.
    add("X2", {7});
    ASSERT_EQ(nodeNamed("X1").effects, (std::vector<std::string>{"Sparkle"}));
    {
        // Reopened, the item shows its effect again (from its actions' labels).
        const std::string path = m_folder.file("effect.zga");
        ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
        StageHost host;
        EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()}, host);
        ASSERT_EQ(reopened.load(path).status, LoadStatus::Loaded);
        // The three nodes are X2, X1 and the background.
        ASSERT_EQ(reopened.container().getNodeCount(0), 3);
        EXPECT_EQ(reopened.container().getTreeNode(1, 0)->name, "X1");
        EXPECT_EQ(reopened.container().getTreeNode(1, 0)->effects,
                  (std::vector<std::string>{"Sparkle"}));
    }

    // Removes X1's only effect. Its two actions are deleted, so X1's actions end at 2 again.
    ASSERT_EQ(container().removeEffect(1, 0, 0), Status::Done);
    EXPECT_TRUE(nodeNamed("X1").effects.empty());
    EXPECT_EQ(nodeNamed("X1").entry.actionEnd, 2);
    EXPECT_EQ(nodeNamed("X1").entry.maxFrame, 40);
    EXPECT_EQ(m_document.history().step()->kind, UndoKind::RemoveEffect);
    ASSERT_NE(m_document.history().backupDocument(), nullptr);
    // The backup holds five actions, as many as X1 had together with its effect.
    EXPECT_EQ(EfxGetActionCount(m_document.history().backupDocument()), 5);
    expectRangesMatchScan(doc(), container()); // no "Sparkle" action is left
    // A second removal finds no effect left.
    EXPECT_EQ(container().removeEffect(1, 0, 0), Status::NoSuchNode);
}

TEST_F(ContainerTest, ASecondPeriodMadeWhileTheFirstIsOneFrameLongStartsAtOne) {
    // A fresh document has one period of one frame. The new period therefore starts at frame 1
    // with its own counter at 62, holds only a background node, and the host is asked to show
    // frame 1.
    const auto second = container().newPeriodImgClick();
    ASSERT_EQ(second, 1);
    EXPECT_EQ(container().period(1)->start, 1);
    EXPECT_EQ(container().period(1)->length, 1);
    EXPECT_EQ(container().period(1)->nextLayer, 62);
    EXPECT_EQ(ObjectContainer::periodNodeText(0), "Start");
    EXPECT_EQ(ObjectContainer::periodNodeText(1), "Animation 2");
    EXPECT_EQ(names(1), (std::vector<std::string>{"Background Color"}));
    EXPECT_EQ(m_host.shownFrames.back(), 1);
}

// Periods 0, 1 and 2 exist, with X1 in period 2. The first period and a period holding items are
// refused; empty period 1 is removed, and the old period 2 becomes index 1.
TEST_F(ContainerTest, PeriodNodesAreRemovedOnlyWhenLaterAndEmpty) {
    container().newPeriodImgClick();
    container().newPeriodImgClick();
    add("X1", {7}, 2);
    EXPECT_EQ(container().removePeriod(0), Status::NotAllowed);
    EXPECT_EQ(container().removePeriod(2), Status::NotAllowed);
    EXPECT_EQ(container().removePeriod(1), Status::Done);
    ASSERT_EQ(container().periodCount(), 2);
    EXPECT_EQ(names(1), (std::vector<std::string>{"X1", "Background Color"}));
    EXPECT_EQ(container().removePeriod(5), Status::NoSuchPeriod);
}

// Text and para names longer than eight characters keep eight and gain "...". Birthday, exactly
// eight, stays as it is, and the character name here is not cut.
TEST_F(ContainerTest, NodeTextsCutTextsToEightCharacters) {
    struct Case {
        ObjectKind kind;
        std::string name;
        std::string text;
    };
    // The para case counts characters, not bytes. Each of its two two-byte escapes counts as one
    // character, so the eight kept characters take ten bytes.
    const Case cases[] = {
        {ObjectKind::TextObject, "Birthday", "Birthday"},
        {ObjectKind::TextObject, "Greetings", "Greeting..."},
        {ObjectKind::ParaObject,
         "Gr\xC3\xBC\xC3\x9F"
         "e an alle",
         "Gr\xC3\xBC\xC3\x9F"
         "e an..."},
        {ObjectKind::Character, "Teddy Bear Deluxe", "Teddy Bear Deluxe"},
    };
    for (const Case& c : cases) {
        ItemNode node;
        node.entry.efxType = c.kind;
        node.name = c.name;
        EXPECT_EQ(ObjectContainer::nodeText(node), c.text);
    }
}

TEST_F(ContainerTest, IndexFromObjectAndDiagnosticListing) {
    add("X1", {7});
    add("X2", {7, 3});
    // X1: objects 0-1, actions 0-2, script 0; X2: objects 2-3, actions 3-6, script 1.
    EXPECT_EQ(container().getIndexFromObj(0, 0), 1);
    EXPECT_EQ(container().getIndexFromObj(3, 0), 0);
    EXPECT_EQ(container().getIndexFromObj(4, 0), -1);
    // One line per node plus a music line and a sound line; the first line belongs to the front
    // node, X2.
    const std::vector<std::string> lines = container().diagnosticListing(0);
    ASSERT_EQ(lines.size(), 5u); // two items, the background, music, sound
    EXPECT_EQ(lines[0], "objectStart: 2, objectEnd: 3, actionStart: 3, actionEnd: 6, "
                        "scriptStart: 1, scriptEnd: 1, efxType: 0, maxFrame: 1, highestLayer: 60");
    EXPECT_EQ(lines[3], "objectStart: -1, objectEnd: -1, actionStart: -1, actionEnd: -1, "
                        "scriptStart: -1, scriptEnd: -1, efxType: 3, Music, maxFrame: 1, "
                        "highestLayer: 0");
    // Only the efxType, name and maxFrame part of the sound line is pinned, and that text must
    // begin where efxType: 9 starts.
    EXPECT_EQ(lines[4].find("efxType: 9, Sound, maxFrame: 1"), lines[4].find("efxType: 9"));
}

TEST_F(ContainerTest, RecordingAStepEnablesUndoAndCopiesWhatTheKindKeeps) {
    // Adding an item records an Add Character step without a backup. recordStep then makes, keeps
    // or drops the backup according to its kind.
    add("X1", {7});
    History& history = m_document.history();
    EXPECT_EQ(history.undoCaption(), "&Undo Add Character");
    EXPECT_TRUE(history.undoEnabled());
    EXPECT_FALSE(history.redoEnabled());
    EXPECT_EQ(history.backupDocument(), nullptr);

    container().recordStep(UndoKind::EditItem, "Move", 0, 0);
    ASSERT_NE(history.backupDocument(), nullptr);
    // The step's target is X1's entry id, the only item in period 0.
    EXPECT_EQ(history.step()->target.entry, nodeNamed("X1").id);
    EngineDocument* kept = history.backupDocument();
    // Kinds 13 to 17 keep the copy already held; any other replaces it.
    container().recordStep(UndoKind::ReplaceItem, "Replace Character", 0, 0);
    EXPECT_EQ(history.backupDocument(), kept);
    container().recordStep(UndoKind::AddItem, "Add Text", 0, 0);
    EXPECT_EQ(history.backupDocument(), nullptr);

    // markUndone moves the step over to redo. Undo shows the bare caption, and the redo caption
    // names the step.
    history.markUndone();
    EXPECT_FALSE(history.undoEnabled());
    EXPECT_EQ(history.undoCaption(), "&Undo");
    EXPECT_TRUE(history.redoEnabled());
    EXPECT_EQ(history.redoCaption(), "&Redo Add Text");
    history.markRedone();
    EXPECT_TRUE(history.undoEnabled());
    EXPECT_FALSE(history.redoEnabled());

    // With two entries selected, recordStep leaves the undo caption bare.
    m_document.selection().add(1);
    m_document.selection().add(2);
    container().recordStep(UndoKind::EditItem, "Move", 0, 0);
    EXPECT_EQ(history.undoCaption(), "&Undo");
}

} // namespace
