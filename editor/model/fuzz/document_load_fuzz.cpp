// Fuzz target: an animation file opened in the editor. Whatever the bytes, opening
// must not crash; a refused file leaves the document as it was; an opened one has
// entries that cover each table exactly once, and removing every item empties them.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "editor_document.h"
#include "ziedit32.h"

using namespace editor::model;

namespace {

// Aborting makes the fuzzer record the input as a failure whenever an invariant does not hold.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The ranges [first, last] of all entries tile 0 ... count - 1.
template <typename First, typename Last>
void checkTiles(const std::vector<ObjectEntry>& entries, First first, Last last,
                std::int32_t count) {
    // Empty ranges (last below first) are dropped. Sorted by start, each remaining range must
    // begin one past the previous end, and the last must end at count - 1. Example: [3, 5] and [0,
    // 2] with count 6 sort to [0, 2], [3, 5] and move next 0, 3, 6; with no ranges the count must
    // be 0.
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (const ObjectEntry& e : entries) {
        if (last(e) >= first(e)) {
            ranges.emplace_back(first(e), last(e));
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::int32_t next = 0;
    for (const auto& [a, b] : ranges) {
        check(a == next);
        next = b + 1;
    }
    check(next == count);
}

// Sound and music entries are gathered with the item entries because the tiling must count their
// records too.
std::vector<ObjectEntry> allEntries(const ObjectContainer& c) {
    std::vector<ObjectEntry> entries;
    for (const Period& period : c.periods()) {
        for (const ItemNode& node : period.nodes) {
            if (node.entry.hasRecords()) {
                entries.push_back(node.entry);
            }
        }
    }
    if (c.hasSound()) {
        entries.push_back(c.soundEntry());
    }
    if (c.hasMusic()) {
        entries.push_back(c.musicEntry());
    }
    return entries;
}

void checkCover(EditorDocument& document) {
    EngineDocument* doc = document.engineDocument();
    const std::vector<ObjectEntry> entries = allEntries(document.container());
    checkTiles(
        entries, [](const ObjectEntry& e) { return e.objectStart; },
        [](const ObjectEntry& e) { return e.objectEnd; }, EfxGetObjectCount(doc));
    checkTiles(
        entries, [](const ObjectEntry& e) { return e.actionStart; },
        [](const ObjectEntry& e) { return e.actionEnd; }, EfxGetActionCount(doc));
    checkTiles(
        entries, [](const ObjectEntry& e) { return e.scriptStart; },
        [](const ObjectEntry& e) { return e.scriptEnd; }, EfxGetScriptCount(doc));
}

} // namespace

// The bytes are written to input.zga in a fresh temporary folder, which serves as both program and
// data folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char folder[] = "/tmp/zinga-load-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
        return 0;
    }
    const std::string path = std::string(folder) + "/input.zga";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    StageHost host;
    EditorDocument document(Folders{folder, folder}, host);
    if (document.valid()) {
        // The object count taken before loading lets a refused load be checked against an
        // untouched engine document, with period 0 still holding only its background node.
        const std::int32_t objects = EfxGetObjectCount(document.engineDocument());
        const LoadResult result = document.load(path);
        if (result.status != LoadStatus::Loaded) {
            check(EfxGetObjectCount(document.engineDocument()) == objects);
            check(document.container().getNodeCount(0) == 1);
        } else {
            checkCover(document);
            ObjectContainer& c = document.container();
            // Read-only documents refuse every change, so only writable ones are altered.
            if (!document.isReadOnly()) {
                if (c.getNodeCount(0) > 2) {
                    // With at least two items besides the background, a layer swap in period 0
                    // must succeed and keep the tables covered.
                    check(c.swapLayer(0, c.getNodeCount(0) - 2, 0) == Status::Done);
                    checkCover(document);
                }
                // Removing the item at position 0 until only the background node is left must
                // succeed each time and keep the tables tiled after every step.
                while (c.getNodeCount(0) > 1) {
                    check(c.removeObject(0, 0) == Status::Done);
                    checkCover(document);
                }
            }
        }
    }
    // The input file and its folder are removed so repeated runs leave nothing behind.
    std::remove(path.c_str());
    rmdir(folder);
    return 0;
}
