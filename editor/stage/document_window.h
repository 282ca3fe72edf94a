#pragma once

// The document window (TnewfileForm): the engine's playback window showing the stage
// of the one open animation, and along the bottom the 45-pixel playback bar (play and
// stop, frame scanning, the flip panel with its frame counter and the sound, music and
// effect indicators, and the previous / next period buttons).
//
//   +------------------------------------------+ (0, 0)
//   |  playback window: the stage, 4 : 3       |
//   |  clientWidth x (clientHeight - 45) px    |
//   +------------------------------------------+
//   | [stop|play]  [> panel: 000 <<>> fx]  < > |  playbackPanel, 45 px
//   +------------------------------------------+
//
// The window is the engine's owner window: the end of playback arrives here as a
// posted engine message. It is the model's StageHost: every reopen of the playback
// window is queued, never run inside an event of that window.

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "editor_document.h"
#include "gallery_form.h"
#include "stage_host.h"
#include "stage_transform.h"

class QMdiSubWindow;
class QToolButton;
class QLabel;

namespace editor::stage {

// One picture of the bar: shows a pixmap and reports presses and releases.
class BarImage : public QWidget {
    Q_OBJECT
public:
    BarImage(const char* name, QSize size, QWidget* parent);
    void setPicture(const QPixmap& picture);
    // Paints `picture` into the shown picture at `at` (logical pixels).
    void paintInto(QPoint at, const QPixmap& picture);
    void fillRect(const QRect& rect, const QColor& colour);
    const QPixmap& picture() const { return m_picture; }

signals:
    void pressed(QPoint position);
    void released(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

class EdgeSizer;

class TnewfileForm : public QWidget, public model::StageHost {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 45;

    // Creates the current document (with its first period and background) and opens
    // the playback window inside this window.
    explicit TnewfileForm(model::Folders folders, QWidget* parent = nullptr);
    ~TnewfileForm() override;

    // False when the engine could not make the document.
    bool valid() const;
    model::EditorDocument& document() { return *m_document; }
    EngineDocument* engineDocument() const;
    QWidget* playbackWindow() const;

    // The sub-window this form lives in (set by the main window).
    void setSubWindow(QMdiSubWindow* subWindow);
    QMdiSubWindow* subWindow() const { return m_subWindow; }

    // Stage units per window pixel (640 / client width, 480 / stage area height).
    double StageScaleX() const { return m_transform.stageScaleX(); }
    double StageScaleY() const { return m_transform.stageScaleY(); }
    const model::StageTransform& transform() const { return m_transform; }

    bool playing() const;
    bool PanelOpen() const { return m_panelOpen; }
    std::uint16_t currentFrame() const { return m_currentFrame; }
    bool hasSound() const { return m_hasSound; }
    bool hasMusic() const { return m_hasMusic; }

    // The play and stop commands of the main window.
    void startPlaying();
    void stopPlaying();
    // Pauses when playing, plays otherwise.
    void playButtonClick();

    // The counter: only while the panel is open; 9999 shows the playing picture.
    void setframePosition(int frame);
    int getMaxFrame() const;
    void setMaxFrame(int) {}
    QRect GetLEDImgRect() const { return QRect(QPoint(4, 4), QPoint(53, 20)); }
    void enableEffectButton(bool on);
    void enableMusicButton(bool on);
    void enableSoundButton(bool on);

    // The outer size the window takes at creation and on New, Open and Clear All.
    QSize defaultSize() const { return m_defaultSize; }
    // Returns the sub-window to its default size.
    void resetSize();
    // Mark the window read-only (it then keeps its size) or not.
    void setFixedSizeMode(bool fixed);
    bool fixedSizeMode() const { return m_fixedSize; }

    // True while a reopen of the playback window is queued.
    bool reopenPending() const { return m_reopenQueued; }
    // Runs a queued reopen at once (tests, and before printing).
    void flushReopen();

    // model::StageHost
    void clearSelection() override;
    void reopenStage(std::int32_t frame) override;
    void restartPaused() override;
    void showFrame(std::int32_t frame) override;
    void endFrameChanged(std::int32_t endFrame) override;
    void soundMusicChanged(bool hasSound, bool hasMusic) override;

signals:
    void playingChanged(bool playing);
    void prevPeriodButtonClicked();
    void nextPeriodButtonClicked();
    void playCommand();
    void pauseCommand();
    void removeSoundCommand();
    void removeMusicCommand();
    void removeEffectCommand();
    // The playback window was opened again (a new window object).
    void stageReopened();
    // A gallery item was dropped at `at` (pixels of the playback window, whose client
    // size is `client`); for an effect `target` is the position of the item under the
    // pointer in the current period, or -1.
    void galleryDropped(const editor::ui::GalleryDrag& item, QPoint at, QSize client, int target);

public slots:
    void FormShow();

    // The item an effect dropped at `at` (playback window pixels) lands on: its
    // position in the current period, or -1; `frame` receives its rectangle.
    int effectTargetAt(QPoint at, QRect* frame = nullptr) const;
    // The frame shown over the stage while an effect is dragged (null when none).
    QWidget* effectFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void playImgPress(QPoint at);
    void playImgRelease(QPoint at);
    void scanImgPress(QPoint at);
    void scanImgRelease(QPoint at);
    void panelImgRelease(QPoint at);
    void fxButtonsImgRelease(QPoint at);
    void scanTimerTimer();
    void flipTimerTimer();

private:
    void buildBar();
    void OpenStageWindow();
    void runReopen();
    void closeStageWindow();
    void prime();
    void scanStep(int direction);
    void showPanelContents(bool shown);
    void clearCounter();
    QPoint stagePixel(QPointF formPoint) const;
    QSize stageClientSize() const;
    void showEffectFrame(const QRect& frame);

    std::unique_ptr<model::EditorDocument> m_document;
    QMdiSubWindow* m_subWindow = nullptr;
    EdgeSizer* m_sizer = nullptr;
    QPointer<QWidget> m_stageWindow;
    QPointer<QWidget> m_effectFrame;
    model::StageTransform m_transform;
    QWidget* m_bar = nullptr;
    BarImage* m_barImg = nullptr;
    BarImage* m_playImg = nullptr;
    BarImage* m_panelImg = nullptr;
    BarImage* m_ledImg = nullptr;
    BarImage* m_scanImg = nullptr;
    BarImage* m_fxButtonsImg = nullptr;
    QToolButton* m_prevPeriod = nullptr;
    QToolButton* m_nextPeriod = nullptr;
    QLabel* m_periodLabel = nullptr;
    QTimer m_scanTimer;
    QTimer m_flipTimer;
    QSize m_defaultSize;
    QSize m_storedSize;
    bool m_fixedSize = false;
    bool m_resizeGuard = false;
    bool m_reopenQueued = false;
    std::int32_t m_reopenFrame = 0;
    bool m_panelOpen = false;
    bool m_panelOpening = false;
    int m_flipStep = 0;
    int m_scanDirection = 1;
    std::uint16_t m_currentFrame = 0;
    std::int32_t m_endFrame = 1;
    bool m_staleEndMessages = false;
    bool m_effectEnabled = false;
    bool m_hasMusic = false;
    bool m_hasSound = false;
};

} // namespace editor::stage
