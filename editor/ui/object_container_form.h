#pragma once

// The object container window (TobjectContainer): the document's items as a tree by
// period, mirroring the model's ObjectContainer, with the trash to drag items to, the
// new-period picture, "Clear All" and the diagnostic "EfxPos" listing.

#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "gallery_form.h"

class QToolButton;
class QPushButton;

namespace editor::model {
class EditorDocument;
}

namespace editor::ui {

// What a tree node stands for.
struct TreePlace {
    enum class Kind { Period, Item, Effect };
    Kind kind = Kind::Period;
    std::int32_t period = 0;
    std::int32_t position = 0; // item position (Item, Effect)
    std::int32_t effect = 0;   // effect index under the item (Effect)
};

// The tree: drags its nodes (to the trash) with the program's private type.
class ObjectTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ObjectTreeView(QWidget* parent);
    static constexpr const char* kMimeType = "application/x-zinga-object-node";

    // The period whose items take effects dragged from the gallery.
    void setEffectPeriod(std::int32_t period) { m_effectPeriod = period; }

signals:
    void rightReleased(QTreeWidgetItem* item, QPoint global);
    // A gallery effect dropped on the item node at `place`.
    void effectDropped(const editor::ui::GalleryDrag& effect, const editor::ui::TreePlace& place);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<TreePlace> effectTarget(const QDropEvent* event) const;
    std::int32_t m_effectPeriod = 0;
};

// The trash: accepts nodes dragged from the tree, and nothing else.
class TrashImage : public QLabel {
    Q_OBJECT
public:
    TrashImage(QWidget* parent, const QWidget* acceptedSource);

signals:
    void nodeDropped(const editor::ui::TreePlace& place);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const QWidget* m_source;
};

class TobjectContainer : public QWidget {
    Q_OBJECT
public:
    explicit TobjectContainer(QWidget* parent);

    // The document whose items the tree shows (the document window makes it after
    // this window exists).
    void setDocument(model::EditorDocument* document);

    QTreeWidget* tree() const { return m_tree; }
    ObjectTreeView* treeView() const { return m_tree; }
    // Rebuilds the tree from the model (keeps the selected node where it still exists).
    void refresh();
    // The place of the selected node, if any.
    std::optional<TreePlace> selectedPlace() const;
    // Removes what the node at `place` stands for (the trash and the Delete command).
    void removePlace(const TreePlace& place);
    static TreePlace placeOf(const QTreeWidgetItem* item);

public slots:
    void newPeriodImgClick();
    void clearButtonClick();
    void EfxPosButtonClick();

signals:
    // A status-line hint (empty: clear the status line).
    void hint(const QString& text);
    // The right-button menu for a node; `firstPeriod` when it is the "Start" node.
    void nodeMenuRequested(bool firstPeriod, QPoint global);
    // The document changed through this window.
    void documentChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void itemClicked(QTreeWidgetItem* item);

    model::EditorDocument* m_document = nullptr;
    ObjectTreeView* m_tree;
    TrashImage* m_trash;
    QToolButton* m_newPeriod;
    QPushButton* m_clear;
    QPushButton* m_efxPos;
};

} // namespace editor::ui
