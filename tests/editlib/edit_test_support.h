/*
 * Gives the editing-library tests a document owned by a unique_ptr that releases it through
 * EfxDestroy, a builder that lays out one shape item the way the drawing tools do, and readers
 * that copy a script's object or action list into a vector for comparison. Every helper takes the
 * raw EngineDocument pointer, so callers pass doc.get(). The indices the builder returns are table
 * positions in creation order, and the expected values in the tests are worked out from that
 * order.
 */
#pragma once

// Small helpers shared by the editing-library tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/engine_messages.h"
#include "core/engine_document.h"
#include "host/message_host.h"
#include "ziedit32.h"

namespace edit_test {

// Lets Document free engine documents with the library's own destroy call instead of delete.
struct DocumentDeleter {
    void operator()(EngineDocument* document) const { EfxDestroy(document); }
};
using Document = std::unique_ptr<EngineDocument, DocumentDeleter>;

// EXPECT_NE records a failure but does not stop the test, so a null document is still returned and
// the caller must not use it blindly.
inline Document newDocument() {
    Document document(EfxCreate());
    EXPECT_NE(document, nullptr);
    return document;
}

// Records the engine's messages instead of printing them, for one test.
using RecordingHost = test_support::EngineMessageRecorder;

// An item as the editor's drawing tools make it: shape, colour/layer/width actions in
// a group script, a group, and a document script with a position action.
struct ShapeItem {
    // Each field is a table index; timeline is a document script, while the group's own script is
    // reachable only through the group object.
    int32_t shape, colour, layer, width, position, group, timeline;
};

// Creation order fixes the numbering: in an empty document the shape and group become objects 0
// and 1, the colour, layer, width and position actions 0 to 3, and the timeline script 0, so each
// further item adds 2, 4 and 1.
inline ShapeItem addShapeItem(EngineDocument* document, int32_t layerValue, int32_t x, int32_t y) {
    ShapeItem item{};
    item.shape = EfxCreateObjectShape(document, 2, 40, 30);
    item.colour = EfxCreateActionColor(document, 0x0000FF, 0x00FF00);
    item.layer = EfxCreateActionLayer(document, layerValue);
    item.width = EfxCreateActionLineWidth(document, 2);
    item.position = EfxCreateActionPos(document, x, y);
    item.group = EfxCreateObjectGroup(document, 2, 0, 0);
    EngineScript* script = EfxCreateScript(document);
    EfxEditScriptTiming(script, 0, 1);
    // A negative result means the group refused the script, and the test fails.
    EXPECT_GE(EfxAddObjectGroupScript(EfxGetObject(document, item.group), script), 0);
    EfxAddScriptObject(document, script, item.shape);
    EfxAddScriptAction(document, script, item.colour);
    EfxAddScriptAction(document, script, item.layer);
    EfxAddScriptAction(document, script, item.width);
    item.timeline = EfxCreateNewScript(document, 0, 1);
    EfxAddObjectToScript(document, item.timeline, item.group);
    EfxAddActionToScript(document, item.timeline, item.position);
    return item;
}

// The count is read again on each pass, so the vector reflects the script as it stands at the
// call.
inline std::vector<int32_t> scriptObjects(EngineDocument* document, int32_t script) {
    std::vector<int32_t> result;
    for (int32_t n = 0; n < EfxGetScriptObjectCount(document, script); ++n) {
        result.push_back(EfxGetScriptObjectIndex(document, script, n));
    }
    return result;
}

inline std::vector<int32_t> scriptActions(EngineDocument* document, int32_t script) {
    std::vector<int32_t> result;
    for (int32_t n = 0; n < EfxGetScriptActionCount(document, script); ++n) {
        result.push_back(EfxGetScriptActionIndex(document, script, n));
    }
    return result;
}

} // namespace edit_test
