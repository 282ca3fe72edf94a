// The Qt playback window: geometry, painting, input and the messages its owner gets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <vector>

#include "core/engine_document.h"
#include "core/playback_clock.h"
#include "engine_message_event.h"
#include "host/sound_device.h"
#include "playback_window.h"
#include "zinga32.h"

using namespace engine;

namespace {

// An owner window that records the engine messages posted to it.
class RecordingOwner : public QWidget {
public:
    struct Received {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Received> received;

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == qt::EngineMessageEvent::eventType()) {
            const auto* m = static_cast<qt::EngineMessageEvent*>(event);
            received.push_back({m->message(), m->wParam(), m->lParam()});
        }
    }
};

class QtPlaybackWindow : public ::testing::Test {
protected:
    void SetUp() override {
        document = EfxCreate();
        document->backgroundImage.assign(640 * 480, 77);
        owner.resize(800, 600);
        owner.show();
    }
    void TearDown() override {
        EfxClosePlaybackWindow(document);
        EfxDestroy(document);
    }
    QWidget* window() { return static_cast<QWidget*>(EfxGetPlaybackWindow(document)); }
    // Runs the event loop until `condition` holds. The bound is only there so that a
    // test whose event never comes fails; a slow machine merely waits longer.
    template <class Condition> static bool waitFor(Condition condition) {
        return QTest::qWaitFor(condition, 60'000);
    }
    // Delivers the events already posted (the engine posts to its owner from the
    // event handler that decided to, so after this nothing of that handler is pending).
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }
    // Waits until the playback timer has run `ticks` ticks since the start (the first
    // tick shows frame 0).
    bool waitForTicks(int ticks) {
        return waitFor([&] {
            return document->currentFrame != 0xFFFF && document->currentFrame + 1 >= ticks;
        });
    }
    int ownerCount(std::uint32_t message) const {
        int count = 0;
        for (const auto& r : owner.received) {
            count += r.message == message ? 1 : 0;
        }
        return count;
    }
    bool ownerGot(std::uint32_t message) const { return ownerCount(message) > 0; }
    // The document plays its (empty) timeline again and again, so the end of playback
    // never tells the owner anything and every 0x400 it gets comes from the test.
    void loopForever() { document->stage.flags |= stage_flags::kLoop; }

    RecordingOwner owner;
    EngineDocument* document = nullptr;
};

TEST_F(QtPlaybackWindow, OpensWithTheStageSizeInsideItsOwner) {
    EXPECT_EQ(window(), nullptr);
    const int32_t position[2] = {10, 20};
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, position, nullptr), 1);
    QWidget* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &owner);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 640, 480));
    EXPECT_EQ(w->windowTitle(), "Stage");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(owner.focusWidget(), w) << "typed keys reach the stage";
    EXPECT_EQ(document->clientWidth, 640);
    EfxClosePlaybackWindow(document);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(QtPlaybackWindow, HalfSizeAndDefaultsMarker) {
    const int32_t defaults[2] = {int32_t(0x80000000u), int32_t(0x80000000u)};
    const int32_t size[2] = {320, 240};
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, defaults, size), 1);
    EXPECT_EQ(window()->size(), QSize(320, 240));
    EXPECT_EQ(document->columnSteps.size(), 320u);
    EfxStartPlayback(document);
    EXPECT_EQ(document->displayScale, 50);
}

TEST_F(QtPlaybackWindow, PaintsTheFrameInThePlayingPalette) {
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
    EfxStartPlayback(document);
    ASSERT_TRUE(waitForTicks(1));
    const QImage shot = window()->grab().toImage();
    const auto& entry = document->playingPalette[77];
    EXPECT_EQ(shot.pixel(5, 5), qRgb(entry.red, entry.green, entry.blue));
    EXPECT_EQ(shot.pixel(600, 400), qRgb(entry.red, entry.green, entry.blue));
}

TEST_F(QtPlaybackWindow, RightClickEnterAndPointerReachTheEngineAndOwner) {
    loopForever();
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
    EfxStartPlayback(document);
    QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(5, 5));
    // Two moves: the platform drops a move to where the pointer already is (as it is
    // when the test runs again in the same process).
    QTest::mouseMove(window(), QPoint(30, 40));
    QTest::mouseMove(window(), QPoint(31, 41));
    ASSERT_TRUE(waitFor([&] { return ownerGot(0x400); })) << "no right click";
    ASSERT_TRUE(waitFor([&] { return ownerGot(0x403); })) << "no pointer move";
    deliverPosted();
    EXPECT_EQ(ownerCount(0x400), 1);
    for (const auto& r : owner.received) {
        if (r.message == 0x400) {
            EXPECT_EQ(r.lParam, reinterpret_cast<std::intptr_t>(document));
        }
    }
    document->conditionFlags = 0;
    QTest::keyClick(window(), Qt::Key_A);
    EXPECT_EQ(document->conditionFlags, 0u);
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_EQ(document->conditionFlags & 2u, 2u);
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(document->conditionFlags & 4u, 4u);
}

// The second press of a double click is a double click, not another button-down.
TEST_F(QtPlaybackWindow, ASecondPressOfADoubleClickIsNoButtonDown) {
    loopForever();
    const int32_t position[2] = {0, 0};
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, position, nullptr), 1);
    EfxStartPlayback(document);
    ASSERT_TRUE(waitForTicks(1));
    deliverPosted();
    owner.received.clear();
    // Through the top-level window, where the platform's presses become double clicks.
    QTest::mouseDClick(owner.windowHandle(), Qt::RightButton, {},
                       window()->mapTo(&owner, QPoint(5, 5)));
    ASSERT_TRUE(waitFor([&] { return ownerGot(0x400); }));
    deliverPosted();
    EXPECT_EQ(ownerCount(0x400), 1);
}

TEST_F(QtPlaybackWindow, MediaNotificationsArriveAsPostedEvents) {
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
    document->conditionFlags = 0;
    QCoreApplication::postEvent(window(), new qt::EngineMessageEvent(host::kWaveDoneMessage, 0, 0));
    EXPECT_EQ(document->conditionFlags, 0u) << "posted, not sent";
    EXPECT_TRUE(waitFor([&] { return document->conditionFlags != 0; }));
    EXPECT_EQ(document->conditionFlags, 8u);
}

TEST_F(QtPlaybackWindow, EndOfANonLoopingAnimationTellsTheOwnerOnce) {
    document->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
    EfxStartPlayback(document); // no scripts: the last frame is 0
    ASSERT_TRUE(waitFor([&] { return ownerGot(0x400); }));
    // Five more ticks after the one that ended the animation, none of them an end.
    ASSERT_TRUE(waitForTicks(6));
    deliverPosted();
    EXPECT_EQ(ownerCount(0x400), 1);
}

TEST_F(QtPlaybackWindow, GetBitmapOnlyWhilePaused) {
    ASSERT_EQ(EfxOpenPlaybackWindow(document, &owner, nullptr, nullptr), 1);
    std::vector<std::uint8_t> pixels(640 * 480, 1);
    std::vector<std::uint8_t> palette(1024, 0);
    EfxStartPlayback(document);
    EfxGetBitmap(document, pixels.data(), palette.data());
    EXPECT_EQ(pixels[0], 1); // playing: untouched
    EfxPausePlayback(document);
    EfxGetBitmap(document, pixels.data(), palette.data());
    EXPECT_EQ(pixels[0], 77);
    EXPECT_EQ(palette[77 * 4], document->playingPalette[77].red);
}

// The desktop picture a transparent stage plays over keeps its colours: a red top row
// and a blue bottom row become engine palette entries of those colours, bottom row
// first.
TEST(QtDesktopCapture, ColoursAndRowOrderSurvive) {
    QImage picture(5, 2, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    for (int x = 0; x < 5; ++x) {
        picture.setPixelColor(x, 1, QColor(0, 0, 255));
    }
    EngineDocument* document = EfxCreate();
    ASSERT_TRUE(qt::setDesktopCaptureFromImage(*document, picture));
    ASSERT_EQ(document->screenCapture.size(), 8u * 2u); // stride 8, two rows
    const auto& bottom = document->enginePalette[document->screenCapture[0]];
    const auto& top = document->enginePalette[document->screenCapture[8]];
    EXPECT_GT(bottom.blue, 200);
    EXPECT_LT(bottom.red, 60);
    EXPECT_GT(top.red, 200);
    EXPECT_LT(top.blue, 60);
    EXPECT_FALSE(qt::setDesktopCaptureFromImage(*document, QImage()));
    EfxDestroy(document);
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
