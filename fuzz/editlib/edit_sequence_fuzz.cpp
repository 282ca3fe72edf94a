// Fuzz target: random sequences of editing calls and whole-item edits (merge, copy,
// delete, effect), with indices and handles that are often out of range. No call may
// crash, a whole-item edit that fails must leave the document's tables as they were, every
// reference a script or group keeps must stay inside its table after each call, and the finished
// document must write and load back (the loader checks every index).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "item_merge.h"
#include "record_tables.h"
#include "ziedit32.h"

namespace {

// Reads the fuzz input front to back. Once the bytes run out, byte() returns 0, so a step that
// needs more bytes still finishes, and empty() ends the main loop.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Joins two bytes, low byte first, and sign-extends them through int16_t, so the result lies
    // between -32768 and 32767. For example, bytes 0xFF 0xFF give -1.
    std::int32_t value() { return std::int16_t(byte() | byte() << 8); }
    // An index that is usually valid, sometimes just past the end or negative.
    std::int32_t index(std::int32_t count) {
        const std::uint8_t b = byte();
        // A byte of 255 always yields -1, so negative indices get tested.
        if (b == 255) {
            return -1;
        }
        // b % (count + 1) lands in 0..count, where count is one past the last valid index. For
        // example, count 3 and byte 7 give 7 % 4 = 3, which is just past the end. An empty or
        // negative count gives 0 or 1.
        return count > 0 ? b % (count + 1) : b % 2;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Aborting turns any broken invariant into a crash that the fuzzer records.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Table sizes are taken once. Then every script that forEachScript reaches must have all its
// object indices below the object count and all its action indices below the action count.
void checkReferences(EngineDocument& document) {
    const std::size_t objects = document.objects.size();
    const std::size_t actions = document.actions.size();
    editlib::forEachScript(document, [&](engine::EngineScript& script) {
        for (std::uint16_t o : script.objectIndices) {
            check(o < objects);
        }
        for (std::uint16_t a : script.actionIndices) {
            check(a < actions);
        }
    });
}

// An item entry whose ranges are usually inside the tables, sometimes not.
editlib::ItemEntry entryOf(EngineDocument* doc, Input& in) {
    // The counts come from the editing API, so the drawn ranges match the document as it stands
    // now.
    const std::int32_t objects = EfxGetObjectCount(doc);
    const std::int32_t actions = EfxGetActionCount(doc);
    const std::int32_t scripts = EfxGetScriptCount(doc);
    editlib::ItemEntry entry;
    // Each bound is drawn on its own, so a start can exceed its end or be -1.
    entry.objectStart = in.index(objects);
    entry.objectEnd = in.index(objects);
    entry.actionStart = in.index(actions);
    entry.actionEnd = in.index(actions);
    entry.scriptStart = in.index(scripts);
    entry.scriptEnd = in.index(scripts);
    // One draw in eight, the action range is set to 9999 at both ends, which the code marks as
    // "none".
    if (in.byte() % 8 == 0) {
        entry.actionStart = entry.actionEnd = 9999; // "none"
    }
    return entry;
}

// Holds a snapshot of the three table sizes. The defaulted == compares all three, which lets a
// failed edit be checked for having left the sizes alone.
struct Counts {
    std::size_t objects, actions, scripts;
    explicit Counts(const EngineDocument& d)
        : objects(d.objects.size()), actions(d.actions.size()), scripts(d.scripts.size()) {}
    bool operator==(const Counts&) const = default;
};

// Every entry of a merge lies inside the tables, in order, after what was there.
void checkEntries(const EngineDocument& d, const Counts& before,
                  const std::vector<editlib::ItemEntry>& entries) {
    // The first merged item must start right at the old table ends. For example, with 5 objects
    // before the merge, the first entry starts at object 5, and if it ends at 6, the next one must
    // start at 7.
    std::int32_t objects = std::int32_t(before.objects);
    std::int32_t scripts = std::int32_t(before.scripts);
    for (const editlib::ItemEntry& e : entries) {
        check(e.objectStart == objects && e.objectEnd >= e.objectStart);
        check(std::size_t(e.objectEnd) < d.objects.size());
        // Every item has at least one script; an item's scripts follow one another.
        check(e.scriptStart == scripts && e.scriptEnd >= e.scriptStart);
        check(std::size_t(e.scriptEnd) < d.scripts.size());
        // Action ranges are only bounded by the table size. They are not required to follow one
        // another.
        check(e.actionEnd < std::int32_t(d.actions.size()));
        objects = e.objectEnd + 1;
        scripts = e.scriptEnd + 1;
    }
}

// Chains two lookups whose indices may both be out of range. The result goes straight to the
// script-editing calls in cases 18 and 19.
EngineScript* groupScript(EngineDocument* doc, Input& in) {
    EngineObject* group = EfxGetObject(doc, in.index(EfxGetObjectCount(doc)));
    return EfxGetObjectGroupScript(group, in.index(EfxGetObjectGroupScriptCount(group)));
}

void step(EngineDocument* doc, EngineDocument* other, Input& in) {
    // The sizes are fixed before the switch, so every index in a step is drawn against the tables
    // as they were when the step began.
    const std::int32_t objects = EfxGetObjectCount(doc);
    const std::int32_t actions = EfxGetActionCount(doc);
    const std::int32_t scripts = EfxGetScriptCount(doc);
    // The byte picks one of cases 0 to 33.
    switch (in.byte() % 34) {
    case 0: EfxCreateObjectShape(doc, in.byte() % 4, in.value(), in.value()); break;
    case 1: {
        const std::int32_t points[6] = {in.value(), in.value(), in.value(),
                                        in.value(), in.value(), in.value()};
        EfxCreateObjectPolygon(doc, in.byte() % 4, points);
        break;
    }
    case 2: {
        EfxFontDescription font{};
        font.height = in.value();
        font.weight = in.value();
        EfxCreateObjectText(doc, "abc", in.byte() % 2 ? &font : nullptr);
        break;
    }
    case 3: EfxCreateObjectGroup(doc, in.byte() % 5, in.value(), in.value()); break;
    case 4: {
        // Width and height each range from 1 to 4, and the buffer holds 16 bytes.
        const std::uint8_t pixels[16] = {255, 255, 1,   2,   255, 3, 4, 255,
                                         255, 255, 255, 255, 7,   7, 7, 255};
        EfxCreateObjectBitmap(doc, 1 + in.byte() % 4, 1 + in.byte() % 4, pixels);
        break;
    }
    case 5: {
        const std::uint8_t samples[8] = {};
        EfxCreateObjectWave(doc, in.byte() % 3, in.byte() % 2 ? 8 : 16, 11025, in.byte() % 9,
                            samples);
        break;
    }
    case 6: EfxCreateActionPos(doc, in.value(), in.value()); break;
    case 7: EfxCreateActionLayer(doc, in.value()); break;
    case 8: EfxCreateActionColor(doc, std::uint32_t(in.value()), std::uint32_t(in.value())); break;
    case 9: EfxCreateActionScale(doc, in.value(), in.value()); break;
    case 10: EfxCreateActionRotate(doc, in.value(), in.value(), in.value()); break;
    case 11: EfxCreateActionWait(doc, std::uint32_t(in.value()), in.value()); break;
    case 12: EfxCreateActionVols(doc, in.byte(), in.byte(), in.byte(), in.byte()); break;
    case 13: EfxCreateActionMirror(doc, in.byte() % 5); break;
    case 14: EfxCreateNewScript(doc, in.value(), in.value()); break;
    case 15: EfxAddObjectToScript(doc, in.index(scripts), in.index(objects)); break;
    case 16: EfxAddActionToScript(doc, in.index(scripts), in.index(actions)); break;
    case 17: {
        EngineScript* script = EfxCreateScript(doc);
        // A negative return means the script was not attached, so it is destroyed here.
        if (EfxAddObjectGroupScript(EfxGetObject(doc, in.index(objects)), script) < 0) {
            EfxScriptDestroy(script);
        }
        break;
    }
    case 18: EfxAddScriptObject(doc, groupScript(doc, in), in.index(objects)); break;
    case 19: EfxAddScriptAction(doc, groupScript(doc, in), in.index(actions)); break;
    case 20: EfxDeleteObject(doc, in.index(objects)); break;
    case 21: EfxDeleteAction(doc, in.index(actions)); break;
    case 22: EfxDeleteScript(doc, in.index(scripts)); break;
    case 23: {
        EngineObject* group = EfxGetObject(doc, in.index(objects));
        EfxDeleteObjectGroupScript(group, in.index(EfxGetObjectGroupScriptCount(group)));
        break;
    }
    // The copied object comes from either document, but it always lands in doc.
    case 24: EfxAddObject(in.byte() % 2 ? doc : other, doc, in.index(objects)); break;
    case 25: EfxAddAction(doc, doc, in.index(actions)); break;
    case 26: {
        // A copied script keeps the source's references until the caller renumbers.
        const std::int32_t copy = EfxAddScript(doc, other, in.index(EfxGetScriptCount(other)));
        // Removing entry 0 until the call returns false empties the copy's object and action
        // lists. This way no index that belongs to the other document survives into doc's
        // reference check.
        while (EfxDeleteScriptObject(doc, copy, 0)) {
        }
        while (EfxDeleteScriptAction(doc, copy, 0)) {
        }
        break;
    }
    case 27:
        EfxSetObjectLabel(doc, in.index(objects), "Name_CHARACTER", in.byte());
        EfxSetActionLabel(doc, in.index(actions), "Spin_EFFECT", in.byte());
        break;
    case 28: {
        // Runs from -1 up to the count itself, so the type query also sees the index one before
        // the start and the index one past the end.
        for (std::int32_t i = -1; i <= objects; ++i) {
            EfxGetObjectType(doc, i);
        }
        EfxRect rect{};
        EfxSelectObject(doc, in.value(), in.value(), &rect);
        EfxGetObjectRect(doc, in.index(objects), &rect);
        break;
    }
    case 29: {
        EngineAction* action = EfxGetAction(doc, in.index(actions));
        EfxEditActionPos(action, in.value(), in.value());
        EfxEditActionScale(action, in.value(), in.value());
        EfxEditActionRotate(action, in.value(), in.value(), in.value());
        EfxEditActionColor(action, 1, 2);
        EfxEditActionVols(action, in.byte(), in.byte(), in.byte(), in.byte());
        EngineObject* object = EfxGetObject(doc, in.index(objects));
        EfxEditObjectShape(object, in.byte() % 4, in.value(), in.value());
        EfxEditObjectGroup(object, in.byte() % 5, in.value(), in.value());
        EfxSetObjectTextOptions(object, in.value(), in.value(), in.value(), in.value(), 9);
        EfxEditObjectText(object, "xyz", nullptr);
        break;
    }
    case 30: {
        // Target and source are chosen on their own, so about a quarter of merges merge a document
        // into itself.
        EngineDocument* target = in.byte() % 2 ? doc : other;
        EngineDocument* source = in.byte() % 2 ? doc : other;
        const Counts before(*target);
        const editlib::MergeResult result = editlib::mergeItems(target, source);
        // A merge that succeeds must report appended, ordered entries. A merge that fails must
        // leave the target's sizes unchanged and report no entries.
        if (result.ok()) {
            checkEntries(*target, before, result.entries);
        } else {
            check(Counts(*target) == before && result.entries.empty());
        }
        break;
    }
    case 31: {
        const editlib::ItemCopy copy = editlib::copyItem(doc, entryOf(doc, in));
        // ok() and the presence of a document must agree, whichever way the copy goes.
        check(copy.ok() == (copy.document != nullptr));
        if (copy.ok()) {
            checkReferences(*copy.document);
            // The copy is merged into other, which gives other content that case 26 and cases 30
            // and 31 can draw on.
            editlib::mergeItems(other, copy.document.get());
        }
        break;
    }
    case 32: {
        const Counts before(*doc);
        const editlib::DeleteResult result = editlib::deleteItem(doc, entryOf(doc, in));
        const Counts after(*doc);
        // Each reported removal count must equal how much its table shrank. If a table grew, the
        // unsigned difference wraps and the check fails.
        check(before.objects - after.objects == std::size_t(result.removed.objects));
        check(before.actions - after.actions == std::size_t(result.removed.actions));
        check(before.scripts - after.scripts == std::size_t(result.removed.scripts));
        break;
    }
    case 33: {
        editlib::ItemEntry entry = entryOf(doc, in);
        const editlib::ItemEntry original = entry;
        const Counts before(*doc);
        // When the effect fails, both the entry passed by reference and the table sizes must be
        // exactly as they were.
        if (editlib::applyEffect(doc, entry, other, "Fx") != editlib::ItemError::None) {
            check(entry == original && Counts(*doc) == before);
        }
        break;
    }
    }
}

} // namespace

// Builds two documents and runs at most 200 steps. After each step, the references in both
// documents are checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EngineDocument* doc = EfxCreate();
    EngineDocument* other = EfxCreate();
    if (!doc || !other) {
        std::abort();
    }
    Input in(data, size);
    for (int steps = 0; steps < 200 && !in.empty(); ++steps) {
        step(doc, other, in);
        checkReferences(*doc);
        checkReferences(*other);
    }
    // Only doc is written out. It is loaded into a fresh document with error reports turned off,
    // the load must return None, and the object and action counts must match.
    const std::vector<std::uint8_t> plain = engine::writePlainStream(*doc);
    EngineDocument* reloaded = EfxCreate();
    engine::LoadOptions quiet;
    quiet.reportErrors = false;
    check(engine::loadAnimation(*reloaded, plain, quiet) == engine::LoadError::None);
    check(reloaded->objects.size() == doc->objects.size());
    check(reloaded->actions.size() == doc->actions.size());
    // All three documents are destroyed before returning, so nothing carries over between fuzz
    // runs.
    EfxDestroy(reloaded);
    EfxDestroy(other);
    EfxDestroy(doc);
    return 0;
}
