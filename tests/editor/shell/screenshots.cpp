// Regenerates the README's pictures of the editor (scripts/screenshots runs this under
// Xvfb): the main window with a demo open, the drawing-tools panel docked left and
// floating, and the object container with two periods. Not a test.
//
//     editor_screenshots OUTPUT_FOLDER DEMO.zga

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document_window.h"
#include "editor_document.h"
#include "float_panel.h"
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_screenshots OUTPUT_FOLDER DEMO.zga\n");
        return 2;
    }
    // Settings of its own: no tip of the day, a CD-ROM folder that holds its marker.
    char pattern[] = "/tmp/zinga-shots-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::filesystem::path scratch(pattern);
    std::filesystem::create_directories(scratch / "cdrom");
    std::ofstream(scratch / "cdrom" / "Zinga.exe") << "";
    std::ofstream(scratch / "registry.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga]\n\"CDROM\"=\""
        << (scratch / "cdrom").string() << "\"\n\"Show_Tips\"=dword:00000000\n";
    setenv("ZINGA_REGISTRY", (scratch / "registry.reg").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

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
    std::filesystem::remove_all(scratch);
    return failures == 0 ? 0 : 1;
}
