#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_action.h"
#include "engine_object.h"
#include "engine_script.h"
#include "palette.h"
#include "stage_header.h"

namespace engine {

// Objects, actions and scripts refer to each other by 16-bit index, so a document
// holds at most this many of each.
constexpr std::size_t kMaxRecords = 65535;

namespace background_kind {
constexpr std::uint16_t kNone = 0;
constexpr std::uint16_t kSolid = 1;
constexpr std::uint16_t kVertical = 2;
constexpr std::uint16_t kHorizontal = 3;
constexpr std::uint16_t kFourCorner = 4; // any other nonzero value acts as 4
} // namespace background_kind

// Frame interval in milliseconds for a frame duration in thirtieths of a second.
constexpr std::uint32_t frameIntervalFor(std::uint16_t frameDuration) {
    return (std::uint32_t(frameDuration) * 1000 + 15) / 30;
}

// One animation in memory: the handle every export takes. The document owns its
// objects, actions, scripts and texts.
struct EngineDocument {
    EngineDocument() = default;
    ~EngineDocument();
    EngineDocument(const EngineDocument&) = delete;
    EngineDocument& operator=(const EngineDocument&) = delete;

    StageHeader stage;
    std::string infoText;   // shown by EfxDisplayInfo
    std::string headerText; // text of the leading file chunk

    std::vector<std::unique_ptr<EngineObject>> objects; // file order
    std::vector<std::unique_ptr<EngineAction>> actions; // file order
    std::vector<std::unique_ptr<EngineScript>> scripts; // file order

    void* playbackWindow = nullptr; // host window handles
    void* ownerWindow = nullptr;

    std::uint16_t paletteNumber = 0; // from the stage flags at load; 0 after preparation
    std::uint16_t currentFrame = 0;
    std::uint16_t lastFrame = 0; // end of the longest script, computed at start
    std::uint32_t frameInterval = frameIntervalFor(1); // ms
    std::uint32_t lastTickTime = 0;                    // ms
    std::uint16_t frameDurationNow = 1;                // copy of the stage's, changed by TMPO

    std::vector<EngineAction*> waitList; // actions of the document, not owned
    std::vector<EngineAction*> linkList;
    ConditionFlags conditionFlags = 0;

    std::uint32_t fullPalette = 0; // 0: entries 10-245 animate; 1: entries 1-254
    Palette playingPalette{};      // flags 4 = no-collapse
    std::uint32_t paletteChanged = 0;

    std::int32_t clientWidth = 0; // window pixels
    std::int32_t clientHeight = 0;
    std::uint32_t timerId = 0;
    std::uint32_t paused = 0;

    std::vector<std::uint8_t> screenCapture; // the desktop under the window
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t displayScale = 100; // percent: window size / stage size

    std::uint16_t backgroundKind = background_kind::kNone;
    std::array<std::uint8_t, 4>
        backgroundColours{};                   // top-left, top-right, bottom-left, bottom-right
    std::vector<std::uint8_t> backgroundImage; // 8-bit, bottom-up, stride = width rounded to 4

    std::vector<std::uint16_t> columnSteps; // scaling from stage to window
    std::vector<std::uint16_t> rowSteps;

    std::vector<std::string> fileList; // FILE chunks, kept and written back untouched
    std::uint8_t recipientType = 0;    // RECP chunk, kept and written back
    std::string firstRecipient;
    std::vector<std::string> recipients;

    std::int32_t transitionKind = -1; // -1 none, 0-7
    std::int32_t transitionStep = 0;
    std::int32_t transitionSteps = 0;

    std::int32_t pointerX = 0; // last mouse position, window pixels
    std::int32_t pointerY = 0;
    std::uint32_t scriptIdCounter = 0;
    std::uint16_t globalScale = 100; // percent (GSCL)
    std::uint32_t lastPaintTime = 0; // ms

    Palette enginePalette{}; // a copy of built-in palette 0 after preparation
};

// A new, prepared document with every default. Throws std::bad_alloc.
std::unique_ptr<EngineDocument> createDocument();

// Brings a freshly created or loaded document into playable form: converts pictures
// stored in another palette to the engine palette and marks the stage as such.
void prepareDocument(EngineDocument& document);

// Empties the document: frees every object, action, script, text, list and display
// resource, leaving the stage header as it is.
void clearDocument(EngineDocument& document);

// True when the document has at least one script.
bool isLoaded(const EngineDocument& document);

} // namespace engine
