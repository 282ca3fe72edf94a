// Window layout: Arrange All, docking the drawing-tools panel at the edges and
// floating it, and edge-only sizing of the document window at 4 : 3.

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "edge_sizer.h"
#include "shell_test_support.h"

using namespace shell_test;
using editor::ui::DropPos;
using editor::ui::TFloatPnl;

namespace {

// Maps the widget's top-left to screen coordinates and keeps its size, so widgets with different
// parents (panel, MDI area, speed bar) can be compared in one space.
QRect globalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // The local position is derived from the global one, so callers pass only screen points;
    // sendEvent delivers the event synchronously, so the handler has run before this returns.
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags the panel by a free spot of its own (below its buttons) to `global`.
void dragPanel(TFloatPnl* panel, QPoint global) {
    // Bottom-right inside the panel, 3 pixels in from each side: for the docked 32 x 246 panel
    // that is (29, 243), below the last button.
    const QPoint grip = panel->mapToGlobal(QPoint(panel->width() - 3, panel->height() - 3));
    // A press, a single move and a release at the same point as the move; the drop is decided from
    // where the release lands.
    sendMouse(panel, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    // Runs events posted during the drop before the caller checks the panel's new parent and size.
    QCoreApplication::processEvents();
}

class Layout : public EditorTest {
protected:
    // The panel under test is the main window's drawing-tools panel; mainGlobal turns main-window
    // coordinates into screen points for targetAt and dragPanel.
    TFloatPnl* panel() const { return main->drawToolbar(); }
    QPoint mainGlobal(int x, int y) const { return main->mapToGlobal(QPoint(x, y)); }
};

TEST_F(Layout, ToolPanelStartsDockedRightAtItsComputedSize) {
    EXPECT_EQ(panel()->dropPos(), DropPos::dpRight);
    // ASSERT rather than EXPECT, so the next line never calls objectName on a null parent.
    ASSERT_NE(panel()->parentWidget(), nullptr);
    EXPECT_EQ(panel()->parentWidget()->objectName(), "FloatDockRight");
    // Nine buttons and six separators: 4 + 9 x 22 + 6 x 5 + 9 + 5.
    EXPECT_EQ(panel()->size(), QSize(32, 246));
    // Horizontally: 4 + 9 x 23 + 6 x 5 + 9 + 5.
    EXPECT_EQ(panel()->horizontalWidth(), 255);
}

TEST_F(Layout, DropTargetsNearTheEdges) {
    const int w = main->width(), h = main->height();
    struct Case {
        QPoint at;
        DropPos target;
    };
    // Points are main-window coordinates. (w - 30, h - 30) counts as bottom, not right, and (10,
    // 60) as top, not left. (w / 2, 100) already floats, so the top band ends above y = 100. A
    // point 48 pixels left of the window still docks left, but 60 pixels left floats.
    const Case cases[] = {
        {{w / 2, h / 2}, DropPos::dpFloat},   {{10, h / 2}, DropPos::dpLeft},
        {{w - 10, h / 2}, DropPos::dpRight},  {{w / 2, 60}, DropPos::dpTop},
        {{w / 2, h - 10}, DropPos::dpBottom}, {{w - 30, h - 30}, DropPos::dpBottom},
        {{10, 60}, DropPos::dpTop},           {{w / 2, 100}, DropPos::dpFloat},
        {{-49 + 1, h / 2}, DropPos::dpLeft},  {{-60, h / 2}, DropPos::dpFloat},
    };
    for (const Case& c : cases) {
        // Labels any failure with the point being checked.
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(panel()->targetAt(mainGlobal(c.at.x(), c.at.y())), c.target);
    }
}

// The drags run in sequence: right to left, then float, then top, then bottom. Each check depends
// on where the previous drag left the panel.
TEST_F(Layout, DraggingDocksAtEachEdgeFloatsAndFreesEmptyAreas) {
    dragPanel(panel(), mainGlobal(10, main->height() / 2));
    EXPECT_EQ(panel()->dropPos(), DropPos::dpLeft);
    EXPECT_EQ(panel()->parentWidget()->objectName(), "FloatDockLeft");
    EXPECT_EQ(main->findChild<QWidget*>("FloatDockRight"), nullptr) << "the empty area is freed";
    EXPECT_EQ(panel()->size(), QSize(32, 246));
    // Docked left, the panel lies wholly left of the MDI area, not over it.
    EXPECT_LE(globalRect(panel()).right(), globalRect(main->mdiArea()).left());

    dragPanel(panel(), mainGlobal(main->width() / 2, main->height() / 2));
    EXPECT_EQ(panel()->dropPos(), DropPos::dpFloat);
    QWidget* floating = panel()->floatingWindow();
    EXPECT_EQ(panel()->parentWidget(), floating);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->size(), QSize(255, 52));
    // The floating window's top-left is exactly the drop point, and its width is the panel's
    // horizontal width of 255.
    EXPECT_EQ(floating->pos(), mainGlobal(main->width() / 2, main->height() / 2));
    EXPECT_EQ(main->findChild<QWidget*>("FloatDockLeft"), nullptr);

    dragPanel(panel(), mainGlobal(main->width() / 2, 60));
    EXPECT_EQ(panel()->dropPos(), DropPos::dpTop);
    EXPECT_EQ(panel()->parentWidget()->objectName(), "FloatDockTop");
    EXPECT_EQ(panel()->size(), QSize(255, 32));
    // The floating window from the earlier step is hidden, not destroyed, once the panel docks
    // again.
    EXPECT_FALSE(floating->isVisible());
    EXPECT_LE(globalRect(panel()).bottom(), globalRect(main->mdiArea()).top());
    EXPECT_GE(globalRect(panel()).top(), globalRect(main->speedBar()).bottom())
        << "below the speed bar";

    dragPanel(panel(), mainGlobal(main->width() - 30, main->height() - 30));
    EXPECT_EQ(panel()->dropPos(), DropPos::dpBottom);
    EXPECT_EQ(panel()->parentWidget()->objectName(), "FloatDockBottom");
    // The buttons still choose tools after every rebuild.
    widget<QToolButton>("rectButton06")->click();
    EXPECT_EQ(main->tool(), editor::shell::ToolKind::Rectangle);
}

TEST_F(Layout, AFontBoxItemOnASidePanelIsAPlainButton) {
    // A standalone host, so the panel is tested without the main window; the host is passed as
    // both arguments.
    editor::ui::FloatDockHost host;
    host.resize(400, 300);
    TFloatPnl side(&host, &host);
    side.Items = {"0;Font;1;fontBox;C_FONT;;0;0;0", "", "1;Size;1;sizeBox;C_SIZE;;0;0;0"};
    side.setDropPos(DropPos::dpLeft);
    side.build();
    side.dock();
    EXPECT_NE(side.findChild<QToolButton*>("fontBox"), nullptr);
    // Docked at a side, fontBox is a tool button; no combo box of that name exists.
    EXPECT_EQ(side.findChild<QComboBox*>("fontBox"), nullptr);
    // v = 4 + 22 + 5 + 22, n = 2: 53 + 2 + 5.
    EXPECT_EQ(side.size(), QSize(32, 60));
    // h = 4 + 124 + 5 + 47 = 180, n = 2: 180 + 2 + 5.
    EXPECT_EQ(side.horizontalWidth(), 187);
    // setDropPos alone changes nothing visible. build recreates the items for the new orientation
    // and dock places them, after which fontBox is a combo box.
    side.setDropPos(DropPos::dpTop);
    side.build();
    side.dock();
    auto* fonts = side.findChild<QComboBox*>("fontBox");
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->geometry(), QRect(4, 4, 124, 22));
    // The size box starts at 133 = 4 + 124 + 5: the font box's left edge and width, plus a 5-pixel
    // gap.
    EXPECT_EQ(side.findChild<QComboBox*>("sizeBox")->geometry(), QRect(133, 4, 47, 22));
}

// Arrange All on a 1024 x 768 main window: W = 1024 - 32 (the panel at a side) = 992;
// the stage height is 480, so the gallery is 992 - 4 x 160 = 352 wide and the document
// window 640 wide and 3 x 160 + 45 = 525 high.
TEST_F(Layout, ArrangeAllLeavesRoomForThePanelAtEachSide) {
    for (const DropPos side : {DropPos::dpRight, DropPos::dpLeft}) {
        SCOPED_TRACE(int(side));
        // The panel starts docked right, so only the left pass needs a drag.
        if (panel()->dropPos() != side) {
            dragPanel(panel(), side == DropPos::dpLeft
                                   ? mainGlobal(10, main->height() / 2)
                                   : mainGlobal(main->width() - 10, main->height() / 2));
        }
        ASSERT_EQ(panel()->dropPos(), side);
        main->WindowArrangeItemClick();
        // Geometries are read only once the form no longer reports a reopen pending.
        waitFor([&] { return !form()->reopenPending(); });
        const QRect gallery = main->gallerySubWindow()->geometry();
        const QRect doc = main->documentSubWindow()->geometry();
        EXPECT_EQ(gallery.topLeft(), QPoint(0, 0));
        EXPECT_EQ(gallery.width(), 352);
        EXPECT_EQ(doc.topLeft(), QPoint(352, 0));
        EXPECT_EQ(doc.height(), 525);
        // Neither window reaches under the panel or past the MDI area.
        EXPECT_FALSE(globalRect(main->documentSubWindow()).intersects(globalRect(panel())));
        EXPECT_FALSE(globalRect(main->gallerySubWindow()).intersects(globalRect(panel())));
        // Window geometries are in viewport coordinates, so the last usable pixel is width - 1.
        EXPECT_LE(doc.right(), main->mdiArea()->viewport()->width() - 1);
        EXPECT_LE(gallery.bottom(), main->mdiArea()->viewport()->height() - 1);
    }
}

TEST_F(Layout, ArrangeAllWithThePanelAtTheTopTakesItsHeight) {
    dragPanel(panel(), mainGlobal(main->width() / 2, 60));
    ASSERT_EQ(panel()->dropPos(), DropPos::dpTop);
    main->WindowArrangeItemClick();
    const QRect gallery = main->gallerySubWindow()->geometry();
    const int client = main->height() - main->menuBar()->height();
    // With the panel on top, its 32-pixel height comes off the client height along with the speed
    // bar, the status bar and 5 more pixels.
    const int expected = client - 32 - main->speedBar()->height() - main->statusBar()->height() - 5;
    EXPECT_EQ(gallery.height(), expected);
    EXPECT_LE(gallery.bottom(), main->mdiArea()->viewport()->height() - 1);
    // The full width (1024) is the document's: 1024 - 4 x 160 = 384 for the gallery.
    EXPECT_EQ(gallery.width(), 384);
}

// dragOutline is tested as a pure function, without any window.
TEST(EdgeSizing, OutlineKeepsItsRatioWithinTheLimits) {
    using editor::stage::EdgeSizer;
    const QRect outline(0, 0, 400, 300);
    struct Case {
        EdgeSizer::Edge edge;
        QPoint pointer;
        QRect expected;
    };
    // Heights round to nearest: 647 x 3/4 = 485.25 gives 485, and 329 gives 246.75, so 247. A
    // Right pointer at 648 or 328 returns the outline unchanged, as does Bottom at 552. A Left or
    // Top drag moves the origin to the pointer: Top at -40 gives height 340 and width 453 (from
    // 453.3). A Corner drag never resizes.
    const Case cases[] = {
        {EdgeSizer::Edge::Right, {500, 10}, {0, 0, 500, 375}},
        {EdgeSizer::Edge::Right, {647, 10}, {0, 0, 647, 485}},
        {EdgeSizer::Edge::Right, {648, 10}, outline}, // not below 648
        {EdgeSizer::Edge::Right, {328, 10}, outline}, // not above 328
        {EdgeSizer::Edge::Right, {329, 10}, {0, 0, 329, 247}},
        {EdgeSizer::Edge::Left, {-100, 10}, {-100, 0, 500, 375}},
        {EdgeSizer::Edge::Bottom, {10, 450}, {0, 0, 600, 450}},
        {EdgeSizer::Edge::Bottom, {10, 552}, outline},
        {EdgeSizer::Edge::Top, {10, -40}, {0, -40, 453, 340}},
        {EdgeSizer::Edge::Corner, {700, 700}, outline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.edge) << " " << c.pointer.x() << "," << c.pointer.y());
        EXPECT_EQ(EdgeSizer::dragOutline(outline, c.edge, c.pointer), c.expected);
    }
}

TEST_F(Layout, RightEdgeDragTo500KeepsTheStageAt4To3) {
    QMdiSubWindow* sub = main->documentSubWindow();
    sub->move(0, 0);
    // The press lands on the last pixel column of the document window, halfway down, to grab the
    // right edge.
    const QPoint edge(sub->width() - 1, sub->height() / 2);
    const QPoint start = sub->mapToGlobal(edge);
    const QPoint end = sub->mapToGlobal(QPoint(499, sub->height() / 2));
    sendMouse(sub, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    auto* band = main->findChild<QWidget*>("StageSizingFrame");
    ASSERT_NE(band, nullptr);
    // A sizing band appears on press and is hidden again on release.
    EXPECT_TRUE(band->isVisible());
    sendMouse(sub, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    sendMouse(sub, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(band->isVisible());
    ASSERT_TRUE(waitFor([&] { return !form()->reopenPending(); }));
    const int width = form()->width();
    // The stage is the form's height less 45 pixels, the same 45 added to 3 x 160 in Arrange All.
    const int stageHeight = form()->height() - 45;
    EXPECT_LT(width, 500);
    EXPECT_NEAR(double(width) / double(stageHeight), 4.0 / 3.0, 0.01);
    EXPECT_NEAR(form()->StageScaleX(), form()->StageScaleY(), 0.01);
    // The horizontal scale is 640 divided by the form width; a width of 480, for example, gives
    // 1.333.
    EXPECT_DOUBLE_EQ(form()->StageScaleX(), 640.0 / width);
    ASSERT_NE(form()->playbackWindow(), nullptr);
    EXPECT_EQ(form()->playbackWindow()->size(), QSize(width, stageHeight));
}

TEST_F(Layout, CornersDoNotSize) {
    QMdiSubWindow* sub = main->documentSubWindow();
    const QRect before = sub->geometry();
    const QPoint corner = sub->mapToGlobal(QPoint(sub->width() - 1, sub->height() - 1));
    sendMouse(sub, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    // A drag of 80 pixels in from the bottom-right corner must leave the geometry untouched,
    // matching the Corner case of dragOutline.
    sendMouse(sub, QEvent::MouseMove, corner + QPoint(-80, -80), Qt::NoButton, Qt::LeftButton);
    sendMouse(sub, QEvent::MouseButtonRelease, corner + QPoint(-80, -80), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ(sub->geometry(), before);
}

} // namespace

// Expands to main: it selects the offscreen Qt platform unless QT_QPA_PLATFORM is already set,
// silences SDL audio, then runs every test.
ZINGA_SHELL_TEST_MAIN
