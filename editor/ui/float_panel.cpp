/*
 * Builds and moves tool panels that dock on an edge of an owner window or float in their own small
 * window. A FloatDockHost keeps up to four TFloatDock areas around a central widget. It makes an
 * area when a panel first docks on that edge and frees it in tidyAreas once no panel is left. A
 * TFloatPnl turns its Items texts into buttons and boxes in build(), then dock() puts it in an
 * area or in its FloatingWindow. A left-button drag on the panel shows a rubber-band outline, and
 * on release the panel rebuilds and docks where targetAt points.
 */
#include "float_panel.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <cstdlib>

namespace editor::ui {

namespace {

constexpr int kThickness = 32;   // a docked panel's fixed width (sides) or height
constexpr int kTitleHeight = 20; // the floating window's title strip
constexpr int kEdgeReach = 50;   // how near an edge a drag must come to dock there
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparator = 5;
constexpr int kFontBoxWidth = 124;
constexpr int kSizeBoxWidth = 47;

// Object names of the dock areas, indexed by the DropPos value, so the order must follow dpLeft,
// dpTop, dpRight, dpBottom.
const char* const kAreaNames[4] = {"FloatDockLeft", "FloatDockTop", "FloatDockRight",
                                   "FloatDockBottom"};

// A function-local static made on first use; the constructor appends and the destructor removes,
// so it holds only live panels.
QList<TFloatPnl*>& panelList() {
    static QList<TFloatPnl*> list;
    return list;
}

bool isSide(DropPos pos) {
    return pos == DropPos::dpLeft || pos == DropPos::dpRight;
}

// One item text split into its nine fields, with the value each field takes when it is missing.
struct ItemFields {
    int image = 0;
    QString hint;
    bool enabled = true;
    QString name;
    QString kind;
    QString caption;
    int group = 0;
    bool down = false;
    bool allowAllUp = false;
};

// Fields past the end of the split read as empty strings, so a short text such as "5;Cut" gives
// image 5, hint "Cut", enabled (an empty enabled field counts as 1), group 0 and down off. Numbers
// go through toInt, so text that is not a number counts as 0.
ItemFields parseItem(const QString& text) {
    const QStringList f = text.split(';');
    const auto field = [&](int i) { return i < f.size() ? f[i] : QString(); };
    ItemFields item;
    item.image = field(0).toInt();
    item.hint = field(1);
    item.enabled = field(2).isEmpty() || field(2).toInt() != 0;
    item.name = field(3);
    item.kind = field(4);
    item.caption = field(5);
    item.group = field(6).toInt();
    item.down = field(7).toInt() != 0;
    item.allowAllUp = field(8).toInt() != 0;
    return item;
}

// Writes all nine fields back in order, so "5;Cut" comes back as "5;Cut;1;;;;0;0;0", which
// parseItem reads to the same values.
QString normalised(const ItemFields& i) {
    return QStringList{QString::number(i.image),
                       i.hint,
                       i.enabled ? "1" : "0",
                       i.name,
                       i.kind,
                       i.caption,
                       QString::number(i.group),
                       i.down ? "1" : "0",
                       i.allowAllUp ? "1" : "0"}
        .join(';');
}

} // namespace

// ---- Dock areas ----------------------------------------------------------------------

TFloatDock::TFloatDock(DropPos edge, QWidget* parent) : QFrame(parent), m_edge(edge) {
    // The name comes from kAreaNames by edge value; dpFloat never gets here because dockArea
    // returns before making an area for it.
    setObjectName(kAreaNames[int(edge)]);
    // Side areas stack panels top-down in a fixed-width column; top and bottom areas line them up
    // left to right in a fixed-height row.
    if (isSide(edge)) {
        m_layout = new QVBoxLayout(this);
        setFixedWidth(kThickness);
        m_layout->setAlignment(Qt::AlignTop);
    } else {
        m_layout = new QHBoxLayout(this);
        setFixedHeight(kThickness);
        m_layout->setAlignment(Qt::AlignLeft);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void TFloatDock::addPanel(QWidget* panel) {
    // The layout makes the panel a child of this area, which is how tidyAreas later finds it among
    // the area's children.
    m_layout->addWidget(panel, 0, isSide(m_edge) ? Qt::AlignTop : Qt::AlignLeft);
}

int TFloatDock::panelCount() const {
    return m_layout->count();
}

// The outer column holds the top area, the middle row and the bottom area; the middle row holds
// the left area, the centre and the right area, and its stretch of 1 gives it the spare height.
FloatDockHost::FloatDockHost(QWidget* parent) : QWidget(parent) {
    setObjectName("floatDockHost");
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_middle = new QHBoxLayout;
    m_middle->setContentsMargins(0, 0, 0, 0);
    m_middle->setSpacing(0);
    m_outer->addLayout(m_middle, 1);
}

void FloatDockHost::setCentre(QWidget* centre) {
    // Between a left and a right area that may come later.
    m_middle->insertWidget(m_areas[int(DropPos::dpLeft)] ? 1 : 0, centre, 1);
}

// Top and bottom go to the ends of the outer column, left and right to the ends of the middle row,
// so an area made later still lands outside the centre. Returns null for dpFloat, and for a
// missing area when create is false.
TFloatDock* FloatDockHost::dockArea(DropPos edge, bool create) {
    if (edge == DropPos::dpFloat) {
        return nullptr;
    }
    auto& area = m_areas[int(edge)];
    if (!area && create) {
        area = new TFloatDock(edge, this);
        switch (edge) {
        case DropPos::dpLeft: m_middle->insertWidget(0, area); break;
        case DropPos::dpRight: m_middle->addWidget(area); break;
        case DropPos::dpTop: m_outer->insertWidget(0, area); break;
        case DropPos::dpBottom: m_outer->addWidget(area); break;
        case DropPos::dpFloat: break;
        }
    }
    return area;
}

void FloatDockHost::tidyAreas() {
    for (auto& area : m_areas) {
        if (!area) {
            continue;
        }
        QWidget* last = nullptr;
        // Only TFloatPnl children count, so the layout's own objects are skipped; the area's
        // visibility follows the last panel in children() order.
        for (QObject* child : area->children()) {
            if (auto* panel = qobject_cast<TFloatPnl*>(child)) {
                last = panel;
            }
        }
        if (!last) {
            // Freeing the area also takes it out of the host's layout, and the slot is cleared so
            // the next dock makes a fresh one.
            delete area.data();
            area = nullptr;
        } else {
            area->setVisible(static_cast<TFloatPnl*>(last)->visibleDock());
        }
    }
}

// ---- The panel -----------------------------------------------------------------------

// The floating window: when its owner frees it first, it tells the panel inside, which
// then does not free it again.
class FloatingWindow : public QWidget {
public:
    // Parented to the owner, so deleting the owner deletes this window too; as a frameless
    // stay-on-top tool window it floats over the owner.
    FloatingWindow(QWidget* owner, TFloatPnl* panel)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_panel(panel) {}
    ~FloatingWindow() override {
        if (m_panel) {
            m_panel->m_floating = nullptr;
        }
    }
    // Called from the panel's destructor so this window no longer writes into a panel that is
    // going away.
    void forget() { m_panel = nullptr; }

private:
    TFloatPnl* m_panel;
};

// The panel starts without a parent until dock() puts it in an area or the floating window. The
// outline is a child of the owner so it can be drawn anywhere over it.
TFloatPnl::TFloatPnl(QWidget* owner, FloatDockHost* host)
    : QFrame(nullptr), m_owner(owner), m_host(host) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setCursor(Qt::SizeAllCursor);
    m_floating = new FloatingWindow(owner, this);
    m_floating->setObjectName("floatingWindow");
    m_floating->setWindowTitle("Floating Toolbar");
    m_outline = new QRubberBand(QRubberBand::Rectangle, owner);
    m_outline->setObjectName("floatPanelOutline");
    panelList().append(this);
}

TFloatPnl::~TFloatPnl() {
    panelList().removeAll(this);
    // The outline belongs to the owner; the QPointer is null if the owner already freed it, and
    // deleting null does nothing.
    delete m_outline.data();
    // The floating window may hold this panel; take it out before freeing the window.
    if (m_floating) {
        static_cast<FloatingWindow*>(m_floating)->forget();
        // Unparenting first stops the window from deleting this panel a second time, as its child,
        // while this destructor runs.
        if (parentWidget() == m_floating) {
            setParent(nullptr);
        }
        delete m_floating;
    }
}

const QList<TFloatPnl*>& TFloatPnl::panels() {
    return panelList();
}

// Goes through dock() so the panel is shown or hidden in place, and tidyAreas then updates its
// area's visibility.
void TFloatPnl::setVisibleDock(bool visible) {
    m_visibleDock = visible;
    setVisible(visible);
    dock();
}

void TFloatPnl::build() {
    // Old controls and groups are deleted before new ones are made, so repeated builds do not pile
    // up widgets.
    qDeleteAll(m_controls);
    m_controls.clear();
    qDeleteAll(m_groups);
    m_groups.clear();

    // Boxes replace any component of the owner with their names.
    for (QString& text : Items) {
        if (text.isEmpty()) {
            continue;
        }
        const ItemFields item = parseItem(text);
        if ((item.kind == "C_FONT" || item.kind == "C_SIZE") && !item.name.isEmpty()) {
            if (QWidget* old = m_owner->findChild<QWidget*>(item.name); old && !isAncestorOf(old)) {
                delete old;
            }
        }
        // After a build, every non-empty item holds all nine fields in normalised form.
        text = normalised(item);
    }

    const bool side = isSide(m_dropPos);
    const bool floating = m_dropPos == DropPos::dpFloat;
    // p is the running position along the panel; v and h total the height a side dock and the
    // width a row would need, so one build gives both outline sizes; n counts the non-separator
    // items. Example: three buttons and one separator give v = 4 + 3*22 + 5 = 75 and h = 4 + 3*23
    // + 5 = 78, so m_verticalHeight = 75 + 3 + 5 = 83 and m_horizontalWidth = 78 + 3 + 5 = 86.
    int p = 4, v = 4, h = 4, n = 0;
    // Buttons with the same positive group index share one QButtonGroup, made on that group's
    // first button in this build.
    QMap<int, QButtonGroup*> groups;
    for (const QString& text : Items) {
        if (text.isEmpty()) {
            p += kSeparator;
            v += kSeparator;
            h += kSeparator;
            continue;
        }
        ++n;
        const ItemFields item = parseItem(text);
        const bool box = item.kind == "C_FONT" || item.kind == "C_SIZE";
        // A floating panel starts its controls below the title strip painted in paintEvent.
        const int top = floating ? kTitleHeight + 5 : 4;
        // Boxes are made only in rows; in a side dock their item falls through and becomes a tool
        // button.
        if (box && !side) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(item.name);
            combo->setToolTip(item.hint);
            combo->setEnabled(item.enabled);
            const int w = item.kind == "C_FONT" ? kFontBoxWidth : kSizeBoxWidth;
            if (item.kind == "C_FONT") {
                QStringList families = QFontDatabase::families();
                families.removeDuplicates();
                families.sort(Qt::CaseInsensitive);
                combo->addItems(families);
            } else {
                for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
                    combo->addItem(QString::number(size));
                }
            }
            combo->setGeometry(p, top, w, kButtonHeight);
            // Picking an entry reports a click; any change of the shown text, including one made
            // by code, reports a change.
            connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                    [this, combo] { emit OnButtonClick(combo, this); });
            connect(combo, &QComboBox::currentTextChanged, this,
                    [this, combo] { emit OnChange(combo, this); });
            m_controls.append(combo);
            p += w;
            v += kButtonHeight;
            h += w;
            continue;
        }
        auto* button = new QToolButton(this);
        button->setObjectName(item.name);
        button->setToolTip(item.hint);
        button->setEnabled(item.enabled);
        button->setAutoRaise(true);
        button->setCursor(Qt::ArrowCursor);
        // An image index outside SmallImageList leaves the button with text: its caption, or else
        // the hint's first letter.
        if (item.image >= 0 && item.image < SmallImageList.size()) {
            button->setIcon(SmallImageList[item.image]);
            button->setIconSize(QSize(20, 20));
        } else {
            button->setText(item.caption.isEmpty() ? item.hint.left(1) : item.caption);
        }
        if (item.group > 0) {
            button->setCheckable(true);
            button->setChecked(item.down);
            QButtonGroup*& group = groups[item.group];
            if (!group) {
                group = new QButtonGroup(this);
                // The first button of a group decides its mode; with allow-all-up set the group is
                // not exclusive, so all its buttons can be up at once.
                group->setExclusive(!item.allowAllUp);
                m_groups.append(group);
            }
            group->addButton(button);
        }
        // Every item is rescanned by name because, in a group, other buttons than the clicked one
        // may have changed state.
        connect(button, &QToolButton::clicked, this, [this, button] {
            // Keep the items' down fields in step so a rebuild keeps the pressed one.
            for (QString& entry : Items) {
                if (entry.isEmpty()) {
                    continue;
                }
                ItemFields fields = parseItem(entry);
                if (auto* b = findChild<QToolButton*>(fields.name); b && b->isCheckable()) {
                    fields.down = b->isChecked();
                    entry = normalised(fields);
                }
            }
            emit OnButtonClick(button, this);
        });
        // Side docks stack buttons down a column at x 4; other layouts line them up along a row at
        // height top.
        if (side) {
            button->setGeometry(4, p, kButtonWidth, kButtonHeight);
            p += kButtonHeight;
        } else {
            button->setGeometry(p, top, kButtonWidth, kButtonHeight);
            p += kButtonWidth;
        }
        button->show();
        m_controls.append(button);
        // In a row, box is false here because boxes continued earlier; in a side dock a box item
        // adds its box width to h although it shows as a button.
        h += box ? (item.kind == "C_FONT" ? kFontBoxWidth : kSizeBoxWidth) : kButtonWidth;
        v += kButtonHeight;
    }
    // Adds one pixel per control and 5 more to the running totals.
    m_verticalHeight = v + n + 5;
    m_horizontalWidth = h + n + 5;
    for (QWidget* control : m_controls) {
        control->show();
    }
}

// Example: with m_horizontalWidth 86 the outline is 86 x 32 on top or bottom and 86 x 52 when
// floating; a side dock gives 32 x m_verticalHeight.
QSize TFloatPnl::outlineSize(DropPos pos) const {
    if (isSide(pos)) {
        return {kThickness, m_verticalHeight};
    }
    if (pos == DropPos::dpFloat) {
        return {m_horizontalWidth, kThickness + kTitleHeight};
    }
    return {m_horizontalWidth, kThickness};
}

// Either branch sizes the panel from outlineSize, which relies on the totals the last build()
// worked out, so build() must run first.
void TFloatPnl::dock(std::optional<QPoint> releasePos) {
    if (isSide(m_dropPos) || m_dropPos == DropPos::dpTop || m_dropPos == DropPos::dpBottom) {
        TFloatDock* area = m_host ? m_host->dockArea(m_dropPos, true) : nullptr;
        if (area) {
            area->addPanel(this);
        }
        setFixedSize(outlineSize(m_dropPos));
        m_floating->hide();
    } else {
        // A drag release passes the pointer position, which becomes the window's top-left corner;
        // other callers fall back to FloatPosX and FloatPosY.
        const QPoint at = releasePos.value_or(QPoint(FloatPosX, FloatPosY));
        // setParent leaves the panel hidden; the setVisible after this branch shows it again.
        setParent(m_floating);
        setFixedSize(outlineSize(DropPos::dpFloat));
        move(0, 0);
        m_floating->setFixedSize(size());
        m_floating->move(at);
        m_floating->setVisible(m_visibleDock);
    }
    setVisible(m_visibleDock);
    if (m_host) {
        m_host->tidyAreas();
    }
}

// Starts from dpFloat and checks left, right, top, bottom in turn. Example: owner spanning x 100
// to 500, pointer at x 130 and near the bottom edge: left matches first, then bottom replaces it.
// The top test measures from 50 pixels below the owner's top, so y from top + 1 to top + 99
// matches.
DropPos TFloatPnl::targetAt(QPoint global) const {
    const QRect owner(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
    const int left = owner.left();
    const int right = owner.left() + owner.width();
    const int top = owner.top();
    const int bottom = owner.top() + owner.height();
    DropPos target = DropPos::dpFloat;
    // Tested in this order; a later match wins.
    if (std::abs(global.x() - left) < kEdgeReach) {
        target = DropPos::dpLeft;
    }
    if (std::abs(global.x() - right) < kEdgeReach) {
        target = DropPos::dpRight;
    }
    if (std::abs(global.y() - (top + kEdgeReach)) < kEdgeReach) {
        target = DropPos::dpTop;
    }
    if (std::abs(global.y() - bottom) < kEdgeReach) {
        target = DropPos::dpBottom;
    }
    return target;
}

// The rubber band lives in the owner, so the global corner is turned into owner coordinates first.
void TFloatPnl::showOutline(QPoint globalTopLeft, QSize size) {
    m_outline->setGeometry(QRect(m_owner->mapFromGlobal(globalTopLeft), size));
    m_outline->show();
    m_outline->raise();
}

void TFloatPnl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The outline starts over the panel's current place and size.
    m_dragging = true;
    m_target = m_dropPos;
    showOutline(mapToGlobal(QPoint(0, 0)), outlineSize(m_dropPos));
}

void TFloatPnl::mouseMoveEvent(QMouseEvent* event) {
    // Moves with any other button held, or with none, are ignored.
    if (!m_dragging || event->buttons() != Qt::LeftButton) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    m_target = targetAt(global);
    showOutline(global, outlineSize(m_target));
}

void TFloatPnl::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    m_outline->hide();
    const QPoint global = event->globalPosition().toPoint();
    m_target = targetAt(global);
    // The target becomes the panel's position; build() runs before dock() because placement and
    // the cached sizes depend on it.
    m_dropPos = m_target;
    build();
    dock(global);
}

void TFloatPnl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Only the floating panel has a title strip; its window is kTitleHeight taller than a docked
    // panel.
    if (m_dropPos != DropPos::dpFloat) {
        return;
    }
    QPainter painter(this);
    // The strip runs from (4, 4) to (width - 5, 19), inside the raised frame.
    const QRect strip(QPoint(4, 4), QPoint(width() - 5, kTitleHeight - 1));
    painter.fillRect(strip, palette().color(QPalette::Active, QPalette::Highlight));
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(strip.adjusted(1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Caption);
}

} // namespace editor::ui
