#include "qt_media.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <mutex>
#include <set>

#include "engine_message_event.h"
#include "media_output.h"
#include "playback_window.h"

namespace engine::qt {
namespace {

std::mutex g_windowsLock;
std::set<host::WindowHost*> g_windows; // live playback windows, by their host pointer

// Movies play in labels over the playback window.
class QtMovieScreen final : public media::MovieScreen {
public:
    void* createChild(void* parentWindow, std::int32_t width, std::int32_t height) override {
        std::lock_guard guard(g_windowsLock);
        auto* host = static_cast<host::WindowHost*>(parentWindow);
        if (!g_windows.contains(host)) {
            return nullptr;
        }
        auto* label = new QLabel(static_cast<PlaybackWindow*>(host));
        label->setObjectName("movieWindow");
        label->resize(width, height);
        label->hide();
        return label;
    }
    void showChild(void* child) override { static_cast<QLabel*>(child)->show(); }
    void moveChild(void* child, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) override {
        static_cast<QLabel*>(child)->setGeometry(x, y, width, height);
    }
    void presentFrame(void* child, const std::uint32_t* pixels, std::int32_t width,
                      std::int32_t height) override {
        // From the decoding thread: copy, then hand over to the label's thread.
        QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * 4,
                     QImage::Format_RGB32);
        QPointer<QLabel> label(static_cast<QLabel*>(child));
        QMetaObject::invokeMethod(
            label.data(),
            [label, copy = image.copy()] {
                if (label) {
                    label->setPixmap(QPixmap::fromImage(copy));
                }
            },
            Qt::QueuedConnection);
    }
    void destroyChild(void* child) override { delete static_cast<QLabel*>(child); }
};

QtMovieScreen g_movieScreen;
std::unique_ptr<media::MediaOutput> g_media;

} // namespace

void registerPlaybackWindow(PlaybackWindow* window) {
    std::lock_guard guard(g_windowsLock);
    g_windows.insert(window);
}

void unregisterPlaybackWindow(PlaybackWindow* window) {
    std::lock_guard guard(g_windowsLock);
    g_windows.erase(window);
}

void ensureMediaOutput() {
    if (g_media) {
        return;
    }
    media::MediaOptions options;
    options.movieScreen = &g_movieScreen;
    g_media = std::make_unique<media::MediaOutput>(
        [](void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            std::lock_guard guard(g_windowsLock);
            auto* host = static_cast<host::WindowHost*>(window);
            if (g_windows.contains(host)) {
                QCoreApplication::postEvent(static_cast<PlaybackWindow*>(host),
                                            new EngineMessageEvent(message, wParam, lParam));
            }
        },
        options);
    // The output goes with the application, before Qt is torn down.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_media.reset(); });
}

} // namespace engine::qt
