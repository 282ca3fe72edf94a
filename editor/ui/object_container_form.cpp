/*
 * Shows the document's object container as a tool window holding a tree of periods, their items
 * and each item's effects, rebuilt from the model by refresh. Every node carries its TreePlace
 * encoded as text under a private data role. Dragging a node sends that same text to the trash,
 * which decodes it, and the window then removes the object it names from the model. Gallery
 * effects dropped on an item node of the current period are passed on through effectDropped.
 * Clicks, buttons and removals change the model and then emit documentChanged, while enter and
 * leave events over the window and tree emit status-line hints.
 */
#include "object_container_form.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "editor_document.h"
#include "icons.h"
#include "platform/message_box.h"

namespace editor::ui {

namespace {

// Data role holding each node's encodePlace text, read back by placeOf, startDrag and
// effectTarget.
constexpr int kPlaceRole = Qt::UserRole + 1;

// Four space-separated decimal fields: kind, period, position, effect. For example, effect 0 of
// item 3 in period 1 encodes as "2 1 3 0".
QByteArray encodePlace(const TreePlace& place) {
    return QByteArray::number(int(place.kind)) + ' ' + QByteArray::number(place.period) + ' ' +
           QByteArray::number(place.position) + ' ' + QByteArray::number(place.effect);
}

// Fails unless there are exactly four fields and the kind is 0 to 2, the three Kind values.
// Period, position and effect are not range-checked, and a non-numeric field reads as 0.
std::optional<TreePlace> decodePlace(const QByteArray& bytes) {
    const QList<QByteArray> parts = bytes.split(' ');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    TreePlace place;
    const int kind = parts[0].toInt();
    if (kind < 0 || kind > 2) {
        return std::nullopt;
    }
    place.kind = TreePlace::Kind(kind);
    place.period = parts[1].toInt();
    place.position = parts[2].toInt();
    place.effect = parts[3].toInt();
    return place;
}

QVariant placeData(const TreePlace& place) {
    return QVariant(encodePlace(place));
}

// The panel hint shows while the pointer is over the window outside the tree; the tree hint shows
// while it is over the tree.
const char* const kPanelHint = "Right click to edit Stage Properties.";
const char* const kTreeHint =
    "Right click on an object to edit properties. / Drag and Drop to the trash can.";

} // namespace

// ---- The tree -----------------------------------------------------------------------------

ObjectTreeView::ObjectTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("objectTreeView");
    setHeaderHidden(true);
    setIndentation(19);
    setDragEnabled(true);
    // DragOnly only governs the tree's own drags; drops still reach the overridden handlers
    // because setAcceptDrops is turned on below.
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(20, 20));
    setAcceptDrops(true);
}

// Ignores the offered actions and always runs a move. The payload is the current node's encoded
// place under kMimeType, which the trash looks for.
void ObjectTreeView::startDrag(Qt::DropActions) {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(kMimeType, item->data(0, kPlaceRole).toByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(20, 20));
    drag->exec(Qt::MoveAction);
}

void ObjectTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first so normal click handling is done. A right release over a node
    // then makes that node current before the signal, so selectedPlace sees the node the menu is
    // for.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
            setCurrentItem(item);
            emit rightReleased(item, event->globalPosition().toPoint());
        }
    }
}

// The tree takes only gallery effects, dropped on an item node of the shown period (an
// effect node stands for its item); its own nodes go to the trash.
std::optional<TreePlace> ObjectTreeView::effectTarget(const QDropEvent* event) const {
    const auto item = galleryDragFrom(event->mimeData());
    // Only gallery drags of the Effect object kind qualify; any other gallery object is refused
    // here even though dragEnterEvent accepted it.
    if (!item || item->kind != static_cast<int>(model::ObjectKind::Effect)) {
        return std::nullopt;
    }
    const QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (!node) {
        return std::nullopt;
    }
    auto place = decodePlace(node->data(0, kPlaceRole).toByteArray());
    // Period nodes are refused, and so are nodes of any period other than the one set by
    // setEffectPeriod.
    if (!place || place->kind == TreePlace::Kind::Period || place->period != m_effectPeriod) {
        return std::nullopt;
    }
    // An effect node is turned into its item's place by keeping period and position and zeroing
    // the effect index.
    place->kind = TreePlace::Kind::Item;
    place->effect = 0;
    return place;
}

void ObjectTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering accepts any gallery drag so that move events keep arriving; the real target check
    // runs per move in dragMoveEvent.
    if (galleryDragFrom(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
void ObjectTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (effectTarget(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
void ObjectTreeView::dropEvent(QDropEvent* event) {
    // The target is checked again at drop time because the pointer may have moved since the last
    // move event.
    const auto place = effectTarget(event);
    if (!place) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // galleryDragFrom has a value here because effectTarget returned a place only when it did.
    emit effectDropped(*galleryDragFrom(event->mimeData()), *place);
}

// ---- The trash ----------------------------------------------------------------------------

TrashImage::TrashImage(QWidget* parent, const QWidget* acceptedSource)
    : QLabel(parent), m_source(acceptedSource) {
    setObjectName("trash");
    setAcceptDrops(true);
    setPixmap(commandIcon("user-trash", "trash").pixmap(40, 40));
    setAlignment(Qt::AlignCenter);
    setToolTip("Drag an object here to remove it");
}

void TrashImage::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts only drags started by the tree given to the constructor and carrying the tree's
    // format. Drags from other widgets or from outside the program are refused.
    if (event->source() == m_source && event->mimeData()->hasFormat(ObjectTreeView::kMimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TrashImage::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == m_source && event->mimeData()->hasFormat(ObjectTreeView::kMimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TrashImage::dropEvent(QDropEvent* event) {
    // Rechecks the source; text that does not decode to a place makes the drop be ignored rather
    // than removing anything.
    if (event->source() != m_source) {
        event->ignore();
        return;
    }
    const auto place = decodePlace(event->mimeData()->data(ObjectTreeView::kMimeType));
    if (!place) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit nodeDropped(*place);
}

// ---- The window ---------------------------------------------------------------------------

TobjectContainer::TobjectContainer(QWidget* parent) : QWidget(parent, Qt::Tool) {
    // Qt::Tool makes this a separate tool window.
    setObjectName("objectContainer");
    setWindowTitle("Object Container");
    setMouseTracking(true);
    m_tree = new ObjectTreeView(this);
    m_tree->installEventFilter(this);
    // The filter goes on both the tree and its viewport, because pointer enter and leave arrive at
    // the viewport as well as the tree frame.
    m_tree->viewport()->installEventFilter(this);
    // The trash is tied to m_tree, so only this window's tree can drop nodes on it.
    m_trash = new TrashImage(this, m_tree);
    m_newPeriod = new QToolButton(this);
    m_newPeriod->setObjectName("newPeriodImg");
    m_newPeriod->setIcon(commandIcon(nullptr, "newperiod"));
    m_newPeriod->setIconSize(QSize(24, 24));
    m_newPeriod->setAutoRaise(true);
    m_newPeriod->setToolTip("New period");
    m_clear = new QPushButton("Clear All", this);
    m_clear->setObjectName("clearButton");
    m_efxPos = new QPushButton("EfxPos", this);
    m_efxPos->setObjectName("EfxPosButton");
    connect(m_newPeriod, &QToolButton::clicked, this, &TobjectContainer::newPeriodImgClick);
    connect(m_clear, &QPushButton::clicked, this, &TobjectContainer::clearButtonClick);
    connect(m_efxPos, &QPushButton::clicked, this, &TobjectContainer::EfxPosButtonClick);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { itemClicked(item); });
    connect(m_tree, &ObjectTreeView::rightReleased, this,
            [this](QTreeWidgetItem* item, QPoint global) {
                const TreePlace place = placeOf(item);
                // firstPeriod is true only for the period node of period 0; item and effect nodes
                // of period 0 pass false.
                emit nodeMenuRequested(place.kind == TreePlace::Kind::Period && place.period == 0,
                                       global);
            });
    connect(m_trash, &TrashImage::nodeDropped, this,
            [this](const TreePlace& place) { removePlace(place); });
    // The resize runs resizeEvent, which places every child widget.
    resize(260, 420);
}

// Refreshes at once; with a null document the tree is simply left empty.
void TobjectContainer::setDocument(model::EditorDocument* document) {
    m_document = document;
    refresh();
}

// A null item or undecodable data gives a default TreePlace, which reads as the period node of
// period 0.
TreePlace TobjectContainer::placeOf(const QTreeWidgetItem* item) {
    if (!item) {
        return {};
    }
    return decodePlace(item->data(0, kPlaceRole).toByteArray()).value_or(TreePlace{});
}

std::optional<TreePlace> TobjectContainer::selectedPlace() const {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        return std::nullopt;
    }
    return placeOf(item);
}

void TobjectContainer::refresh() {
    // The selection is read before clear() destroys the items, so it can be matched against the
    // rebuilt nodes.
    const std::optional<TreePlace> selected = selectedPlace();
    m_tree->clear();
    if (!m_document) {
        return;
    }
    const QList<QIcon> images = objectImageList();
    // Indices outside the image list give an empty icon instead of failing.
    const auto image = [&](int index) {
        return index >= 0 && index < images.size() ? images[index] : QIcon();
    };
    const model::ObjectContainer& container = m_document->container();
    // Gallery effects can be dropped only on the current period's items.
    m_tree->setEffectPeriod(container.currentPeriod());
    QTreeWidgetItem* toSelect = nullptr;
    for (std::int32_t p = 0; p < container.periodCount(); ++p) {
        auto* periodItem = new QTreeWidgetItem(m_tree);
        periodItem->setText(0, QString::fromStdString(model::ObjectContainer::periodNodeText(p)));
        periodItem->setIcon(0, image(int(model::NodeImage::Period)));
        TreePlace periodPlace{TreePlace::Kind::Period, p, 0, 0};
        periodItem->setData(0, kPlaceRole, placeData(periodPlace));
        if (p == container.currentPeriod()) {
            QFont bold = periodItem->font(0);
            bold.setBold(true);
            periodItem->setFont(0, bold);
        }
        // Only period and item nodes are reselected; a selected effect node is not restored after
        // a rebuild.
        if (selected && selected->kind == TreePlace::Kind::Period && selected->period == p) {
            toSelect = periodItem;
        }
        const model::Period* period = container.period(p);
        // A null period simply gets no child nodes.
        for (std::size_t i = 0; period && i < period->nodes.size(); ++i) {
            const model::ItemNode& node = period->nodes[i];
            auto* item = new QTreeWidgetItem(periodItem);
            item->setText(0, QString::fromStdString(model::ObjectContainer::nodeText(node)));
            item->setIcon(0, image(int(model::ObjectContainer::nodeImage(node))));
            // The position is the item's index in the period's nodes, which removeObject and
            // effect drops use.
            TreePlace place{TreePlace::Kind::Item, p, std::int32_t(i), 0};
            item->setData(0, kPlaceRole, placeData(place));
            if (selected && selected->kind == TreePlace::Kind::Item && selected->period == p &&
                selected->position == std::int32_t(i)) {
                toSelect = item;
            }
            for (std::size_t e = 0; e < node.effects.size(); ++e) {
                auto* effect = new QTreeWidgetItem(item);
                effect->setText(0, QString::fromStdString(node.effects[e]));
                effect->setIcon(0, image(int(model::NodeImage::Effect)));
                effect->setData(
                    0, kPlaceRole,
                    placeData({TreePlace::Kind::Effect, p, std::int32_t(i), std::int32_t(e)}));
            }
        }
    }
    // Every level is expanded so effects are visible without clicking.
    m_tree->expandAll();
    if (toSelect) {
        m_tree->setCurrentItem(toSelect);
    }
}

void TobjectContainer::itemClicked(QTreeWidgetItem* item) {
    const TreePlace place = placeOf(item);
    // Only period nodes act on a click; item and effect clicks do nothing here.
    if (place.kind != TreePlace::Kind::Period || !m_document) {
        return;
    }
    m_document->container().showPeriod(place.period);
    emit documentChanged();
}

void TobjectContainer::removePlace(const TreePlace& place) {
    if (!m_document) {
        return;
    }
    model::ObjectContainer& container = m_document->container();
    // removeObject takes the position before the period, and removeEffect takes position, effect
    // index, then period.
    switch (place.kind) {
    case TreePlace::Kind::Period: container.removePeriod(place.period); break;
    case TreePlace::Kind::Item: container.removeObject(place.position, place.period); break;
    case TreePlace::Kind::Effect:
        container.removeEffect(place.position, place.effect, place.period);
        break;
    }
    // documentChanged is emitted for every kind of place once the document is set.
    emit documentChanged();
}

void TobjectContainer::newPeriodImgClick() {
    if (!m_document) {
        return;
    }
    m_document->container().newPeriodImgClick();
    emit documentChanged();
}

void TobjectContainer::clearButtonClick() {
    if (!m_document) {
        return;
    }
    m_document->clearAll();
    emit documentChanged();
}

void TobjectContainer::EfxPosButtonClick() {
    if (!m_document) {
        return;
    }
    const auto& container = m_document->container();
    // One message box is shown for each line of the current period's listing, in order; an empty
    // listing shows none.
    for (const std::string& line : container.diagnosticListing(container.currentPeriod())) {
        platform::MessageBox(platform::MessageType::Information, line, "EfxPos",
                             platform::buttons::kOK, this);
    }
}

void TobjectContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    // Children sit at fixed offsets from the bottom-right corner, and the tree is never smaller
    // than 40 × 40. At 260 × 420 the tree is 235 × 335 at (12, 8) and the trash is 56 × 56 at
    // (190, 350).
    m_tree->setGeometry(12, 8, std::max(40, w - 25), std::max(40, h - 85));
    m_newPeriod->setGeometry(12, h - 75, 34, 34);
    m_clear->setGeometry(54, h - 50, 84, 28);
    m_efxPos->setGeometry(144, h - 50, 64, 28);
    m_trash->setGeometry(w - 70, h - 70, 56, 56);
}

bool TobjectContainer::eventFilter(QObject* watched, QEvent* event) {
    // Hints are emitted but events are never consumed, because the result always comes from the
    // base filter.
    if ((watched == m_tree || watched == m_tree->viewport())) {
        if (event->type() == QEvent::Enter) {
            emit hint(kTreeHint);
        } else if (event->type() == QEvent::Leave) {
            emit hint(kPanelHint);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TobjectContainer::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit hint(kPanelHint);
}

void TobjectContainer::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // An empty hint clears the status line once the pointer leaves the window.
    emit hint(QString());
}

} // namespace editor::ui
