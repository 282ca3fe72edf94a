#include "playback_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <chrono>
#include <new>
#include <span>

#include "core/compositor.h"
#include "core/engine_document.h"
#include "core/playback_clock.h"
#include "core/playback_window.h"
#include "engine_message_event.h"
#include "playback_hooks.h"
#include "qt_media.h"

namespace engine::qt {

QEvent::Type EngineMessageEvent::eventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

PlaybackWindow::PlaybackWindow(engine::EngineDocument& document, QWidget* owner)
    : QWidget(owner, owner ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint),
      m_document(document) {
    setObjectName("EfxPlaybackWindow");
    setWindowTitle("Stage");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The engine paints every pixel itself: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    registerPlaybackWindow(this);
    // An editor's filter outlives every window of the document: each new one gets it.
    if (const auto* hooks = playbackHooksOf(m_document); hooks && hooks->filter) {
        installEventFilter(hooks->filter);
    }
}

PlaybackWindow::~PlaybackWindow() {
    unregisterPlaybackWindow(this);
    if (host::windowHostOf(m_document) == this) {
        playbackWindowClosed(m_document);
    }
}

PlaybackWindow* PlaybackWindow::of(const engine::EngineDocument& document) {
    return dynamic_cast<PlaybackWindow*>(host::windowHostOf(document));
}

std::uint32_t PlaybackWindow::nowMs() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t PlaybackWindow::armTimer(std::uint32_t delayMs) {
    const int id = startTimer(int(std::min<std::uint32_t>(delayMs, 1u << 30)), Qt::PreciseTimer);
    return id > 0 ? std::uint32_t(id) : 0;
}

void PlaybackWindow::killTimer(std::uint32_t timerId) {
    if (timerId != 0) {
        QObject::killTimer(int(timerId));
    }
}

void PlaybackWindow::timerEvent(QTimerEvent* event) {
    // One-shot: each armed timer fires once.
    QObject::killTimer(event->timerId());
    if (std::uint32_t(event->timerId()) == m_document.timerId) {
        timerFired(m_document, nowMs());
    }
}

void PlaybackWindow::invalidate(const engine::Rect32& rect, bool) {
    const QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (area.isEmpty()) {
        return;
    }
    m_dirty += area;
    update(area);
}

void PlaybackWindow::validateAll() {
    m_dirty = QRegion();
}

void PlaybackWindow::updateNow() {
    if (!m_dirty.isEmpty()) {
        repaint(m_dirty);
    }
}

void PlaybackWindow::postToOwner(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    if (QWidget* owner = parentWidget()) {
        QCoreApplication::postEvent(owner, new EngineMessageEvent(message, wParam, lParam));
    }
}

void PlaybackWindow::pushPalette(const engine::Palette& playing, int, int) {
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        m_pixels[i] = qRgb(playing[i].red, playing[i].green, playing[i].blue);
    }
    m_dirty = QRegion(rect());
    update();
}

// Composes the current frame and copies `region` of it into what the window shows.
void PlaybackWindow::composeInto(const QRegion& region) {
    const QSize size(clientWidthOf(m_document), clientHeightOf(m_document));
    if (m_shown.size() != size) {
        m_shown = QImage(size, QImage::Format_RGB32);
        m_shown.fill(Qt::white);
    }
    try {
        paintFrame(m_document, m_frame);
    } catch (const std::bad_alloc&) {
        // Without a frame the window shows white.
        QPainter painter(&m_shown);
        painter.setClipRegion(region);
        painter.fillRect(m_shown.rect(), Qt::white);
        return;
    }
    for (const QRect& r : region) {
        const QRect area = r.intersected(QRect(0, 0, std::min(size.width(), m_frame.width),
                                               std::min(size.height(), m_frame.height)));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const std::uint8_t* source = m_frame.rowFromTop(y);
            auto* target = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                target[x] = m_pixels[source[x]];
            }
        }
    }
}

void PlaybackWindow::paintEvent(QPaintEvent* event) {
    const QSize size(clientWidthOf(m_document), clientHeightOf(m_document));
    if (m_shown.size() != size) {
        m_dirty = QRegion(0, 0, size.width(), size.height());
    }
    if (!m_dirty.isEmpty()) {
        composeInto(m_dirty);
        m_dirty = QRegion();
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), m_shown, event->rect());
    if (const auto* hooks = playbackHooksOf(m_document); hooks && hooks->painter) {
        painter.save();
        painter.setClipRect(event->rect());
        hooks->painter(painter, *this);
        painter.restore();
    }
    m_document.lastPaintTime = nowMs();
}

void PlaybackWindow::resizeEvent(QResizeEvent*) {
    playbackWindowResized(m_document, width(), height());
}

void PlaybackWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    handlePointerMove(p.x(), p.y());
}

void PlaybackWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        handleLeftButtonDown(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        handleRightButtonDown();
    }
}

void PlaybackWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void PlaybackWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handleCharacter(13);
    } else if (!event->text().isEmpty()) {
        handleCharacter(event->text().at(0).unicode());
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PlaybackWindow::customEvent(QEvent* event) {
    if (event->type() == EngineMessageEvent::eventType()) {
        const auto* message = static_cast<EngineMessageEvent*>(event);
        handleEngineMessage(message->message(), message->wParam(), message->lParam());
        return;
    }
    QWidget::customEvent(event);
}

bool setDesktopCaptureFromImage(engine::EngineDocument& document, const QImage& image) {
    if (image.isNull()) {
        return false;
    }
    // Format_BGR888 keeps each pixel as the bytes blue, green, red: the engine's order.
    const QImage rows = image.convertToFormat(QImage::Format_BGR888);
    const std::span<const std::uint8_t> bytes(rows.constBits(), std::size_t(rows.bytesPerLine()) *
                                                                    std::size_t(rows.height()));
    return setDesktopCapture(document, bytes, rows.width(), rows.height(),
                             std::size_t(rows.bytesPerLine()));
}

void PlaybackWindow::handlePointerMove(int x, int y) {
    playbackPointerMoved(m_document, x, y);
}

void PlaybackWindow::handleLeftButtonDown(int x, int y) {
    playbackLeftButtonDown(m_document, x, y);
}

void PlaybackWindow::handleRightButtonDown() {
    playbackRightButtonDown(m_document);
}

void PlaybackWindow::handleCharacter(std::uint32_t character) {
    playbackCharacterTyped(m_document, character);
}

void PlaybackWindow::handleEngineMessage(std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    playbackMediaMessage(m_document, message, wParam, lParam);
}

} // namespace engine::qt
