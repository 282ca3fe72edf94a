/*
 * Runs the gallery window: a tab widget with one GalleryListView per object kind, filled from
 * folders below an icon root. Each subfolder of the root is a source, and each source's category
 * folder supplies .bmp icons or, when it has none, .lst name lists shown with drawn icons. Pages
 * are read lazily in loadPage, which counts items first so setupIcons can report progress through
 * statusText. Dragging an item packs a GalleryDrag into mime data, galleryDragFrom checks and
 * unpacks it, and galleryObjectFile turns it into a .zob path.
 */
#include "gallery_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDrag>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/paths.h"

namespace editor::ui {

namespace {

// One tab's settings; a null second category means the page reads only one folder.
struct PageInfo {
    const char* caption;
    const char* listName;
    int kind;
    const char* categories[2];
};

// Page order, each list's tag (the kind of object it adds) and its category folders.
constexpr PageInfo kPageInfo[TgalleryForm::kPageCount] = {
    {"Character", "charListView", 0, {"char", nullptr}},
    {"Background", "backListView", 1, {"back", nullptr}},
    {"Border", "borderListView", 4, {"border", nullptr}},
    {"Effect", "effectListView", 2, {"effect", nullptr}},
    {"Sound", "soundListView", 9, {"sound", "music"}},
};

// Index of the sound entry in kPageInfo; its kind marks the list whose first two image indices are
// taken by drawn icons.
constexpr int kSoundPage = 4;
// Written first into drag data; galleryDragFrom refuses data with any other version.
constexpr quint32 kMimeVersion = 1;

// Goes through the path's narrow string, which QString::fromStdString reads as UTF-8.
QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The entries of `folder` whose names end in `suffix` (case-insensitive), regular files
// only, in name order so that a listing does not depend on the file system.
std::vector<std::filesystem::path> filesWithSuffix(const std::filesystem::path& folder,
                                                   const QString& suffix) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A failed open or step sets error and ends the loop, keeping the files found so far; a
    // failing type check sets it as well.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        if (name.endsWith(suffix, Qt::CaseInsensitive) && it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

QByteArray readSmallFile(const std::filesystem::path& path) {
    // A name list is a few lines; a larger file is read only up to this bound.
    constexpr qint64 kMaxListBytes = 1 << 20;
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A file that cannot be opened reads as empty, which parseNameList turns into no names.
    return file.read(kMaxListBytes);
}

// The icons that come with the window: a card for listed objects, a loudspeaker for
// sounds and a note for music.
QIcon resourceIcon(bool music) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 90), 2));
    if (music) {
        painter.setBrush(QColor(60, 60, 160));
        painter.drawEllipse(QRectF(6, 20, 9, 7));
        painter.drawEllipse(QRectF(18, 17, 9, 7));
        painter.drawLine(QPointF(14.5, 23), QPointF(14.5, 6));
        painter.drawLine(QPointF(26.5, 20), QPointF(26.5, 4));
        painter.drawLine(QPointF(14.5, 6), QPointF(26.5, 4));
    } else {
        painter.setBrush(QColor(230, 200, 90));
        const QPointF cone[] = {{5, 12}, {11, 12}, {19, 5}, {19, 27}, {11, 20}, {5, 20}};
        painter.drawPolygon(cone, 6);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(17, 9, 8, 14), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(17, 5, 13, 22), -60 * 16, 120 * 16);
    }
    return QIcon(pixmap);
}

} // namespace

QMimeData* galleryMimeData(const GalleryDrag& item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Field order here must match the reads in galleryDragFrom. The process id ties the data to
    // this running program, so a drop from another instance is refused.
    out << kMimeVersion << static_cast<qint64>(QCoreApplication::applicationPid())
        << static_cast<qint32>(item.kind) << item.caption << item.location << item.category
        << static_cast<qint32>(item.imageIndex);
    auto* data = new QMimeData;
    data->setData(kGalleryMimeType, bytes);
    return data;
}

std::optional<GalleryDrag> galleryDragFrom(const QMimeData* data) {
    if (!data || !data->hasFormat(kGalleryMimeType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(kGalleryMimeType);
    QDataStream in(bytes);
    quint32 version = 0;
    qint64 pid = 0;
    qint32 kind = 0;
    qint32 imageIndex = 0;
    GalleryDrag item;
    in >> version >> pid >> kind >> item.caption >> item.location >> item.category >> imageIndex;
    // The data is taken only if every field read cleanly, nothing is left over, and version and
    // process id match.
    if (in.status() != QDataStream::Ok || !in.atEnd() || version != kMimeVersion ||
        pid != QCoreApplication::applicationPid()) {
        return std::nullopt;
    }
    // The kind must be one of the page kinds in kPageInfo: 0, 1, 4, 2 or 9.
    const bool knownKind = std::any_of(std::begin(kPageInfo), std::end(kPageInfo),
                                       [kind](const PageInfo& page) { return page.kind == kind; });
    // The caption must come through parseNameList unchanged as a single name: "Cat" passes, while
    // "a/b" gives no names and a caption with a line break gives two, so both are refused.
    const QStringList names = parseNameList(item.caption.toUtf8());
    const bool safeName = names.size() == 1 && names.front() == item.caption;
    if (!knownKind || !safeName || item.location.isEmpty() ||
        item.location.contains(QLatin1Char('/')) || item.location.contains(QLatin1String(".."))) {
        return std::nullopt;
    }
    item.kind = kind;
    item.imageIndex = imageIndex;
    return item;
}

std::filesystem::path galleryObjectFile(const GalleryDrag& item,
                                        const std::filesystem::path& dataFolder,
                                        const std::filesystem::path& cdromRoot) {
    // Example: location "local", category "char", caption "Cat" gives dataFolder/char/Cat.zob; any
    // other location uses cdromRoot.
    const bool local = item.location.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0;
    const std::filesystem::path& folder = local ? dataFolder : cdromRoot;
    // An empty base folder or category gives an empty path.
    if (folder.empty() || item.category.isEmpty()) {
        return {};
    }
    return folder / item.category.toStdString() / (item.caption.toStdString() + ".zob");
}

QStringList parseNameList(const QByteArray& text) {
    QStringList names;
    for (QByteArray line : text.split('\n')) {
        // A CR before the LF is dropped, so lists with either line ending read the same.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        const QString name = QString::fromUtf8(line);
        // Names with a path separator, "..", or a NUL character are skipped whole, so only plain
        // names remain.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1String("..")) || name.contains(QChar(0))) {
            continue;
        }
        names << name;
    }
    return names;
}

GalleryListView::GalleryListView(int kind, QWidget* parent) : QListWidget(parent), m_kind(kind) {
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Drag-only with single selection: items can be dragged out but never reordered or dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // Mouse tracking makes mouseMoveEvent run without a pressed button, which drives the hovered()
    // signal.
    setMouseTracking(true);
}

GalleryDrag GalleryListView::dragOf(const QListWidgetItem* item) const {
    GalleryDrag drag;
    drag.kind = m_kind;
    drag.caption = item->text();
    drag.location = item->data(kLocationRole).toString();
    drag.category = item->data(kCategoryRole).toString();
    drag.imageIndex = item->data(kImageIndexRole).toInt();
    return drag;
}

// Replaces the view's own drag so the drop carries galleryMimeData, always as a copy.
void GalleryListView::startDrag(Qt::DropActions /*supportedActions*/) {
    QListWidgetItem* item = currentItem();
    if (!item) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(galleryMimeData(dragOf(item)));
    drag->setPixmap(item->icon().pixmap(32, 32));
    drag->setHotSpot(QPoint(16, 16));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GalleryListView::mouseMoveEvent(QMouseEvent* event) {
    emit hovered();
    QListWidget::mouseMoveEvent(event);
}

TgalleryForm::TgalleryForm(QWidget* parent, std::filesystem::path iconRoot)
    : QWidget(parent), m_iconRoot(std::move(iconRoot)) {
    setObjectName("galleryForm");
    setWindowTitle("Zinga Gallery");
    setProperty("helpContext", 14000);
    // With no root given, icons come from the Icons folder of the data directory; if that is empty
    // too, sources() finds nothing and every page stays empty.
    if (m_iconRoot.empty()) {
        const std::filesystem::path dataFolder = platform::dataDir();
        if (!dataFolder.empty()) {
            m_iconRoot = dataFolder / "Icons";
        }
    }

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("pageControl");
    m_pages->tabBar()->setMouseTracking(true);
    // The filter clears the status text when the pointer moves over the tabs.
    m_pages->tabBar()->installEventFilter(this);
    for (int page = 0; page < kPageCount; ++page) {
        auto* list = new GalleryListView(kPageInfo[page].kind, m_pages);
        list->setObjectName(kPageInfo[page].listName);
        connect(list, &GalleryListView::hovered, this,
                [this] { emit statusText("Drag and drop objects to the working window."); });
        m_lists[page] = list;
        m_pages->addTab(list, kPageInfo[page].caption);
    }
    // The character page is read now, the others when first shown.
    loadPage(0);
    // Connected after loadPage(0), so tabs added above trigger no loads; m_loaded makes a repeated
    // call for a page do nothing.
    connect(m_pages, &QTabWidget::currentChanged, this, &TgalleryForm::loadPage);
}

// Each subfolder of the icon root, sorted by name, is a source whose name becomes an item's
// location.
QStringList TgalleryForm::sources() const {
    QStringList names;
    std::error_code error;
    if (m_iconRoot.empty()) {
        return names;
    }
    for (std::filesystem::directory_iterator it(m_iconRoot, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            names << QString::fromStdString(it->path().filename().string());
        }
    }
    names.sort();
    return names;
}

// Counts the way setupIcons adds: a source's .bmp files when it has any, else the names in its
// .lst files. The sum is the total that progress() divides by.
int TgalleryForm::countCategory(const QString& category) const {
    int count = 0;
    for (const QString& source : sources()) {
        const std::filesystem::path folder =
            m_iconRoot / source.toStdString() / category.toStdString();
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            continue;
        }
        const auto icons = filesWithSuffix(folder, ".bmp");
        if (!icons.empty()) {
            count += static_cast<int>(icons.size());
            continue;
        }
        for (const auto& list : filesWithSuffix(folder, ".lst")) {
            count += static_cast<int>(parseNameList(readSmallFile(list)).size());
        }
    }
    return count;
}

void TgalleryForm::progress() {
    ++m_loadedCount;
    // Reports after every fifth item. Example: with a total of 40, the fifth item shows 12% and
    // the tenth 25%.
    if (m_loadedCount - m_lastMessageCount >= 5 && m_total > 0) {
        m_lastMessageCount = m_loadedCount;
        emit statusText(QStringLiteral("Load icons: %1%  ").arg(m_loadedCount * 100 / m_total));
    }
}

bool TgalleryForm::setupIcons(const QString& category, GalleryListView* list, int total) {
    m_total = total;
    const bool music = category == QLatin1String("music");
    // Index 0 (and 1, the music icon, on the sound page) are the window's own icons;
    // icons read from files follow them.
    int imageCount = list->property("imageCount").toInt();
    // The count is kept as a list property, so a second category on the same page continues the
    // numbering: music starts where sound ended.
    if (imageCount == 0) {
        imageCount = list->kind() == kPageInfo[kSoundPage].kind ? 2 : 1;
    }
    bool ok = true;
    for (const QString& source : sources()) {
        const std::filesystem::path folder =
            m_iconRoot / source.toStdString() / category.toStdString();
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            continue;
        }
        // The wait cursor and paused updates are set per source folder and restored at the end of
        // each pass, so override cursors stay balanced.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit statusText("Loading Icons");
        list->setSortingEnabled(false);
        list->setUpdatesEnabled(false);
        auto addItem = [&](const QString& caption, const QIcon& icon, int imageIndex) {
            auto* item = new QListWidgetItem(icon, caption, list);
            item->setData(GalleryListView::kLocationRole, source);
            item->setData(GalleryListView::kCategoryRole, category);
            item->setData(GalleryListView::kImageIndexRole, imageIndex);
            progress();
        };
        const auto icons = filesWithSuffix(folder, ".bmp");
        for (const auto& file : icons) {
            QImage image;
            // One unreadable bitmap stops the load: items added so far stay, the cursor and status
            // are restored, the error is shown, and false makes loadPage skip the page's remaining
            // categories.
            if (!image.load(toQString(file), "BMP")) {
                ok = false;
                list->setUpdatesEnabled(true);
                QApplication::restoreOverrideCursor();
                emit statusText(QString());
                platform::MessageBox(platform::MessageType::Error,
                                     "Invalid bitmap: " + file.string(), "Zinga",
                                     platform::buttons::kOK, this);
                list->setProperty("imageCount", imageCount);
                return false;
            }
            // chopped(4) drops the ".bmp" suffix, which filesWithSuffix has already matched.
            const QString name = QString::fromStdString(file.filename().string()).chopped(4);
            addItem(name, QIcon(QPixmap::fromImage(image)), imageCount++);
        }
        if (icons.empty()) {
            const QIcon listed = resourceIcon(music);
            for (const auto& file : filesWithSuffix(folder, ".lst")) {
                for (const QString& name : parseNameList(readSmallFile(file))) {
                    // Listed names share the drawn icon, with image index 1 for music and 0
                    // otherwise.
                    addItem(name, listed, music ? 1 : 0);
                }
            }
        }
        list->setUpdatesEnabled(true);
        emit statusText(QString());
        QApplication::restoreOverrideCursor();
    }
    list->setProperty("imageCount", imageCount);
    return ok;
}

void TgalleryForm::loadPage(int page) {
    if (page < 0 || page >= kPageCount || m_loaded[page]) {
        return;
    }
    // Marked before reading, so a page whose load failed is not read again.
    m_loaded[page] = true;
    const PageInfo& info = kPageInfo[page];
    // The total spans all of the page's categories, so on the sound page the percentage runs
    // across both folders.
    int total = 0;
    for (const char* category : info.categories) {
        if (category) {
            total += countCategory(category);
        }
    }
    m_loadedCount = 0;
    m_lastMessageCount = 0;
    for (const char* category : info.categories) {
        if (category && !setupIcons(category, m_lists[page], total)) {
            break;
        }
    }
}

void TgalleryForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps a border of 4 pixels at left and top, 5 at the right and 24 at the bottom.
    m_pages->setGeometry(4, 4, std::max(0, width() - 9), std::max(0, height() - 28));
}

bool TgalleryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pages->tabBar() && event->type() == QEvent::MouseMove) {
        emit statusText(QString());
    }
    // Passes the event on so the tab bar still handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace editor::ui
