// The playback window's editor hooks: the painter at the end of each paint and the
// event filter that every window of the document gets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/engine_document.h"
#include "engine_message_event.h"
#include "zinga32.h"
#include "zinga32_qt.h"

using namespace engine;

namespace {

// Counts the mouse presses that reach it and eats them when told to.
class PressFilter : public QObject {
public:
    explicit PressFilter(bool eat) : m_eat(eat) {}
    int presses = 0;
    std::vector<QObject*> watched;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
            watched.push_back(object);
            return m_eat;
        }
        return false;
    }

private:
    bool m_eat;
};

class Owner : public QWidget {
public:
    int engineMessages = 0;

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == qt::EngineMessageEvent::eventType()) {
            ++engineMessages;
        }
    }
};

class PlaybackHooks : public ::testing::Test {
protected:
    void SetUp() override {
        document = EfxCreate();
        document->backgroundImage.assign(640 * 480, 77);
        owner.resize(700, 520);
        owner.show();
    }
    void TearDown() override {
        EfxClearPlaybackHooks(document);
        EfxClosePlaybackWindow(document);
        EfxDestroy(document);
    }
    QWidget* window() { return static_cast<QWidget*>(EfxGetPlaybackWindow(document)); }
    void open() {
        ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
        EfxStartPlayback(document);
        EfxPausePlayback(document);
    }
    QRgb frameColour() const {
        const auto& entry = document->playingPalette[77];
        return qRgb(entry.red, entry.green, entry.blue);
    }

    Owner owner;
    EngineDocument* document = nullptr;
};

TEST_F(PlaybackHooks, PainterDrawsOverTheFrameAndCanBeRemoved) {
    int calls = 0;
    QWidget* paintedOn = nullptr;
    EfxSetPlaybackPainter(document, [&](QPainter& painter, QWidget& on) {
        ++calls;
        paintedOn = &on;
        painter.fillRect(QRect(10, 20, 30, 40), QColor(255, 0, 0));
    });
    open();
    const QImage shot = window()->grab().toImage();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(paintedOn, window());
    EXPECT_EQ(shot.pixel(10, 20), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(39, 59), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(40, 59), frameColour()) << "only the painted area changes";
    EXPECT_EQ(shot.pixel(300, 300), frameColour());

    EfxSetPlaybackPainter(document, {});
    const QImage plain = window()->grab().toImage();
    EXPECT_EQ(plain.pixel(10, 20), frameColour());
}

TEST_F(PlaybackHooks, PainterSurvivesAReopenAtAnotherSize) {
    EfxSetPlaybackPainter(document, [](QPainter& painter, QWidget& on) {
        painter.fillRect(QRect(on.width() - 5, 0, 5, 5), QColor(0, 0, 255));
    });
    open();
    EfxClosePlaybackWindow(document);
    const int32_t size[2] = {320, 240};
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, size), 1);
    EfxStartPlayback(document);
    EfxPausePlayback(document);
    const QImage shot = window()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(320, 240));
    EXPECT_EQ(shot.pixel(317, 2), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(310, 2), frameColour());
}

TEST_F(PlaybackHooks, FilterSeesEventsOfEveryReopenedWindow) {
    PressFilter filter(false);
    EfxSetPlaybackEventFilter(document, &filter);
    for (int round = 0; round < 3; ++round) {
        open();
        QWidget* w = window();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(filter.presses, round + 1);
        EXPECT_EQ(filter.watched.back(), w);
        EfxClosePlaybackWindow(document);
    }
}

TEST_F(PlaybackHooks, FilterSetOnAnOpenWindowAppliesAtOnceAndCanBeRemoved) {
    open();
    PressFilter filter(false);
    EfxSetPlaybackEventFilter(document, &filter);
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(filter.presses, 1);
    EfxSetPlaybackEventFilter(document, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(filter.presses, 1);
}

TEST_F(PlaybackHooks, AnEatenEventNeverReachesTheEngineALetThroughOneDoes) {
    // A looping document never ends, so no end-of-playback message can arrive in the
    // middle of the count, however slow the machine.
    document->stage.flags |= stage_flags::kLoop;
    PressFilter eater(true);
    EfxSetPlaybackEventFilter(document, &eater);
    open();
    EfxPausePlayback(document); // play on, so a right click tells the owner
    QCoreApplication::sendPostedEvents();
    const int before = owner.engineMessages;
    QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(); // what the click posted, if anything
    EXPECT_EQ(eater.presses, 1);
    EXPECT_EQ(owner.engineMessages, before);

    PressFilter watcher(false);
    EfxSetPlaybackEventFilter(document, &watcher);
    QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(watcher.presses, 1);
    EXPECT_EQ(owner.engineMessages, before + 1);
}

TEST_F(PlaybackHooks, ADestroyedFilterIsForgotten) {
    auto filter = std::make_unique<PressFilter>(true);
    EfxSetPlaybackEventFilter(document, filter.get());
    open();
    filter.reset();
    EfxClosePlaybackWindow(document);
    open();
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(document->conditionFlags & 4u, 4u) << "the click reached the engine";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
