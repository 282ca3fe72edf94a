/*
 * Start-up helpers used before and while the main window is made. The command line becomes a
 * StartOptions, and the usage text goes with it. A lock file in the user's runtime folder keeps a
 * second copy out. startEditor builds the main window and its windows but does not show it.
 */
#include "startup.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include "document_window.h"
#include "forms.h"
#include "help_window.h"
#include "main_form.h"
#include "object_container_form.h"
#include "platform/registry.h"

namespace editor::shell {

StartOptions parseCommandLine(const QStringList& arguments) {
    StartOptions options;
    // Index 0 is the program name, so scanning starts at 1.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version" || argument == "-v") {
            options.version = true;
        } else if (argument == "--") {
            // Everything after "--" counts as a file, even names that start with '-'.
            options.files += arguments.mid(i + 1);
            break;
        } else if (argument.startsWith('-') && argument.size() > 1) {
            options.error = QString("unknown option %1").arg(argument);
        } else {
            options.files << argument;
        }
    }
    return options;
}

QString usageText() {
    return "Usage: zinga [OPTION]... [FILE.zga]\n"
           "Compose animated greetings: the Zinga editor.\n"
           "\n"
           "  FILE.zga     open this animation at start\n"
           "  --help       show this help and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Settings are kept in $ZINGA_REGISTRY, else $XDG_CONFIG_HOME/zinga/registry.reg.\n";
}

std::unique_ptr<QLockFile> takeSingleCopyLock() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    // The returned lock stays held only while the caller keeps the object alive; destroying it
    // unlocks.
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath("zinga-editor.lock"));
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once rather than waiting for the other copy.
    if (!lock->tryLock(0)) {
        return nullptr;
    }
    return lock;
}

std::unique_ptr<TmainForm> startEditor() {
    auto main = std::make_unique<TmainForm>();
    // When createForms fails, the main window is destroyed here and the caller gets null.
    if (!main->createForms()) {
        return nullptr;
    }
    return main;
}

} // namespace editor::shell
