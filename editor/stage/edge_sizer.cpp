/*
 * Sizes an MDI sub-window only from its four edges, keeping the outline's height-to-width ratio,
 * by filtering the sub-window's own mouse events. A left press on an edge records the edge and the
 * sub-window geometry in MDI-area coordinates, shows a rubber band and grabs the mouse. Each move
 * maps the pointer into the same coordinates, passes it to dragOutline and moves the band to the
 * result; the release applies the last outline as the geometry. edgeAt classifies pointer
 * positions both for the press and for the cursor shown while not sizing. A non-None m_edge marks
 * a drag in progress.
 */
#include "edge_sizer.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRubberBand>
#include <QStyle>

#include <cmath>

namespace editor::stage {

namespace {

// std::lround rounds halves away from zero, so 431.5 becomes 432.
int roundHalfAway(double value) {
    return int(std::lround(value));
}

} // namespace

// Parented to the sub-window, the sizer is deleted with it. Mouse tracking makes move events
// arrive with no button held, which is when the cursor is chosen.
EdgeSizer::EdgeSizer(QMdiSubWindow* subWindow) : QObject(subWindow), m_subWindow(subWindow) {
    subWindow->installEventFilter(this);
    subWindow->setMouseTracking(true);
}

// The band is a child of the MDI area; through the QPointer it reads null if the area has already
// deleted it, and deleting null does nothing.
EdgeSizer::~EdgeSizer() {
    delete m_band;
}

EdgeSizer::Edge EdgeSizer::edgeAt(QPoint p) const {
    const QWidget* inside = m_subWindow->widget();
    if (!inside) {
        return Edge::None;
    }
    const QRect client = inside->geometry();
    const QRect outer = m_subWindow->rect();
    if (client.contains(p) || !outer.contains(p)) {
        return Edge::None;
    }
    // The caption strip above the client area moves the window; it is no edge.
    const int frame = std::max(2, m_subWindow->style()->pixelMetric(
                                      QStyle::PM_MdiSubWindowFrameWidth, nullptr, m_subWindow));
    const bool left = p.x() < frame;
    const bool right = p.x() >= outer.width() - frame;
    const bool top = p.y() < frame;
    const bool bottom = p.y() >= outer.height() - frame;
    // A corner: the frame's own corner squares, as big as the caption is high.
    const int corner = std::max(frame * 3, 12);
    // Example: with a frame width of 4 the corner reach is 12 px, so (1, 5) is on the left band
    // within 12 px of the top and counts as a corner, while (1, 40) on a tall window is the left
    // edge.
    const bool nearLeft = p.x() < corner, nearRight = p.x() >= outer.width() - corner;
    const bool nearTop = p.y() < corner, nearBottom = p.y() >= outer.height() - corner;
    if (((left || right) && (nearTop || nearBottom)) ||
        ((top || bottom) && (nearLeft || nearRight))) {
        return Edge::Corner;
    }
    // A point in a side band and in the top or bottom band is always caught as a corner above,
    // because the corner reach is at least the frame width.
    if (left) {
        return Edge::Left;
    }
    if (right) {
        return Edge::Right;
    }
    if (top) {
        return Edge::Top;
    }
    if (bottom) {
        return Edge::Bottom;
    }
    return Edge::None; // the caption
}

QRect EdgeSizer::dragOutline(const QRect& outline, Edge edge, QPoint pointer) {
    // Edges as the outline's left, top, right (exclusive) and bottom (exclusive).
    int left = outline.left(), top = outline.top();
    int right = outline.left() + outline.width(), bottom = outline.top() + outline.height();
    const double r = double(outline.height()) / double(std::max(1, outline.width()));
    switch (edge) {
    case Edge::Left:
        if (right - pointer.x() <= 328 || right - pointer.x() >= 648) {
            return outline;
        }
        left = pointer.x();
        bottom = top + roundHalfAway(r * (right - pointer.x()));
        break;
    case Edge::Right:
        // Example: outline 400 x 345 (r 0.8625) dragged to width 500, inside 328 ... 648, so the
        // right edge follows the pointer and the height becomes lround(431.25) = 431; a width of
        // 328 or less, or 648 or more, returns the old outline.
        if (pointer.x() - left <= 328 || pointer.x() - left >= 648) {
            return outline;
        }
        right = pointer.x();
        bottom = top + roundHalfAway(r * (pointer.x() - left));
        break;
    case Edge::Top:
        // Top and bottom drags size the height and derive the width by dividing by r, with the
        // left edge fixed.
        if (bottom - pointer.y() <= 312 || bottom - pointer.y() >= 552) {
            return outline;
        }
        top = pointer.y();
        right = left + roundHalfAway((bottom - pointer.y()) / r);
        break;
    case Edge::Bottom:
        if (pointer.y() - top <= 312 || pointer.y() - top >= 552) {
            return outline;
        }
        bottom = pointer.y();
        right = left + roundHalfAway((pointer.y() - top) / r);
        break;
    default: return outline;
    }
    return QRect(left, top, right - left, bottom - top);
}

bool EdgeSizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_subWindow) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Edge edge = edgeAt(mouse->position().toPoint());
        // Other buttons, and presses off the frame, go on to the sub-window, so the caption still
        // moves it.
        if (edge == Edge::None || mouse->button() != Qt::LeftButton) {
            return false;
        }
        // Swallowing the press keeps the sub-window's own frame sizing from starting.
        if (edge == Edge::Corner || !m_enabled) {
            return true; // corners (and a fixed window) do not size
        }
        m_edge = edge;
        // The outline is in the MDI area's coordinates, as is the band made as the area's child,
        // so both line up.
        m_outline = m_subWindow->geometry();
        QWidget* area = m_subWindow->parentWidget();
        if (!m_band) {
            m_band = new QRubberBand(QRubberBand::Rectangle, area);
            m_band->setObjectName("StageSizingFrame");
        }
        m_band->setGeometry(m_outline);
        m_band->show();
        m_band->raise();
        // The grab keeps moves and the release coming here once the pointer leaves the sub-window.
        m_subWindow->grabMouse();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_edge == Edge::None) {
            const Edge edge = edgeAt(mouse->position().toPoint());
            // Returning true for frame points keeps the sub-window from setting its own sizing
            // cursor.
            if (edge == Edge::Corner) {
                m_subWindow->setCursor(Qt::ArrowCursor);
                return true; // no corner sizing cursor
            }
            if (edge == Edge::Left || edge == Edge::Right) {
                m_subWindow->setCursor(m_enabled ? Qt::SizeHorCursor : Qt::ArrowCursor);
                return true;
            }
            if (edge == Edge::Top || edge == Edge::Bottom) {
                m_subWindow->setCursor(m_enabled ? Qt::SizeVerCursor : Qt::ArrowCursor);
                return true;
            }
            m_subWindow->unsetCursor();
            return false;
        }
        const QPoint inArea = m_subWindow->mapToParent(mouse->position().toPoint());
        m_outline = dragOutline(m_outline, m_edge, inArea);
        m_band->setGeometry(m_outline);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_edge == Edge::None) {
            return false;
        }
        // A release of any button ends the drag; the outline last accepted by dragOutline becomes
        // the geometry.
        m_subWindow->releaseMouse();
        m_band->hide();
        m_edge = Edge::None;
        m_subWindow->setGeometry(m_outline);
        return true;
    }
    default: return false;
    }
}

} // namespace editor::stage
