/*
 * The document window: the engine's playback window sits above a bar built from BarImage pictures.
 * The form owns the EditorDocument and primes the engine so that frames can be shown while
 * stopped. It queues one reopen of the engine window after a resize or a reset, and that reopen
 * restores the remembered frame. Bar clicks become playCommand, pauseCommand and remove signals
 * for the main form. The engine's end message returns the bar to stopped, unless a marker event
 * shows the message is stale. Gallery drags are accepted here, and effects show a frame around
 * their target item.
 */
#include "document_window.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolButton>

#include <cmath>

#include "edge_sizer.h"
#include "icons.h"
#include "platform/message_box.h"
#include "playback_art.h"
#include "ziedit32.h"
#include "zinga32.h"
#include "zinga32_qt.h"

namespace editor::stage {

namespace {

// The engine message code that customEvent treats as the end of playing.
constexpr std::uint32_t kEndOfPlayback = 0x400;
// A counter value that setframePosition draws as the play sign instead of digits.
constexpr int kPlaying = 9999;

// Posted to the window when playing starts: the engine's messages posted before it
// (an end noticed while showing a frame) belong to no playing and are let go.
QEvent::Type playStartMarker() {
    // Registered once; the static keeps the type the same for every call, so customEvent can
    // recognise its own marker.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

// ---- BarImage ----------------------------------------------------------------------------

BarImage::BarImage(const char* name, QSize size, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BarImage::setPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
}

// Source composition makes the pasted pixels, transparent ones included, replace what lies below
// instead of blending with it. Nothing happens before a picture is set.
void BarImage::paintInto(QPoint at, const QPixmap& picture) {
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(&m_picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(at, picture);
    painter.end();
    update();
}

void BarImage::fillRect(const QRect& rect, const QColor& colour) {
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(&m_picture);
    painter.fillRect(rect, colour);
    painter.end();
    update();
}

void BarImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void BarImage::mousePressEvent(QMouseEvent* event) {
    // Only the left button counts. The point is local to the image, and the form's handlers split
    // images by its x (e.g. x ≤ 30 on the play image is the stop part).
    if (event->button() == Qt::LeftButton) {
        emit pressed(event->position().toPoint());
    }
}

void BarImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit released(event->position().toPoint());
    }
}

// ---- Creation ----------------------------------------------------------------------------

TnewfileForm::TnewfileForm(model::Folders folders, QWidget* parent) : QWidget(parent) {
    setObjectName("newfileForm");
    setWindowTitle(model::text::kDefaultFileName);
    // Closing the window hides the form instead of deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    // While held, the scan buttons step a frame every 100 ms; the counter panel's flip animation
    // ticks every 120 ms.
    m_scanTimer.setInterval(100);
    m_flipTimer.setInterval(120);
    m_scanTimer.setObjectName("scanTimer");
    m_flipTimer.setObjectName("flipTimer");
    connect(&m_scanTimer, &QTimer::timeout, this, &TnewfileForm::scanTimerTimer);
    connect(&m_flipTimer, &QTimer::timeout, this, &TnewfileForm::flipTimerTimer);
    buildBar();

    // The default size: as high as the screen allows, a 640 x 525 client area where
    // that fits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // Example for a 768-pixel screen: (2304 − 870) / 4 − 30 = 328. A 1040-pixel screen gives 532,
    // which is clamped to 480.
    const int stageHeight = std::clamp((screenHeight * 3 - 870) / 4 - 30, 240, 480);
    // The stage height is rounded down to a multiple of 3 so the width comes out at exactly 4 : 3.
    // For 328: 327 high and 109 × 4 = 436 wide, plus the bar below.
    const int clientHeight = stageHeight / 3 * 3 + kBarHeight;
    m_defaultSize = QSize(stageHeight / 3 * 4, clientHeight);
    resize(m_defaultSize);

    m_document = std::make_unique<model::EditorDocument>(std::move(folders), *this);
    // With an invalid document no engine window is opened, and valid() stays false, so most
    // handlers return without doing anything.
    if (!m_document->valid()) {
        return;
    }
    OpenStageWindow();
    EfxSetCurTime(engineDocument(), 0);
    m_document->setPlaying(false);
    // The size that fixed-size mode restores in resizeEvent.
    m_storedSize = size();
}

TnewfileForm::~TnewfileForm() {
    // The timers are stopped first so no tick reaches a form that is being torn down. The engine's
    // hooks are cleared before its window is closed and freed.
    m_scanTimer.stop();
    m_flipTimer.stop();
    if (EngineDocument* doc = engineDocument()) {
        EfxClearPlaybackHooks(doc);
    }
    closeStageWindow();
}

// Clearing the document (New, Open, Clear All) makes the engine forget its window
// without freeing it; the window is this form's child, so the form frees it.
void TnewfileForm::closeStageWindow() {
    if (EngineDocument* doc = engineDocument()) {
        EfxClosePlaybackWindow(doc);
    }
    // The QPointer is null when no window was opened or it is already gone, and deleting null does
    // nothing.
    delete m_stageWindow.data();
}

bool TnewfileForm::valid() const {
    return m_document && m_document->valid();
}

EngineDocument* TnewfileForm::engineDocument() const {
    return m_document ? m_document->engineDocument() : nullptr;
}

QWidget* TnewfileForm::playbackWindow() const {
    return engineDocument() ? static_cast<QWidget*>(EfxGetPlaybackWindow(engineDocument()))
                            : nullptr;
}

bool TnewfileForm::playing() const {
    return m_document && m_document->playing();
}

// The edge sizer is made on the sub-window and is enabled only outside fixed-size mode.
// resizeEvent keeps the 4 : 3 shape only once a sub-window is set.
void TnewfileForm::setSubWindow(QMdiSubWindow* subWindow) {
    m_subWindow = subWindow;
    m_sizer = new EdgeSizer(subWindow);
    m_sizer->setEnabled(!m_fixedSize);
}

// Every piece is placed in bar coordinates. The pictures are fixed-size images, and their handlers
// use hit positions inside each one.
void TnewfileForm::buildBar() {
    m_bar = new QWidget(this);
    m_bar->setObjectName("playbackPanel");
    m_barImg = new BarImage("plabackBarImg", QSize(642, kBarHeight), m_bar);
    m_barImg->setPicture(art::plabackBar());
    m_barImg->move(0, 0);
    m_playImg = new BarImage("playImg", QSize(69, 33), m_bar);
    m_playImg->move(7, 8);
    m_playImg->setPicture(art::playAllUp());
    m_playImg->setToolTip("Stop / Play");
    m_panelImg = new BarImage("panelImg", QSize(230, 35), m_bar);
    m_panelImg->move(82, 7);
    m_panelImg->setPicture(art::flip0());
    m_panelImg->setToolTip("Open or close the frame counter");
    m_ledImg = new BarImage("ledImg", QSize(57, 25), m_bar);
    m_ledImg->move(127, 12);
    m_ledImg->setPicture(art::ledBlank());
    m_scanImg = new BarImage("scanImg", QSize(77, 13), m_bar);
    m_scanImg->move(187, 17);
    m_scanImg->setPicture(art::scanAllUp());
    m_scanImg->setToolTip("Step back / Step forward");
    m_fxButtonsImg = new BarImage("fxButtonsImg", QSize(37, 13), m_bar);
    m_fxButtonsImg->move(268, 17);
    m_fxButtonsImg->setPicture(art::fxOff());
    m_fxButtonsImg->setToolTip("Sound, music and effect of the selected item");
    // The LED, scan and effect pieces stay hidden until the panel flips open.
    showPanelContents(false);

    m_prevPeriod = new QToolButton(m_bar);
    m_prevPeriod->setObjectName("prevPeriodButton");
    m_prevPeriod->setIcon(ui::commandIcon(nullptr, "prev"));
    m_prevPeriod->setToolTip("Previous period");
    m_prevPeriod->setAutoRaise(true);
    m_prevPeriod->setGeometry(322, 11, 24, 24);
    m_nextPeriod = new QToolButton(m_bar);
    m_nextPeriod->setObjectName("nextPeriodButton");
    m_nextPeriod->setIcon(ui::commandIcon(nullptr, "next"));
    m_nextPeriod->setToolTip("Next period");
    m_nextPeriod->setAutoRaise(true);
    m_nextPeriod->setGeometry(348, 11, 24, 24);
    m_periodLabel = new QLabel(m_bar);
    m_periodLabel->setObjectName("periodLabel");
    m_periodLabel->setGeometry(378, 11, 160, 24);
    connect(m_prevPeriod, &QToolButton::clicked, this, &TnewfileForm::prevPeriodButtonClicked);
    connect(m_nextPeriod, &QToolButton::clicked, this, &TnewfileForm::nextPeriodButtonClicked);

    // Play and scan react to both press and release (pressed art, then the action); the panel and
    // the effect buttons act only on release.
    connect(m_playImg, &BarImage::pressed, this, &TnewfileForm::playImgPress);
    connect(m_playImg, &BarImage::released, this, &TnewfileForm::playImgRelease);
    connect(m_scanImg, &BarImage::pressed, this, &TnewfileForm::scanImgPress);
    connect(m_scanImg, &BarImage::released, this, &TnewfileForm::scanImgRelease);
    connect(m_panelImg, &BarImage::released, this, &TnewfileForm::panelImgRelease);
    connect(m_fxButtonsImg, &BarImage::released, this, &TnewfileForm::fxButtonsImgRelease);
}

// ---- The playback window ----------------------------------------------------------------

void TnewfileForm::OpenStageWindow() {
    EngineDocument* doc = engineDocument();
    // The engine window fills the client area above the bar and is at least 1 × 1.
    const int areaWidth = std::max(1, width());
    const int areaHeight = std::max(1, height() - kBarHeight);
    const std::int32_t position[2] = {0, 0};
    const std::int32_t size[2] = {areaWidth, areaHeight};
    if (!EfxOpenPlaybackWindow(doc, this, position, size)) {
        // If the engine cannot open a window, nothing is primed and stageReopened is not emitted.
        return;
    }
    if (QWidget* window = playbackWindow()) {
        window->setGeometry(0, 0, areaWidth, areaHeight);
        window->show();
        m_stageWindow = window;
    }
    prime();
    // The stage transform is built from the whole client size, bar included.
    m_transform = model::StageTransform::forClientSize(areaWidth, areaHeight + kBarHeight);
    emit stageReopened();
}

// Start then pause: the engine shows frames (EfxSetCurTime) and gives its picture
// (EfxGetBitmap) only while paused with a running frame interval. A document whose
// frame duration is 0 has none, so it is primed at a duration of 1 and given its own
// back afterwards (the interval the engine took stays until the next start).
void TnewfileForm::prime() {
    EngineDocument* doc = engineDocument();
    std::int32_t width = 0, height = 0, delay = 0, fourth = 0;
    std::vector<char> title(EFX_STAGE_TEXT_SIZE), comment(EFX_STAGE_TEXT_SIZE);
    const bool gotStage =
        EfxGetStage(doc, &width, &height, &delay, &fourth, title.data(), comment.data()) != 0;
    // The duration is patched only when the stage could be read.
    const bool zeroDuration = gotStage && delay == 0;
    if (zeroDuration) {
        EfxWriteStage(doc, width, height, 1, fourth, title.data(), comment.data());
    }
    EfxStartPlayback(doc);
    EfxPausePlayback(doc);
    if (zeroDuration) {
        EfxWriteStage(doc, width, height, 0, fourth, title.data(), comment.data());
    }
    // Priming leaves the engine paused, so the document is marked as not playing.
    m_document->setPlaying(false);
}

// Remembers the frame, puts the window back to its default size and queues at most one reopen.
// Later calls before it runs only replace the frame.
void TnewfileForm::reopenStage(std::int32_t frame) {
    m_reopenFrame = frame;
    resetSize();
    if (!m_reopenQueued) {
        m_reopenQueued = true;
        QMetaObject::invokeMethod(this, &TnewfileForm::runReopen, Qt::QueuedConnection);
    }
}

void TnewfileForm::flushReopen() {
    if (m_reopenQueued) {
        runReopen();
    }
}

void TnewfileForm::runReopen() {
    // flushReopen may already have run the queued reopen, so the later queued call finds the flag
    // cleared and stops here.
    if (!m_reopenQueued || !valid()) {
        return;
    }
    m_reopenQueued = false;
    EngineDocument* doc = engineDocument();
    const bool wasPlaying = playing();
    // If playing stops because the window is reopened, the counter is blanked and the play picture
    // unlit now. playingChanged(false) follows only after the reopen.
    if (wasPlaying) {
        clearCounter();
        m_playImg->setPicture(art::playUnlit());
    }
    closeStageWindow();
    OpenStageWindow();
    // OpenStageWindow primes the engine, so the remembered frame is set afterwards. The bar keeps
    // it as a 16-bit value.
    EfxSetCurTime(doc, std::uint32_t(m_reopenFrame));
    m_currentFrame = std::uint16_t(m_reopenFrame);
    m_document->container().setCurrentTime(m_reopenFrame);
    setframePosition(m_currentFrame);
    if (wasPlaying) {
        emit playingChanged(false);
    }
}

void TnewfileForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is pinned to the bottom on every resize, even without a valid document.
    m_bar->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    if (!valid()) {
        return;
    }
    // In fixed-size mode the sub-window is resized by the difference to undo the change. For
    // example, stored 436 × 400 and a new size of 500 × 420 shrink it by 64 × 20. The guard stops
    // the resize this causes from coming back in here, and no reopen is queued.
    if (m_fixedSize && m_subWindow && size() != m_storedSize && !m_resizeGuard) {
        m_resizeGuard = true;
        m_subWindow->resize(m_subWindow->size() + (m_storedSize - size()));
        m_resizeGuard = false;
        return;
    }
    if (!m_resizeGuard && m_subWindow) {
        // The client width follows the stage area's height at 4 : 3.
        m_resizeGuard = true;
        // Width = (height − 45) × 4 / 3: a height of 525 gives 640, and 405 gives 480.
        const int wanted = int(std::lround((height() * 640.0 - 28800.0) / 480.0));
        if (wanted != width() && wanted > 0) {
            m_subWindow->resize(m_subWindow->width() + wanted - width(), m_subWindow->height());
        }
        m_resizeGuard = false;
    }
    // Reopen at the new size, after this event (never inside the window's own).
    m_reopenFrame = playing() ? std::int32_t(EfxGetCurTime(engineDocument()) & 0xFFFF)
                              : m_document->container().currentTime();
    if (!m_reopenQueued) {
        m_reopenQueued = true;
        QMetaObject::invokeMethod(this, &TnewfileForm::runReopen, Qt::QueuedConnection);
    }
}

void TnewfileForm::resetSize() {
    // Without a sub-window, the form itself takes the default size.
    if (!m_subWindow) {
        resize(m_defaultSize);
        return;
    }
    // The frame around the client area: measured once the sub-window is laid out,
    // else as the style draws it.
    QSize frame = m_subWindow->size() - size();
    if (!m_subWindow->isVisible() || frame.width() < 0 || frame.height() < 0) {
        const QStyle* style = m_subWindow->style();
        const int border =
            style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, m_subWindow);
        QStyleOptionTitleBar option;
        option.initFrom(m_subWindow);
        option.titleBarFlags = m_subWindow->windowFlags();
        const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, m_subWindow);
        // The frame estimated from the style: two borders across, and the title bar plus one
        // border down. For a border of 4 and a title of 22 the frame is 8 × 26.
        frame = QSize(2 * border, title + border);
    }
    m_subWindow->resize(m_defaultSize + frame);
}

void TnewfileForm::setFixedSizeMode(bool fixed) {
    m_fixedSize = fixed;
    // The size at this moment becomes the one resizeEvent holds.
    m_storedSize = size();
    if (m_sizer) {
        m_sizer->setEnabled(!fixed);
    }
}

void TnewfileForm::FormShow() {
    // Only read-only documents get the fixed size; no document counts as not read-only.
    setFixedSizeMode(m_document && m_document->isReadOnly());
}

// ---- StageHost ----------------------------------------------------------------------------

void TnewfileForm::clearSelection() {
    if (m_document) {
        m_document->selection().clear();
    }
}

void TnewfileForm::restartPaused() {
    if (!valid()) {
        return;
    }
    if (!playbackWindow()) {
        return; // a reopen is queued and primes the engine itself
    }
    const bool wasPlaying = playing();
    // Re-priming leaves the engine paused, so a document that was playing reports that it stopped.
    prime();
    if (wasPlaying) {
        m_playImg->setPicture(art::playUnlit());
        emit playingChanged(false);
    }
}

void TnewfileForm::showFrame(std::int32_t frame) {
    if (!valid() || !playbackWindow()) {
        // Without an engine window, the frame is kept for the pending reopen to show.
        m_reopenFrame = frame;
        return;
    }
    EngineDocument* doc = engineDocument();
    // Showing a frame needs the engine paused, so playing is stopped and reported first.
    if (playing()) {
        EfxPausePlayback(doc);
        m_document->setPlaying(false);
        m_playImg->setPicture(art::playUnlit());
        emit playingChanged(false);
    }
    EfxSetCurTime(doc, std::uint32_t(frame));
    if (QWidget* window = playbackWindow()) {
        window->update();
    }
    // The counter and the container take the engine's own time after the set, not the requested
    // frame.
    m_currentFrame = std::uint16_t(EfxGetCurTime(doc));
    // A reopen (after a resize) shows this frame again.
    m_document->container().setCurrentTime(m_currentFrame);
    setframePosition(m_currentFrame);
    const auto& container = m_document->container();
    m_periodLabel->setText(
        QString::fromStdString(model::ObjectContainer::periodNodeText(container.currentPeriod())));
}

void TnewfileForm::endFrameChanged(std::int32_t endFrame) {
    // The end frame is at least 1.
    m_endFrame = std::max(1, endFrame);
}

void TnewfileForm::soundMusicChanged(bool hasSound, bool hasMusic) {
    enableSoundButton(hasSound);
    enableMusicButton(hasMusic);
}

// ---- Play and stop ----------------------------------------------------------------------

void TnewfileForm::startPlaying() {
    if (!valid()) {
        return;
    }
    // Any pending reopen runs now, so playing starts on a window of the current size.
    flushReopen();
    clearSelection();
    m_playImg->setPicture(art::playDown());
    EfxStartPlayback(engineDocument());
    m_document->setPlaying(true);
    // The flag is set before the marker is posted. Engine messages already queued are handled
    // ahead of the marker and ignored, and the marker clears the flag.
    m_staleEndMessages = true;
    QCoreApplication::postEvent(this, new QEvent(playStartMarker()));
    // Playing and stopping both go through the bar's counter.
    setframePosition(kPlaying);
    emit playingChanged(true);
}

void TnewfileForm::stopPlaying() {
    if (!valid()) {
        return;
    }
    flushReopen();
    clearSelection();
    EngineDocument* doc = engineDocument();
    const bool wasPlaying = playing();
    if (wasPlaying) {
        clearCounter();
    }
    // Stopping always rewinds to frame 0 and period 0, even when nothing was playing.
    m_currentFrame = 0;
    if (wasPlaying) {
        // EfxPausePlayback toggles: only a playing document is paused here.
        EfxPausePlayback(doc);
        m_playImg->setPicture(art::playUnlit());
    }
    EfxSetCurTime(doc, 0);
    if (QWidget* window = playbackWindow()) {
        window->update();
    }
    m_document->setPlaying(false);
    // The engine's time is masked to its low 16 bits before it goes to the container.
    m_document->container().setCurrentTime(std::int32_t(EfxGetCurTime(doc) & 0xFFFF));
    m_document->container().showPeriod(0);
    setframePosition(0);
    emit playingChanged(false);
}

void TnewfileForm::playButtonClick() {
    // Only emits; the main form decides what play and pause do.
    if (playing()) {
        emit pauseCommand();
    } else {
        emit playCommand();
    }
}

void TnewfileForm::customEvent(QEvent* event) {
    if (event->type() == playStartMarker()) {
        m_staleEndMessages = false;
        return;
    }
    std::uint32_t message = 0;
    // Events recognised as engine messages are consumed here whatever their code. Other custom
    // events go to the base class.
    if (EfxReadEngineMessage(event, &message, nullptr, nullptr)) {
        // The end message is ignored when nothing is playing, or while the flag set by
        // startPlaying marks earlier messages as stale.
        if (message == kEndOfPlayback && playing() && !m_staleEndMessages) {
            // The end of the animation (or a right click on the playing stage): the
            // engine has stopped; the bar returns to stopped.
            EfxPausePlayback(engineDocument());
            m_document->setPlaying(false);
            m_playImg->setPicture(art::playUnlit());
            m_currentFrame = std::uint16_t(EfxGetCurTime(engineDocument()));
            m_document->container().setCurrentTime(m_currentFrame);
            setframePosition(m_currentFrame);
            emit playingChanged(false);
        }
        return;
    }
    QWidget::customEvent(event);
}

// ---- The bar ------------------------------------------------------------------------------

void TnewfileForm::playImgPress(QPoint at) {
    // x ≤ 30 is the stop part of the picture. The play part shows pressed only when not already
    // playing.
    if (at.x() <= 30) {
        m_playImg->setPicture(art::stopDown());
    } else if (!playing()) {
        m_playImg->setPicture(art::playDown());
    }
}

void TnewfileForm::playImgRelease(QPoint at) {
    // The stop part asks for a pause. The play part asks for play and puts the play sign in the
    // counter.
    if (at.x() <= 30) {
        emit pauseCommand();
        m_playImg->setPicture(art::playUnlit());
    } else if (!playing()) {
        emit playCommand();
        setframePosition(kPlaying);
    }
}

void TnewfileForm::scanImgPress(QPoint at) {
    if (!valid()) {
        return;
    }
    flushReopen();
    // x < 39 is rewind and the rest is forward, the same split that scanImgRelease uses with x >
    // 38.
    m_scanImg->setPicture(at.x() < 39 ? art::rewindDown() : art::forwardDown());
    clearSelection();
    // Scanning pauses any playing first, so the engine can show single frames.
    if (playing()) {
        EfxPausePlayback(engineDocument());
        m_document->setPlaying(false);
        clearCounter();
        m_playImg->setPicture(art::playUnlit());
        emit playingChanged(false);
    }
    m_scanDirection = at.x() < 39 ? -1 : 1;
    m_scanTimer.start();
}

void TnewfileForm::scanTimerTimer() {
    scanStep(m_scanDirection);
}

void TnewfileForm::scanStep(int direction) {
    EngineDocument* doc = engineDocument();
    const int length = std::max(1, m_document->endFrame());
    const int now = int(EfxGetCurTime(doc) & 0xFFFF);
    // A time of 0xFFFF is taken as 0. Stepping back from 0 wraps to the last frame: with an end
    // frame of 120, it goes from 0 to 119. Forward steps add 1 and are passed to the engine as
    // they are.
    int next = (now == 0xFFFF ? 0 : now) + direction;
    if (next < 0) {
        next = length - 1;
    }
    EfxSetCurTime(doc, std::uint32_t(next));
    if (QWidget* window = playbackWindow()) {
        window->update();
    }
    setframePosition(int(EfxGetCurTime(doc) & 0xFFFF));
}

void TnewfileForm::scanImgRelease(QPoint at) {
    // Only a release that follows a scan press counts, because the timer runs only then.
    if (!m_scanTimer.isActive()) {
        return;
    }
    m_scanTimer.stop();
    m_scanImg->setPicture(art::scanAllUp());
    // One last step in the direction where the button is released. For example, pressing at x 10
    // and releasing at x 50 steps forward. The frame reached is then stored for reopens.
    scanStep(at.x() > 38 ? 1 : -1);
    m_currentFrame = std::uint16_t(EfxGetCurTime(engineDocument()));
    m_document->container().setCurrentTime(m_currentFrame);
}

void TnewfileForm::panelImgRelease(QPoint at) {
    // Only the hinge area from (6, 9) to (49, 24) inclusive toggles the panel, and not while it is
    // still flipping.
    if (!QRect(QPoint(6, 9), QPoint(49, 24)).contains(at) || m_flipTimer.isActive()) {
        return;
    }
    // The open state flips at once; the picture follows over four timer ticks.
    m_panelOpen = !m_panelOpen;
    m_panelOpening = m_panelOpen;
    m_flipStep = 0;
    m_flipTimer.start();
}

void TnewfileForm::showPanelContents(bool shown) {
    m_ledImg->setVisible(shown);
    m_scanImg->setVisible(shown);
    m_fxButtonsImg->setVisible(shown);
}

void TnewfileForm::flipTimerTimer() {
    // Opening shows flip1, flip15, bflip2 and then flip0, with the contents shown at the end.
    // Closing hides the contents first, then shows bflip1, flip15, flip2 and flip0.
    switch (m_flipStep) {
    case 0:
        if (m_panelOpening) {
            m_panelImg->setPicture(art::flip1());
        } else {
            m_panelImg->setPicture(art::bflip1());
            showPanelContents(false);
        }
        break;
    case 1: m_panelImg->setPicture(art::flip15()); break;
    case 2: m_panelImg->setPicture(m_panelOpening ? art::bflip2() : art::flip2()); break;
    default:
        m_panelImg->setPicture(art::flip0());
        if (m_panelOpening) {
            showPanelContents(true);
        }
        // The counter is redrawn on the last tick because setframePosition draws nothing while the
        // panel is closed.
        setframePosition(playing() ? kPlaying : int(EfxGetCurTime(engineDocument()) & 0xFFFF));
        m_flipStep = 0;
        m_flipTimer.stop();
        return;
    }
    ++m_flipStep;
}

void TnewfileForm::clearCounter() {
    // Blanks the digit area of the LED picture with a dark fill.
    m_ledImg->fillRect(GetLEDImgRect(), QColor(24, 20, 18));
}

void TnewfileForm::setframePosition(int frame) {
    // A closed panel shows no counter, so nothing is drawn.
    if (!m_panelOpen) {
        return;
    }
    m_ledImg->setPicture(art::ledBlank());
    if (frame == kPlaying) {
        m_ledImg->paintInto(QPoint(5, 4), art::playDigit());
        return;
    }
    // The counter shows three digits: frames of 1000 and more show their last three.
    const int shown = ((frame % 1000) + 1000) % 1000;
    m_ledImg->paintInto(QPoint(9, 4), art::digit(shown / 100));
    m_ledImg->paintInto(QPoint(22, 4), art::digit(shown % 100 / 10));
    m_ledImg->paintInto(QPoint(35, 4), art::digit(shown % 10));
}

int TnewfileForm::getMaxFrame() const {
    // With no document the answer is 1.
    return m_document ? m_document->container().getMaxFrame(m_document->container().currentPeriod())
                      : 1;
}

void TnewfileForm::enableSoundButton(bool on) {
    m_hasSound = on;
    if (on) {
        // The effect-button picture holds three slices: sound at x 0, music at x 15, effect at x
        // 26. Each one is painted over with its lit picture or with the matching part of fxOff.
        m_fxButtonsImg->paintInto(QPoint(0, 0), art::soundOn());
    } else {
        m_fxButtonsImg->paintInto(QPoint(0, 0), art::fxOff().copy(0, 0, 15, 13));
    }
}

void TnewfileForm::enableMusicButton(bool on) {
    m_hasMusic = on;
    if (on) {
        m_fxButtonsImg->paintInto(QPoint(15, 0), art::musicOn());
    } else {
        const QPixmap off = art::fxOff();
        const qreal r = off.devicePixelRatio();
        // The copy is taken in device pixels, and its ratio is set back so it draws at 11 × 13
        // logical pixels. At a ratio of 2 it copies 22 × 26 pixels from (30, 0).
        QPixmap part = off.copy(QRect(QPoint(int(15 * r), 0), QSize(int(11 * r), int(13 * r))));
        part.setDevicePixelRatio(r);
        m_fxButtonsImg->paintInto(QPoint(15, 0), part);
    }
}

void TnewfileForm::enableEffectButton(bool on) {
    m_effectEnabled = on;
    if (on) {
        m_fxButtonsImg->paintInto(QPoint(26, 0), art::fxOn());
    } else {
        const QPixmap off = art::fxOff();
        const qreal r = off.devicePixelRatio();
        QPixmap part = off.copy(QRect(QPoint(int(26 * r), 0), QSize(int(11 * r), int(13 * r))));
        part.setDevicePixelRatio(r);
        m_fxButtonsImg->paintInto(QPoint(26, 0), part);
    }
}

void TnewfileForm::fxButtonsImgRelease(QPoint at) {
    // A read-only document ignores these buttons.
    if (!m_document || m_document->isReadOnly()) {
        return;
    }
    using platform::MessageType;
    namespace buttons = platform::buttons;
    // The hit zones are: x < 13 for sound, 13 to 20 for music, and the rest for effect. Each acts
    // only when its button is lit and the user answers Yes.
    if (at.x() < 13) {
        if (m_hasSound &&
            platform::MessageBox(MessageType::Confirmation, "Do you wish to remove sound?", "Zinga",
                                 buttons::kYes | buttons::kNo, this) == platform::answer::kYes) {
            // Playing is stopped before sound or music is removed; removing an effect leaves
            // playing as it is.
            if (playing()) {
                EfxPausePlayback(engineDocument());
                m_document->setPlaying(false);
                m_playImg->setPicture(art::playUnlit());
                emit playingChanged(false);
            }
            emit removeSoundCommand();
        }
    } else if (at.x() <= 20) {
        if (m_hasMusic &&
            platform::MessageBox(MessageType::Confirmation, "Do you wish to remove music?", "Zinga",
                                 buttons::kYes | buttons::kNo, this) == platform::answer::kYes) {
            if (playing()) {
                EfxPausePlayback(engineDocument());
                m_document->setPlaying(false);
                m_playImg->setPicture(art::playUnlit());
                emit playingChanged(false);
            }
            emit removeMusicCommand();
        }
    } else if (m_effectEnabled &&
               platform::MessageBox(MessageType::Confirmation,
                                    "Do you wish to remove effect from object?", "Zinga",
                                    buttons::kYes | buttons::kNo, this) == platform::answer::kYes) {
        emit removeEffectCommand();
    }
}

// Gallery drags: accepted only with this program's drag data; an effect shows the
// frame of the item it would land on.

QPoint TnewfileForm::stagePixel(QPointF formPoint) const {
    const QPoint point = formPoint.toPoint();
    // Maps the point into the engine window's coordinates; without that window the form's point is
    // used as it is.
    return m_stageWindow ? m_stageWindow->mapFrom(this, point) : point;
}

QSize TnewfileForm::stageClientSize() const {
    if (m_stageWindow) {
        return m_stageWindow->size();
    }
    // Without an engine window, the size is the area above the bar, never below 0.
    return QSize(width(), std::max(0, height() - kBarHeight));
}

// Returns the tree index of the item under `at` in the current period, or −1 when there is no
// document or no hit. The frame is cleared first and set only when an index is found.
int TnewfileForm::effectTargetAt(QPoint at, QRect* frame) const {
    EngineDocument* doc = engineDocument();
    if (frame) {
        *frame = QRect();
    }
    if (!doc) {
        return -1;
    }
    EfxRect rect{};
    const std::int32_t object = EfxSelectObject(doc, at.x(), at.y(), &rect);
    if (object < 0) {
        return -1;
    }
    const model::ObjectContainer& container = m_document->container();
    const std::int32_t position = container.getIndexFromObj(object, container.currentPeriod());
    if (position >= 0 && frame) {
        *frame = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    }
    return position;
}

QWidget* TnewfileForm::effectFrame() const {
    // A hidden frame counts as none.
    return m_effectFrame && m_effectFrame->isVisible() ? m_effectFrame.data() : nullptr;
}

void TnewfileForm::showEffectFrame(const QRect& frame) {
    if (frame.isEmpty()) {
        if (m_effectFrame) {
            m_effectFrame->hide();
        }
        return;
    }
    QWidget* host = m_stageWindow ? m_stageWindow.data() : this;
    // A reopen replaces the engine window, so the frame is made again on the current host.
    if (!m_effectFrame || m_effectFrame->parentWidget() != host) {
        delete m_effectFrame;
        m_effectFrame = new QRubberBand(QRubberBand::Rectangle, host);
        m_effectFrame->setObjectName("effectFrame");
    }
    m_effectFrame->setGeometry(frame);
    m_effectFrame->show();
    m_effectFrame->raise();
}

void TnewfileForm::dragEnterEvent(QDragEnterEvent* event) {
    if (ui::galleryDragFrom(event->mimeData())) {
        event->acceptProposedAction();
        // The move handler runs at once so an effect's target frame shows on entry.
        dragMoveEvent(event);
    } else {
        event->ignore();
    }
}

void TnewfileForm::dragMoveEvent(QDragMoveEvent* event) {
    const auto item = ui::galleryDragFrom(event->mimeData());
    if (!item) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Only effects have a target to outline; other kinds show no frame.
    if (item->kind == static_cast<int>(model::ObjectKind::Effect)) {
        QRect frame;
        effectTargetAt(stagePixel(event->position()), &frame);
        showEffectFrame(frame);
    }
}

void TnewfileForm::dragLeaveEvent(QDragLeaveEvent* event) {
    showEffectFrame(QRect());
    QWidget::dragLeaveEvent(event);
}

void TnewfileForm::dropEvent(QDropEvent* event) {
    // The target frame goes before anything else, whether the drop is taken or not.
    showEffectFrame(QRect());
    const auto item = ui::galleryDragFrom(event->mimeData());
    if (!item) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPoint at = stagePixel(event->position());
    // The target is looked up only for effects; other kinds pass −1.
    const int target =
        item->kind == static_cast<int>(model::ObjectKind::Effect) ? effectTargetAt(at) : -1;
    emit galleryDropped(*item, at, stageClientSize(), target);
}

} // namespace editor::stage
