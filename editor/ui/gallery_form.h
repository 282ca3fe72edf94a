#pragma once

// The gallery: the ready-made objects a greeting is built from, as large icons on five
// pages. Icons come from the tree Icons/<source>/<category> in the data folder; a
// category folder holds one ".bmp" icon per object, or, without any, ".lst" lists of
// object names. Pages other than "Character" are read the first time they are shown.
// Items are dragged out with a private MIME type that only this program accepts.

#include <QListWidget>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>

class QTabWidget;
class QMimeData;

namespace editor::ui {

// What one dragged gallery item carries: the kind of object it adds (the page's tag),
// its name, its location (the source folder: "Local" or a disk's volume name), the
// category folder its object file lies in, and its icon index.
struct GalleryDrag {
    int kind = 0;
    QString caption;
    QString location;
    QString category;
    int imageIndex = 0;
};

// The private MIME type of gallery drags.
inline constexpr const char* kGalleryMimeType = "application/x-zinga-gallery-item";

// The drag data for `item`, stamped with this process so another program's drop is
// refused.
QMimeData* galleryMimeData(const GalleryDrag& item);
// The item a drop carries, or nothing when the data is not a gallery drag of this
// program or is malformed.
std::optional<GalleryDrag> galleryDragFrom(const QMimeData* data);

// The object file of a dropped item: <data folder>/<category>/<name>.zob for a "Local"
// item (any case), <CD-ROM root>/<category>/<name>.zob for one of a disk; empty when
// that folder is not known.
std::filesystem::path galleryObjectFile(const GalleryDrag& item,
                                        const std::filesystem::path& dataFolder,
                                        const std::filesystem::path& cdromRoot);

// The object names of a ".lst" name list: one per line, a trailing carriage return
// removed, empty lines skipped, and names that could leave the category folder
// ("/", "\" or "..") refused.
QStringList parseNameList(const QByteArray& text);

// One page's list: large icons, arranged automatically, captions not wrapped; a drag
// of an item starts a gallery drag.
class GalleryListView : public QListWidget {
    Q_OBJECT
public:
    GalleryListView(int kind, QWidget* parent);
    int kind() const { return m_kind; }

    // Item data roles.
    static constexpr int kLocationRole = Qt::UserRole;
    static constexpr int kCategoryRole = Qt::UserRole + 1;
    static constexpr int kImageIndexRole = Qt::UserRole + 2;

    GalleryDrag dragOf(const QListWidgetItem* item) const;

signals:
    void hovered();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_kind;
};

class TgalleryForm : public QWidget {
    Q_OBJECT
public:
    // `iconRoot` is the Icons folder; empty means the data folder's.
    explicit TgalleryForm(QWidget* parent = nullptr, std::filesystem::path iconRoot = {});

    static constexpr int kPageCount = 5;
    QTabWidget* pageControl() const { return m_pages; }
    GalleryListView* listView(int page) const { return m_lists[page]; }
    bool pageLoaded(int page) const { return m_loaded[page]; }
    const std::filesystem::path& iconRoot() const { return m_iconRoot; }

    // The number of objects of `category` over all sources (icons, or lines of lists).
    int countCategory(const QString& category) const;
    // Adds the objects of `category` to `list`; `total` is the page's count for the
    // progress messages. False when an icon could not be read (loading stops).
    bool setupIcons(const QString& category, GalleryListView* list, int total);
    // Reads a page's categories unless already done.
    void loadPage(int page);

signals:
    // A text for the main window's status line (empty clears it); shown at once.
    void statusText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList sources() const;
    void progress();

    std::filesystem::path m_iconRoot;
    QTabWidget* m_pages = nullptr;
    GalleryListView* m_lists[kPageCount] = {};
    bool m_loaded[kPageCount] = {};
    int m_loadedCount = 0;
    int m_lastMessageCount = 0;
    int m_total = 0;
};

} // namespace editor::ui

Q_DECLARE_METATYPE(editor::ui::GalleryDrag)
