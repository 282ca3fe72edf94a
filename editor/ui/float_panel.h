#pragma once

// The floating tool panel: a strip of tool buttons (and font and size boxes) built
// from item texts, which docks at any edge of its owner window or floats in a small
// stay-on-top window. The panel itself is the drag handle.
//
// Item text, up to nine fields separated by ";":
//   image index; hint; enabled (1/0); component name; kind ("" button, "C_FONT",
//   "C_SIZE"); caption; group index; down (1/0); allow-all-up (1/0)
// An empty item is a separator. Example: "0;Selection;1;arrowButton01;;;1;1;0".
//
// Geometry (pixels): docked left or right the panel is 32 wide and its vertical
// height high; docked top or bottom 32 high and its horizontal width wide; floating,
// its window is the horizontal width wide and 32 + 20 high (a 20-pixel title strip).

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRubberBand>
#include <QStringList>

#include <optional>

class QBoxLayout;
class QButtonGroup;
class QRubberBand;

namespace editor::ui {

enum class DropPos { dpLeft = 0, dpTop = 1, dpRight = 2, dpBottom = 3, dpFloat = 4 };

// One edge's dock area ("FloatDockLeft" ...), made when a panel first docks there
// and freed when its last panel leaves.
class TFloatDock : public QFrame {
    Q_OBJECT
public:
    TFloatDock(DropPos edge, QWidget* parent);
    DropPos edge() const { return m_edge; }
    void addPanel(QWidget* panel);
    int panelCount() const;

private:
    DropPos m_edge;
    QBoxLayout* m_layout;
};

// Where an owner keeps its dock areas: a frame around its central widget with one
// slot per edge. The owner window makes one and gives it to its panels.
class FloatDockHost : public QWidget {
    Q_OBJECT
public:
    explicit FloatDockHost(QWidget* parent = nullptr);
    void setCentre(QWidget* centre);
    // The dock area of `edge`, made when missing and `create` is set.
    TFloatDock* dockArea(DropPos edge, bool create);
    // Frees every area without panels; shows the others only while their last panel
    // is visible.
    void tidyAreas();

private:
    QBoxLayout* m_outer;
    QBoxLayout* m_middle;
    QPointer<TFloatDock> m_areas[4];
};

class TFloatPnl : public QFrame {
    Q_OBJECT
public:
    // A panel that docks on `owner` (whose global rectangle decides the drop targets)
    // in the areas of `host`.
    TFloatPnl(QWidget* owner, FloatDockHost* host);
    ~TFloatPnl() override;

    QStringList Items;
    QList<QIcon> SmallImageList;
    DropPos dropPos() const { return m_dropPos; }
    void setDropPos(DropPos pos) { m_dropPos = pos; }
    int FloatPosX = 0;
    int FloatPosY = 0;
    QString Caption = QStringLiteral("Floating Toolbar");

    bool visibleDock() const { return m_visibleDock; }
    void setVisibleDock(bool visible);

    // Discards the buttons and boxes and makes new ones from Items.
    void build();
    // Moves the panel where dropPos() says; `releasePos` (global) places a floating
    // window, else FloatPosX/Y.
    void dock(std::optional<QPoint> releasePos = std::nullopt);

    int verticalHeight() const { return m_verticalHeight; }
    int horizontalWidth() const { return m_horizontalWidth; }
    // The floating window (exists while floating).
    QWidget* floatingWindow() const { return m_floating; }
    // The drop target for a pointer at `global` during a drag.
    DropPos targetAt(QPoint global) const;
    // The outline's size for `pos`.
    QSize outlineSize(DropPos pos) const;

    // Every panel alive (the program-wide list).
    static const QList<TFloatPnl*>& panels();

signals:
    void OnButtonClick(QWidget* sender, editor::ui::TFloatPnl* panel);
    void OnChange(QWidget* box, editor::ui::TFloatPnl* panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showOutline(QPoint globalTopLeft, QSize size);

    QWidget* m_owner;
    QPointer<FloatDockHost> m_host;
    DropPos m_dropPos = DropPos::dpTop;
    bool m_visibleDock = true;
    int m_verticalHeight = 0;
    int m_horizontalWidth = 0;
    QList<QWidget*> m_controls;
    QList<QButtonGroup*> m_groups;
    friend class FloatingWindow;
    QWidget* m_floating = nullptr;
    QPointer<QRubberBand> m_outline;
    bool m_dragging = false;
    DropPos m_target = DropPos::dpTop;
};

} // namespace editor::ui
