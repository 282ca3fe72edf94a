// zinga: the editor.

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "document_window.h"
#include "forms.h"
#include "help_window.h"
#include "icons.h"
#include "main_form.h"
#include "object_container_form.h"
#include "platform/engine_message_bridge.h"
#include "startup.h"
#include "zinga32.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const auto options = editor::shell::parseCommandLine(arguments);
    if (options.help) {
        std::fputs(editor::shell::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zinga %s\n", ZINGA_VERSION);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "zinga: %s\n%s", options.error.toLocal8Bit().constData(),
                     editor::shell::usageText().toLocal8Bit().constData());
        return 2;
    }

    // The sound library would otherwise take over the termination signals, and the
    // editor would no longer end when asked to.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS")) {
        qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zinga");
    QApplication::setApplicationDisplayName("Zinga");
    QApplication::setApplicationVersion(ZINGA_VERSION);
    QApplication::setDesktopFileName("zinga");
    QApplication::setWindowIcon(editor::ui::objectImageList()[7]);

    // A second copy ends at once, without a message.
    const auto lock = editor::shell::takeSingleCopyLock();
    if (!lock) {
        return 0;
    }
    platform::EngineMessageBridge engineMessages;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto mainForm = editor::shell::startEditor();
    QGuiApplication::restoreOverrideCursor();
    if (!mainForm) {
        return 1;
    }
    // Without a window manager a maximised window keeps its own size: give it the
    // screen's first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        mainForm->setGeometry(screen->availableGeometry());
    }
    mainForm->show();
    mainForm->setWindowState(mainForm->windowState() | Qt::WindowMaximized);
    if (!options.files.isEmpty()) {
        const std::string path = QFile::encodeName(options.files.first()).toStdString();
        QTimer::singleShot(0, mainForm.get(), [&mainForm, path] { mainForm->openFile(path); });
    }
    const int code = app.exec();
    EfxCloseMidi();
    mainForm.reset();
    return code;
}
