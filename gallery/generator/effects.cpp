// Effects: action-only object files the editor copies into an item's scripts. Paths are
// chains of cubic Bezier segments (3n + 1 points) spread over the item's time; the
// engine moves an item by each point's offset from the first one, so a path always
// starts at the item's place (an effect can leave or come back, not arrive).

#include <cmath>
#include <numbers>

#include "catalogue.h"
#include "core/engine_action.h"
#include "core/four_cc.h"
#include "gallery_items.h"

namespace gallery {
namespace {

using engine::EngineAction;
using engine::fourCC;
using Actions = std::vector<std::unique_ptr<EngineAction>>;

std::unique_ptr<EngineAction> scale(int from, int to) {
    auto a = engine::createAction(fourCC("SCAL"));
    a->scaleStart = std::int16_t(from);
    a->scaleEnd = std::int16_t(to);
    return a;
}

std::unique_ptr<EngineAction> rotation(int start, int turns, int end) {
    auto a = engine::createAction(fourCC("ROTR"));
    a->rotateStart = std::int16_t(start);
    a->rotateTurns = std::int16_t(turns);
    a->rotateEnd = std::int16_t(end);
    return a;
}

std::unique_ptr<EngineAction> path(std::vector<engine::Point32> points) {
    auto a = engine::createAction(fourCC("PATH"));
    a->path = std::move(points);
    return a;
}

std::unique_ptr<EngineAction> paletteRotation(int first, int last, int period) {
    auto a = engine::createAction(fourCC("PALA"));
    a->paletteFirst = std::uint8_t(first);
    a->paletteLast = std::uint8_t(last);
    a->palettePeriod = std::uint16_t(period);
    return a;
}

// Hops of decreasing height, each one Bezier segment landing back on the ground.
std::vector<engine::Point32> bouncePath() {
    std::vector<engine::Point32> p{{0, 0}};
    const int heights[] = {120, 80, 50, 25};
    for (const int h : heights) {
        p.push_back({0, -h * 4 / 3});
        p.push_back({0, -h * 4 / 3});
        p.push_back({0, 0});
    }
    return p;
}

// Side to side, each swing one segment.
std::vector<engine::Point32> wobblePath() {
    std::vector<engine::Point32> p{{0, 0}};
    const int swings[] = {-18, 18, -14, 14, -10, 10, -5, 0};
    int from = 0;
    for (const int to : swings) {
        p.push_back({from + (to - from) / 3, -4});
        p.push_back({to - (to - from) / 3, -4});
        p.push_back({to, 0});
        from = to;
    }
    return p;
}

// Up and down around the place, ending where it began.
std::vector<engine::Point32> floatPath() {
    std::vector<engine::Point32> p{{0, 0}};
    for (int k = 0; k < 3; ++k) {
        p.push_back({8, -30});
        p.push_back({-8, -30});
        p.push_back({0, 0});
    }
    return p;
}

// A loop the size of a small circle, by four quarter arcs.
std::vector<engine::Point32> circlePath(int radius) {
    const int c = radius * 552 / 1000; // Bezier handle length for a quarter circle
    return {{0, 0},
            {c, 0},
            {radius, radius - c},
            {radius, radius},
            {radius, radius + c},
            {c, 2 * radius},
            {0, 2 * radius},
            {-c, 2 * radius},
            {-radius, radius + c},
            {-radius, radius},
            {-radius, radius - c},
            {-c, 0},
            {0, 0}};
}

// Two loops, right then left, through the item's place.
std::vector<engine::Point32> figureEightPath() {
    return {{0, 0},     {40, -50},   {100, -50}, {100, 0},   {100, 50}, {40, 50}, {0, 0},
            {-40, -50}, {-100, -50}, {-100, 0},  {-100, 50}, {-40, 50}, {0, 0}};
}

struct Effect {
    const char* name;
    Actions (*make)();
};

const Effect kEffects[] = {
    {"Grow",
     [] {
         Actions a;
         a.push_back(scale(10, 100));
         return a;
     }},
    {"Shrink",
     [] {
         Actions a;
         a.push_back(scale(100, 10));
         return a;
     }},
    {"Zoom In",
     [] {
         Actions a;
         a.push_back(scale(300, 100));
         return a;
     }},
    // Texts turn; pictures do not turn in the engine, so on a picture the group's turn
    // carries the picture round its place instead.
    {"Spin",
     [] {
         Actions a;
         a.push_back(rotation(0, 2, 0));
         return a;
     }},
    {"Bounce",
     [] {
         Actions a;
         a.push_back(path(bouncePath()));
         return a;
     }},
    {"Fly Away",
     [] {
         Actions a;
         a.push_back(path({{0, 0}, {120, 40}, {380, -120}, {760, -420}}));
         return a;
     }},
    {"Figure Eight",
     [] {
         Actions a;
         a.push_back(path(figureEightPath()));
         return a;
     }},
    {"Wobble",
     [] {
         Actions a;
         a.push_back(path(wobblePath()));
         return a;
     }},
    {"Float",
     [] {
         Actions a;
         a.push_back(path(floatPath()));
         return a;
     }},
    {"Loop the Loop",
     [] {
         Actions a;
         a.push_back(path(circlePath(60)));
         return a;
     }},
    {"Party Lights",
     [] {
         Actions a;
         a.push_back(paletteRotation(10, 217, 2)); // the colour cube cycles; greys stay
         return a;
     }},
};

// Icons drawn in code: a symbol of what the effect does.
RgbaImage effectIcon(const std::string& name) {
    RgbaImage icon(64, 64);
    const Rgba ink = rgb(0x3949AB);
    const Rgba accent = rgb(0xFF7043);
    if (name == "Grow" || name == "Shrink" || name == "Zoom In") {
        const bool grow = name != "Shrink";
        fillRectangle(icon, {8, 8, 56, 56}, rgb(0xBBDEFB));
        fillRectangle(icon, {24, 24, 40, 40}, accent);
        const float from = grow ? 22 : 10;
        const float to = grow ? 10 : 22;
        for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            strokeLine(icon, {32 + sx * from, 32 + sy * from}, {32 + sx * to, 32 + sy * to}, 4,
                       ink);
        }
    } else if (name == "Spin" || name == "Loop the Loop") {
        fillRing(icon, 32, 32, 16, 22, ink);
        fillPolygon(icon, std::vector<PointF>{{44, 8}, {60, 22}, {40, 26}}, ink);
        fillCircle(icon, 32, 32, 8, accent);
    } else if (name == "Party Lights") {
        const Rgba colours[] = {rgb(0xE53935), rgb(0xFDD835), rgb(0x43A047),
                                rgb(0x1E88E5), rgb(0x8E24AA), rgb(0xFB8C00)};
        for (int k = 0; k < 6; ++k) {
            const float a = float(k) * std::numbers::pi_v<float> / 3;
            fillCircle(icon, 32 + 20 * std::cos(a), 32 + 20 * std::sin(a), 9, colours[k]);
        }
    } else {
        // Movement: the track and the character (a disc) at its end.
        std::vector<PointF> track;
        for (int i = 0; i <= 24; ++i) {
            const float t = float(i) / 24;
            float x = 8 + 48 * t;
            float y = 44;
            if (name == "Bounce") {
                y = 52 -
                    40 * std::fabs(std::sin(t * 2.5f * std::numbers::pi_v<float>)) * (1 - 0.6f * t);
            } else if (name == "Fly Away") {
                y = 56 - 48 * t * t;
            } else if (name == "Figure Eight") {
                const float a = t * 2 * std::numbers::pi_v<float>;
                x = 32 + 24 * std::sin(a);
                y = 32 + 14 * std::sin(2 * a);
            } else if (name == "Wobble" || name == "Float") {
                const bool wobble = name == "Wobble";
                x = wobble ? 32 + 20 * std::sin(t * 4 * std::numbers::pi_v<float>) : 8 + 48 * t;
                y = wobble ? 12 + 40 * t : 32 + 16 * std::sin(t * 4 * std::numbers::pi_v<float>);
            }
            track.push_back({x, y});
        }
        strokePolyline(icon, track, 3, ink);
        fillCircle(icon, track.back().x, track.back().y, 8, accent);
    }
    return icon;
}

} // namespace

std::vector<std::string> writeEffects(const GalleryContext& context) {
    std::vector<std::string> names;
    for (const Effect& e : kEffects) {
        const auto item = effectItem(e.name, e.make());
        writeGalleryItem(context.root, category::kEffect, e.name, *item, effectIcon(e.name));
        names.emplace_back(e.name);
    }
    return names;
}

} // namespace gallery
