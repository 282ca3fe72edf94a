#pragma once

// Program start-up: the command line, the single running copy, the main window and
// its windows in their fixed order, and the file named on the command line.

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace editor::shell {

class TmainForm;

struct StartOptions {
    QStringList files;    // animation files to open (the first one is opened)
    bool help = false;    // --help
    bool version = false; // --version
    QString error;        // an unknown option
};

StartOptions parseCommandLine(const QStringList& arguments);
QString usageText();

// The per-user lock that keeps a second copy from running. Null when another copy
// holds it.
std::unique_ptr<QLockFile> takeSingleCopyLock();

// Creates the main window and its windows; null (after the message) when a window
// cannot be made. The window is not shown yet.
std::unique_ptr<TmainForm> startEditor();

} // namespace editor::shell
