#pragma once

// Edge-only sizing of the document window at a fixed aspect ratio, on the MDI
// sub-window's own frame events (in MDI-area coordinates):
//
//            top edge
//        +--------------+
//   left |              | right      corners: nothing happens
//   edge |              | edge
//        +--------------+
//            bottom edge
//
// A press on an edge starts sizing; each move computes a new outline keeping
// r = height / width of the outline, shown as a rubber band; the release applies it.
// The change is taken only while the dragged width stays strictly between 328 and
// 648 pixels (left and right edges) or the height strictly between 312 and 552 (top
// and bottom edges).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRubberBand>

class QMdiSubWindow;
class QRubberBand;

namespace editor::stage {

class EdgeSizer : public QObject {
    Q_OBJECT
public:
    enum class Edge { None, Left, Right, Top, Bottom, Corner };

    explicit EdgeSizer(QMdiSubWindow* subWindow);
    ~EdgeSizer() override;

    // Sizing is refused while disabled (a read-only document keeps its size).
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Which part of the frame a point (sub-window coordinates) is on.
    Edge edgeAt(QPoint point) const;
    // The outline after moving `edge` to `pointer` (both in the outline's
    // coordinates), or the old one when the limits refuse the change.
    static QRect dragOutline(const QRect& outline, Edge edge, QPoint pointer);

    bool sizing() const { return m_edge != Edge::None; }
    QRect outline() const { return m_outline; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* m_subWindow;
    QPointer<QRubberBand> m_band;
    Edge m_edge = Edge::None;
    QRect m_outline;
    bool m_enabled = true;
};

} // namespace editor::stage
