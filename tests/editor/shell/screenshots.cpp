// Regenerates the README's pictures of the editor (scripts/screenshots runs this under
// Xvfb): the main window with a demo open, the drawing-tools panel docked left and
// floating, the object container with two periods, and a greeting built from the
// gallery by drag and drop (each drop delivered as the drag events the document window
// receives, then undone, redone and a copy pasted). Not a test.
//
//     editor_screenshots OUTPUT_FOLDER DEMO.zga [GALLERY_FOLDER]

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document_window.h"
#include "editor_document.h"
#include "float_panel.h"
#include "gallery_form.h"
#include "main_form.h"
#include "object_container_form.h"

namespace {

void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool save(const QPixmap& picture, const QString& path) {
    if (!picture.save(path)) {
        std::fprintf(stderr, "editor_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QPixmap screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0);
}

// Drops the gallery item `caption` of `page` at `at` (document window pixels) as a drag
// from the gallery would.
bool dropItem(editor::shell::TmainForm& main, int page, const QString& caption, QPoint at) {
    editor::ui::TgalleryForm* gallery = main.galleryForm();
    gallery->pageControl()->setCurrentIndex(page);
    editor::ui::GalleryListView* list = gallery->listView(page);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() != caption) {
            continue;
        }
        list->setCurrentRow(row);
        std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(list->dragOf(list->item(row))));
        QWidget* target = main.newfileForm();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        pump(300);
        return drop.isAccepted();
    }
    std::fprintf(stderr, "editor_screenshots: no gallery item %s\n", qPrintable(caption));
    return false;
}

QString firstOf(editor::shell::TmainForm& main, int page, int skip = 0) {
    main.galleryForm()->pageControl()->setCurrentIndex(page);
    auto* list = main.galleryForm()->listView(page);
    return list->count() > skip ? list->item(skip)->text() : QString();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: editor_screenshots OUTPUT_FOLDER DEMO.zga [GALLERY_FOLDER]\n");
        return 2;
    }
    // Settings of its own: no tip of the day, a CD-ROM folder that holds its marker.
    char pattern[] = "/tmp/zinga-shots-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::filesystem::path scratch(pattern);
    std::filesystem::create_directories(scratch / "cdrom");
    std::filesystem::create_directories(scratch / "cdrom" / "Icons");
    std::ofstream(scratch / "registry.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga]\n\"CDROM\"=\""
        << (scratch / "cdrom").string() << "\"\n\"Show_Tips\"=dword:00000000\n";
    setenv("ZINGA_REGISTRY", (scratch / "registry.reg").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (argc == 4) {
        setenv("ZINGA_DATA_DIR", argv[3], 1);
    }

    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    {
        editor::shell::TmainForm main;
        if (!main.createForms()) {
            return 1;
        }
        const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
        main.setGeometry(screenArea);
        main.show();
        pump(500);
        // The object container over the (still empty) gallery, out of the stage's way.
        main.objectContainer()->move(screenArea.left() + 60,
                                     screenArea.bottom() - main.objectContainer()->height() - 48);
        main.openFile(argv[2]);
        pump(800);
        // A frame well into the greeting.
        main.newfileForm()->showFrame(30);
        pump(500);
        failures += !save(screen(), out.filePath("main-window.png"));

        auto* panel = main.drawToolbar();
        panel->setDropPos(editor::ui::DropPos::dpLeft);
        panel->build();
        panel->dock();
        main.WindowArrangeItemClick();
        pump(800);
        failures += !save(screen(), out.filePath("tool-panel-docked-left.png"));

        panel->setDropPos(editor::ui::DropPos::dpFloat);
        panel->build();
        const QRect doc = main.documentSubWindow()->geometry();
        panel->dock(main.mdiArea()->viewport()->mapToGlobal(doc.bottomLeft() + QPoint(60, 30)));
        main.WindowArrangeItemClick();
        pump(800);
        failures += !save(screen(), out.filePath("tool-panel-floating.png"));

        auto* container = main.objectContainer();
        container->newPeriodImgClick();
        container->tree()->setCurrentItem(container->tree()->topLevelItem(1));
        pump(600);
        const QRect area = container->frameGeometry().adjusted(-8, -8, 8, 8);
        failures += !save(screen().copy(area), out.filePath("object-container-two-periods.png"));
        main.newfileForm()->document().discardChanges();
        main.close();
    }
    if (argc == 4) {
        editor::shell::TmainForm main;
        if (!main.createForms()) {
            return 1;
        }
        const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
        main.setGeometry(screenArea);
        main.show();
        pump(500);
        auto* form = main.newfileForm();
        const int w = form->width();
        const int h = form->height() - 45;
        bool dropped = true;
        dropped &= dropItem(main, 1, firstOf(main, 1), QPoint(w / 2, h / 2));
        dropped &= dropItem(main, 0, firstOf(main, 0, 0), QPoint(w / 4, h / 2));
        dropped &= dropItem(main, 0, firstOf(main, 0, 1), QPoint(w / 2, h / 3));
        dropped &= dropItem(main, 0, firstOf(main, 0, 2), QPoint(3 * w / 4, 2 * h / 3));
        dropped &= dropItem(main, 2, firstOf(main, 2), QPoint(w / 2, h / 2));
        dropped &= dropItem(main, 4, firstOf(main, 4), QPoint(w / 2, h / 2));
        auto* sounds = main.galleryForm()->listView(4);
        dropped &=
            dropItem(main, 4, sounds->item(sounds->count() - 1)->text(), QPoint(w / 2, h / 2));
        dropped &= dropItem(main, 3, firstOf(main, 3), QPoint(w / 4, h / 2));
        // Two steps back and forward again, then a copy of the first character pasted.
        main.action("undoItem")->trigger();
        main.action("undoItem")->trigger();
        main.action("redoItem")->trigger();
        main.action("redoItem")->trigger();
        auto* tree = main.objectContainer()->tree();
        // The first character dropped: the back-most item, just before the background.
        QTreeWidgetItem* start = tree->topLevelItem(0);
        tree->setCurrentItem(start->child(start->childCount() - 2));
        main.action("EditCopyItem")->trigger();
        main.action("EditPasteItem")->trigger();
        main.galleryForm()->pageControl()->setCurrentIndex(0);
        pump(500);
        form->showFrame(20);
        pump(800);
        if (!dropped) {
            std::fprintf(stderr, "editor_screenshots: a drop was refused\n");
            failures += 1;
        }
        failures += !save(screen(), out.filePath("greeting-from-gallery.png"));
        main.newfileForm()->document().discardChanges();
        main.close();
    }
    std::filesystem::remove_all(scratch);
    return failures == 0 ? 0 : 1;
}
