// The playback window exports: EfxOpenPlaybackWindow, EfxClosePlaybackWindow,
// EfxGetPlaybackWindow, EfxGetBitmap.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <optional>

#include "core/engine_document.h"
#include "core/media_state.h"
#include "core/playback_window.h"
#include "playback_window.h"
#include "qt_media.h"
#include "zinga32.h"

using namespace engine;

namespace {

constexpr std::int32_t kDefault = std::int32_t(0x80000000u);

// A pair of 32-bit values, or nothing when absent or both are the default marker.
std::optional<std::pair<std::int32_t, std::int32_t>> pairOf(const int32_t* values) {
    if (!values || (values[0] == kDefault && values[1] == kDefault)) {
        return std::nullopt;
    }
    return std::pair{values[0], values[1]};
}

// Copies the screen area under the window-to-be into the document's capture; false
// when there is none.
bool captureDesktop(EngineDocument& document, QScreen* screen, const Rect32& frame) {
    const QPixmap grab = screen->grabWindow(0, frame.left, frame.top, frame.right - frame.left,
                                            frame.bottom - frame.top);
    return !grab.isNull() && qt::setDesktopCaptureFromImage(document, grab.toImage());
}

} // namespace

extern "C" {

int32_t EfxOpenPlaybackWindow(EngineDocument* document, void* ownerWindow, const int32_t* position,
                              const int32_t* size) {
    if (!document || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return 0;
    }
    if (auto* existing = qt::PlaybackWindow::of(*document)) {
        delete existing;
    }
    qt::ensureMediaOutput();
    installMediaOperations(*document);
    auto* owner = static_cast<QWidget*>(ownerWindow);
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return 0;
    }
    const QSize screenSize = screen->geometry().size();

    std::optional<Point32> where;
    if (const auto p = pairOf(position)) {
        const QPoint onScreen =
            owner ? owner->mapToGlobal(QPoint(p->first, p->second)) : QPoint(p->first, p->second);
        where = Point32{onScreen.x(), onScreen.y()};
    }
    std::optional<WindowSize> extent;
    if (const auto s = pairOf(size)) {
        extent = WindowSize{s->first, s->second};
    }
    // Only an X11 desktop lets a program read what lies under its window; under
    // Wayland even its X11 server shows no other program.
    const bool canCapture =
        QGuiApplication::platformName() == "xcb" && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const WindowSize screenExtent{screenSize.width(), screenSize.height()};
    auto placement = planPlaybackWindow(*document, screenExtent, where, extent, canCapture);
    if (!(document->stage.flags & stage_flags::kOwnBackground) &&
        !captureDesktop(*document, screen, placement.frame)) {
        // Without a capture the stage shows its own background, centred.
        placement = planPlaybackWindow(*document, screenExtent, where, extent, false);
    }

    auto* window = new qt::PlaybackWindow(*document, owner);
    const QPoint topLeft(placement.frame.left, placement.frame.top);
    window->setGeometry(QRect(owner ? owner->mapFromGlobal(topLeft) : topLeft,
                              QSize(placement.frame.right - placement.frame.left,
                                    placement.frame.bottom - placement.frame.top)));
    host::attachWindowHost(*document, window);
    document->ownerWindow = owner;
    window->show();
    // Typed keys (Enter) go to the stage that plays.
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    return 1;
}

void EfxClosePlaybackWindow(EngineDocument* document) {
    if (!document) {
        return;
    }
    if (auto* window = qt::PlaybackWindow::of(*document)) {
        playbackWindowClosed(*document);
        delete window;
    }
}

void* EfxGetPlaybackWindow(const EngineDocument* document) {
    if (!document) {
        return nullptr;
    }
    return static_cast<QWidget*>(qt::PlaybackWindow::of(*document));
}

void EfxGetBitmap(EngineDocument* document, uint8_t* pixels, uint8_t* palette) {
    if (document) {
        exportPausedFrame(*document, pixels, palette);
    }
}

} // extern "C"
