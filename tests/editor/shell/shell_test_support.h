#pragma once

// Helpers for the editor's window tests: a scratch registry and data folder for each
// test, the main window made as start-up makes it with message boxes and dialogs
// answered from scripts, and waiting for events with a generous bound.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "document_window.h"
#include "editor_document.h"
#include "float_panel.h"
#include "forms.h"
#include "help_window.h"
#include "main_form.h"
#include "object_container_form.h"
#include "platform/dialogs.h"
#include "platform/message_recorder.h"

namespace shell_test {

// A folder made for one test and removed after it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zinga-shell-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, error);
        }
    }
    std::filesystem::path path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string example(const char* name) {
    return std::string(ZINGA_EXAMPLES_DIR) + "/" + name;
}

// Runs the event loop until `done` or `ms` milliseconds have passed; returns done().
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

inline void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The tree's texts, one line per node, children indented by two spaces.
inline std::string treeDump(const QTreeWidget* tree) {
    std::string out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                int depth) {
        out += std::string(std::size_t(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return out;
}

// Every test gets its own settings: a registry file naming a CD-ROM folder that holds
// its marker and switching the tips off, and a data folder of its own.
class EditorEnvironment {
public:
    explicit EditorEnvironment(bool withCdrom = true, bool showTips = false) {
        const auto cd = m_folder.path() / "cdrom";
        std::filesystem::create_directories(cd);
        if (withCdrom) {
            std::filesystem::create_directories(cd / "Icons");
        }
        std::string cdPath = cd.string();
        std::ofstream(m_folder.file("registry.reg"))
            << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga]\n\"CDROM\"=\"" << cdPath
            << "\"\n\"Show_Tips\"=dword:0000000" << (showTips ? 1 : 0) << "\n";
        setenv("ZINGA_REGISTRY", m_folder.file("registry.reg").c_str(), 1);
        setenv("XDG_DATA_HOME", m_folder.file("data").c_str(), 1);
        setenv("ZINGA_PROGRAM_DIR", ZINGA_PROGRAM_FOLDER, 1);
        m_cdrom = cdPath;
    }
    const ScratchFolder& folder() const { return m_folder; }
    const std::string& cdrom() const { return m_cdrom; }
    std::string dataFolder() const { return m_folder.file("data") + "/zinga"; }

private:
    ScratchFolder m_folder;
    std::string m_cdrom;
};

// The main window as start-up makes it, shown at a fixed size.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { startEditor(); }
    void TearDown() override {
        if (main) {
            main->hide();
        }
        main.reset();
    }

    void startEditor(QSize size = QSize(1024, 768)) {
        main = std::make_unique<editor::shell::TmainForm>();
        ASSERT_TRUE(main->createForms());
        main->resize(size);
        main->show();
        ASSERT_TRUE(waitFor([&] { return !form()->reopenPending(); }));
    }

    editor::stage::TnewfileForm* form() const { return main->newfileForm(); }
    editor::model::EditorDocument& document() const { return form()->document(); }
    QTreeWidget* tree() const { return main->objectContainer()->tree(); }
    template <typename T = QWidget> T* widget(const char* name) const {
        return main->findChild<T*>(name);
    }
    bool sawMessage(const std::string& text) const {
        for (const auto& m : messages.messages()) {
            if (m.text == text) {
                return true;
            }
        }
        return false;
    }
    // Opens a file through File > Open with the dialog answered.
    void openThroughDialog(const std::string& path) {
        dialogs.answerOpen(path);
        main->FileOpen();
        waitFor([&] { return !form()->reopenPending(); });
    }

    EditorEnvironment environment;
    platform::MessageRecorder messages;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<editor::shell::TmainForm> main;
};

} // namespace shell_test

#define ZINGA_SHELL_TEST_MAIN                                                                      \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()                            \
                                       ? QByteArray("offscreen")                                   \
                                       : qgetenv("QT_QPA_PLATFORM"));                              \
        qputenv("SDL_AUDIODRIVER", "dummy");                                                       \
        QApplication app(argc, argv);                                                              \
        ::testing::InitGoogleTest(&argc, argv);                                                    \
        return RUN_ALL_TESTS();                                                                    \
    }
