#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>

#include "core/frame_buffer.h"
#include "core/palette.h"
#include "host/playback_host.h"

namespace engine {
struct EngineDocument;
}

namespace engine::qt {

// The playback window: shows a document's frames, runs its ticks, turns input into
// the engine's conditions, link triggers and owner messages, and hosts movies.
//
// Its owner (the widget given to EfxOpenPlaybackWindow) receives the engine's
// messages as posted EngineMessageEvents. The editor installs an event filter on
// this widget for editing; input it lets through reaches the handle... functions
// below (handlePointerMove and so on), which a subclass may override as well.
class PlaybackWindow : public QWidget, public engine::host::WindowHost {
public:
    // A window for `document`, a child of `owner` (a top-level window when null).
    PlaybackWindow(engine::EngineDocument& document, QWidget* owner);
    ~PlaybackWindow() override;

    engine::EngineDocument& document() { return m_document; }

    // The playback window of a document, or null.
    static PlaybackWindow* of(const engine::EngineDocument& document);

    // engine::host::WindowHost
    std::uint32_t nowMs() override;
    std::uint32_t armTimer(std::uint32_t delayMs) override;
    void killTimer(std::uint32_t timerId) override;
    void invalidate(const engine::Rect32& rect, bool erase) override;
    void validateAll() override;
    void updateNow() override;
    void postToOwner(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void pushPalette(const engine::Palette& playing, int first, int last) override;

protected:
    // Input as the engine sees it; coordinates in window pixels.
    virtual void handlePointerMove(int x, int y);
    virtual void handleLeftButtonDown(int x, int y);
    virtual void handleRightButtonDown();
    virtual void handleCharacter(std::uint32_t character);
    // A posted engine message for this window (media notifications).
    virtual void handleEngineMessage(std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The window takes double clicks as such: the second press of a double click
    // is not another button-down, so it triggers no link and tells the owner nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void composeInto(const QRegion& region);

    engine::EngineDocument& m_document;
    // The playing palette as the pixels the window shows, one for each index.
    std::array<QRgb, 256> m_pixels = [] {
        std::array<QRgb, 256> black;
        black.fill(qRgb(0, 0, 0));
        return black;
    }();
    engine::FrameBuffer m_frame;
    QImage m_shown;  // what the window shows, kept between paints
    QRegion m_dirty; // invalidated since the last paint
};

// Makes `image` (a picture of the desktop under the window) the document's screen
// capture in the engine palette. False when it cannot be had.
bool setDesktopCaptureFromImage(engine::EngineDocument& document, const QImage& image);

} // namespace engine::qt
