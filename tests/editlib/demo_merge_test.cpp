// The item merge on the demo greetings the build writes: several of their items are
// shown by more than one script, and merging a greeting into an empty document keeps
// every record of it.

#include "edit_test_support.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "item_merge.h"

using namespace edit_test;

namespace {

// What a document script is apart from its place in the tables: its timing, label and
// how many objects and actions it names.
using ScriptShape = std::tuple<int32_t, int32_t, std::string, int32_t, int32_t>;

std::vector<ScriptShape> scriptShapes(EngineDocument* doc) {
    std::vector<ScriptShape> shapes;
    for (int32_t n = 0; n < EfxGetScriptCount(doc); ++n) {
        int32_t start = 0, duration = 0;
        EfxGetScriptTiming(doc, n, &start, &duration);
        char label[EFX_LABEL_SIZE] = {};
        EfxGetScriptLabel(doc, n, label, nullptr);
        shapes.emplace_back(start, duration, label, EfxGetScriptObjectCount(doc, n),
                            EfxGetScriptActionCount(doc, n));
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

class DemoMerge : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoMerge, KeepsEveryRecordAndGivesEachItemTheScriptsThatShowIt) {
    const std::string path = std::string(ZINGA_EXAMPLES_DIR) + "/" + GetParam();
    Document source = newDocument();
    ASSERT_EQ(EfxOpenFile(source.get(), path.c_str()), 1) << path;
    Document target = newDocument();
    const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
    ASSERT_TRUE(result.ok()) << editlib::itemErrorMessage(result.error);

    EXPECT_EQ(EfxGetObjectCount(target.get()), EfxGetObjectCount(source.get()));
    EXPECT_EQ(EfxGetActionCount(target.get()), EfxGetActionCount(source.get()));
    EXPECT_EQ(EfxGetScriptCount(target.get()), EfxGetScriptCount(source.get()));
    EXPECT_EQ(scriptShapes(target.get()), scriptShapes(source.get()));
    // The demos show some items more than once.
    EXPECT_GT(EfxGetScriptCount(target.get()), static_cast<int32_t>(result.entries.size()));

    // The entries follow one another through all three tables, and every script of an
    // entry shows one of the entry's own objects first.
    int32_t objects = 0, actions = 0, scripts = 0;
    for (const editlib::ItemEntry& e : result.entries) {
        EXPECT_EQ(e.objectStart, objects);
        EXPECT_EQ(e.actionStart, actions);
        EXPECT_EQ(e.scriptStart, scripts);
        ASSERT_GE(e.scriptEnd, e.scriptStart);
        for (int32_t n = e.scriptStart; n <= e.scriptEnd; ++n) {
            const int32_t shown = EfxGetScriptObjectIndex(target.get(), n, 0);
            EXPECT_GE(shown, e.objectStart);
            EXPECT_LE(shown, e.objectEnd);
        }
        objects = e.objectEnd + 1;
        actions = e.actionEnd + 1;
        scripts = e.scriptEnd + 1;
    }
    EXPECT_EQ(objects, EfxGetObjectCount(target.get()));
    EXPECT_EQ(actions, EfxGetActionCount(target.get()));
    EXPECT_EQ(scripts, EfxGetScriptCount(target.get()));
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoMerge,
                         ::testing::Values("birthday.zga", "seasons-greetings.zga",
                                           "thank-you.zga"));

} // namespace
