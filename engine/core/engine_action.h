#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "action_ops.h"
#include "color_ref.h"
#include "geometry.h"

namespace engine {

// Bits of the document's ConditionFlags that end a WAIT or LOOP.
using ConditionFlags = std::uint32_t;

// One action of a document. One record serves every kind; each kind reads and
// writes only its own parameter fields (named after the kind).
struct EngineAction {
    EngineAction();
    ~EngineAction(); // runs ops.destroy
    EngineAction(const EngineAction&) = delete;
    EngineAction& operator=(const EngineAction&) = delete;

    std::uint32_t kind = 0; // ActionKindTag value; 0 for an unknown kind
    std::optional<std::string> label;
    std::uint8_t labelByte = 0;

    std::int32_t positionX = 0; // POSN, stage units
    std::int32_t positionY = 0;
    std::vector<Point32> path; // PATH

    std::int16_t rotateStart = 0; // ROTR, tenths of a degree
    std::int16_t rotateTurns = 0;
    std::int16_t rotateEnd = 0;

    std::int16_t scaleStart = 100; // SCAL, percent
    std::int16_t scaleEnd = 100;

    std::int16_t stretchStartWidth = 100; // BSTR, stage pixels
    std::int16_t stretchStartHeight = 100;
    std::int16_t stretchEndWidth = 100;
    std::int16_t stretchEndHeight = 100;

    std::uint8_t layer = 16; // LAYR

    ColorRef penColour = 0; // COLR
    ColorRef fillColour = 0x808080;

    std::uint8_t keyColour = 255; // TRAN

    std::uint8_t blitMode = 0;        // BROP
    std::uint8_t blitKeyColour = 255; // BROP

    std::int16_t gradientKind = 0; // GRAD
    std::array<std::int32_t, 4> gradientValues{};

    std::uint8_t paletteFirst = 10; // PALA
    std::uint8_t paletteLast = 245;
    std::uint16_t palettePeriod = 1; // frames

    std::uint8_t volumeStart = 255; // VOLS
    std::uint8_t volumeEnd = 255;
    std::uint8_t balanceStart = 128;
    std::uint8_t balanceEnd = 128;

    std::int32_t isLoop = 0;           // 1 LOOP, 0 WAIT
    ConditionFlags conditions = 0;     // WAIT, LOOP: bits that end the wait or loop
    std::uint16_t loopRepeatCount = 0; // LOOP
    std::uint16_t loopCounter = 0;
    std::uint16_t waitStartFrame = 0; // WAIT, LOOP: frame the script range was entered

    std::int16_t lineWidth = 0; // LINE

    std::int16_t linkLeft = 0; // LINK, window pixels
    std::int16_t linkTop = 0;
    std::int16_t linkRight = 100;
    std::int16_t linkBottom = 100;
    std::int16_t linkKind = 0;
    std::uint16_t linkTarget = 0;        // frame
    std::optional<std::string> linkText; // present when linkKind != 0
    std::int32_t linkTriggered = 0;

    std::uint16_t tempo = 0; // TMPO: frame duration in 1/30 s

    std::int16_t mirrorFlags = 0; // PAMB

    std::int16_t testInvert = 0; // TEST
    std::int16_t testLeft = 0;
    std::int16_t testTop = 0;
    std::int16_t testRight = 0;
    std::int16_t testBottom = 0;

    std::int16_t transitionKind = 0; // TRNS
    std::int16_t transitionSteps = 30;

    ActionOps ops{};
};

// Creates an action of a kind: base init, the kind's operations, the kind's init.
// An unknown kind gives a base action whose kind is 0. Throws std::bad_alloc.
std::unique_ptr<EngineAction> createAction(std::uint32_t kindTag);

} // namespace engine
