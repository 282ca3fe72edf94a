#pragma once

// Helpers shared by the editor model's tests: small documents made through the
// editing library's exports, a scratch folder, and an independent scan of a
// document's tables by label.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document_handle.h"
#include "object_entry.h"
#include "ziedit32.h"

namespace model_test {

using editor::model::DocumentHandle;
using editor::model::ObjectEntry;

// A folder made for one test and removed after it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zinga-model-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, error);
        }
    }
    std::filesystem::path path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An item as the editor's tools make one, every record labelled with the item's name
// so that a scan of the tables finds its ranges: a rectangle, a colour and one "Layer"
// action per value of `layers` in the group script, the group (label name +
// "_CHARACTER"), and one document script (start, duration) with a position.
// Made alone in a fresh document, ready for the item merge.
inline DocumentHandle makeItem(const std::string& name, const std::vector<int>& layers,
                               int start = 0, int duration = 1, int extraActions = 0) {
    DocumentHandle doc = editor::model::createDocument();
    const std::string member = name + "_m";
    const std::string action = name + "_a";
    const int shape = EfxCreateObjectShape(doc.get(), 2, 40, 30);
    EfxSetObjectLabel(doc.get(), shape, member.c_str(), 0);
    std::vector<int> actions{EfxCreateActionColor(doc.get(), 0xFF, 0xFF00)};
    for (int layer : layers) {
        actions.push_back(EfxCreateActionLayer(doc.get(), layer));
    }
    for (int i = 0; i < extraActions; ++i) {
        actions.push_back(EfxCreateActionColor(doc.get(), 0xFF, 0xFF00));
    }
    const int group = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    EngineScript* script = EfxCreateScript(doc.get());
    EfxEditScriptTiming(script, 0, 1);
    EXPECT_GE(EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script), 0);
    EfxAddScriptObject(doc.get(), script, shape);
    for (int a : actions) {
        EfxAddScriptAction(doc.get(), script, a);
        EfxSetActionLabel(doc.get(), a, action.c_str(), 0);
    }
    EfxSetObjectLabel(doc.get(), group, (name + "_CHARACTER").c_str(), 0);
    const int timeline = EfxCreateNewScript(doc.get(), start, duration);
    const int position = EfxCreateActionPos(doc.get(), 100, 100);
    EfxSetActionLabel(doc.get(), position, action.c_str(), 0);
    EfxAddObjectToScript(doc.get(), timeline, group);
    EfxAddActionToScript(doc.get(), timeline, position);
    EfxSetScriptLabel(doc.get(), timeline, (name + "_s").c_str(), 0);
    return doc;
}

// A sound item: the wave, a volumes action, a group and its document script.
inline DocumentHandle makeSound(const std::string& name, int start = 0) {
    DocumentHandle doc = editor::model::createDocument();
    const std::uint8_t pcm[] = {128, 129, 127, 128};
    const int wave = EfxCreateObjectWave(doc.get(), 1, 8, 11025, 4, pcm);
    EfxSetObjectLabel(doc.get(), wave, (name + "_m").c_str(), 0);
    const int vols = EfxCreateActionVols(doc.get(), 100, 100, 100, 100);
    EfxSetActionLabel(doc.get(), vols, (name + "_a").c_str(), 0);
    const int group = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    EngineScript* script = EfxCreateScript(doc.get());
    EfxEditScriptTiming(script, 0, 1);
    EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script);
    EfxAddScriptObject(doc.get(), script, wave);
    EfxAddScriptAction(doc.get(), script, vols);
    EfxSetObjectLabel(doc.get(), group, (name + "_SOUND").c_str(), 0);
    const int timeline = EfxCreateNewScript(doc.get(), start, 40);
    EfxAddObjectToScript(doc.get(), timeline, group);
    EfxSetScriptLabel(doc.get(), timeline, (name + "_s").c_str(), 0);
    return doc;
}

inline std::string labelName(const char* label) {
    const std::string text(label);
    const auto underscore = text.rfind('_');
    return underscore == std::string::npos ? text : text.substr(0, underscore);
}

struct Range {
    int first = -1;
    int last = -1;
};

// The ranges of every item name in one table, found by reading every record's label.
template <typename GetLabel> std::map<std::string, Range> scanTable(int count, GetLabel getLabel) {
    std::map<std::string, Range> ranges;
    for (int i = 0; i < count; ++i) {
        char label[EFX_LABEL_SIZE] = {};
        if (!getLabel(i, label)) {
            continue;
        }
        Range& range = ranges[labelName(label)];
        if (range.first < 0) {
            range.first = i;
        }
        range.last = i;
    }
    return ranges;
}

// What a scan of the tables by label finds for the item `name` (objects, actions,
// scripts), as an entry's six range fields.
struct ScannedRanges {
    Range objects, actions, scripts;
};

inline std::map<std::string, ScannedRanges> scanByLabel(EngineDocument* doc) {
    std::map<std::string, ScannedRanges> items;
    for (const auto& [name, range] : scanTable(EfxGetObjectCount(doc), [&](int i, char*label) {
             return EfxGetObjectLabel(doc, i, label, nullptr) != 0;
         })) {
        items[name].objects = range;
    }
    for (const auto& [name, range] : scanTable(EfxGetActionCount(doc), [&](int i, char*label) {
             return EfxGetActionLabel(doc, i, label, nullptr) != 0;
         })) {
        items[name].actions = range;
    }
    for (const auto& [name, range] : scanTable(EfxGetScriptCount(doc), [&](int i, char*label) {
             return EfxGetScriptLabel(doc, i, label, nullptr) != 0;
         })) {
        items[name].scripts = range;
    }
    return items;
}

// The values of the item's "Layer" actions, in table order.
inline std::vector<int> layersOf(EngineDocument* doc, const ObjectEntry& entry) {
    std::vector<int> layers;
    for (int a = entry.actionStart; a <= entry.actionEnd; ++a) {
        if (std::strcmp(EfxGetActionType(doc, a), "Layer") == 0) {
            int32_t layer = 0;
            EfxGetActionLayer(EfxGetAction(doc, a), &layer);
            layers.push_back(layer);
        }
    }
    return layers;
}

inline std::string examplesDir() {
    return ZINGA_EXAMPLES_DIR;
}

} // namespace model_test
