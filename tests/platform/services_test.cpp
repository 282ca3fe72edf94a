// Message box, dialog and process services.

#include <platform/dialogs.h>
#include <platform/message_recorder.h>
#include <platform/paths.h>
#include <platform/process.h>

#include <platform/engine_message_bridge.h>

#include "host/message_host.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

TEST(MessageBoxService, RecorderAnswersFromItsScriptThenByDefault) {
    platform::MessageRecorder recorder;
    recorder.script({platform::answer::kNo});
    EXPECT_EQ(platform::MessageBox(platform::MessageType::Confirmation, "Sure?", "Caption",
                                   platform::buttons::kYes | platform::buttons::kNo),
              platform::answer::kNo);
    EXPECT_EQ(platform::MessageBox(platform::MessageType::Error, "Again", "Caption",
                                   platform::buttons::kRetry | platform::buttons::kIgnore),
              platform::answer::kRetry);
    ASSERT_EQ(recorder.messages().size(), 2u);
    EXPECT_EQ(recorder.messages()[0].text, "Sure?");
    EXPECT_EQ(recorder.messages()[0].caption, "Caption");
    EXPECT_EQ(recorder.messages()[0].type, platform::MessageType::Confirmation);
}

TEST(MessageBoxService, RecorderRestoresThePreviousService) {
    platform::MessageBoxService* before = &platform::messageBoxService();
    {
        platform::MessageRecorder recorder;
        EXPECT_EQ(&platform::messageBoxService(), &recorder);
    }
    EXPECT_EQ(&platform::messageBoxService(), before);
}

TEST(MessageBoxService, DefaultAnswers) {
    using namespace platform;
    const std::pair<unsigned, int> table[] = {
        {buttons::kOK | buttons::kCancel, answer::kOK},
        {buttons::kYes | buttons::kNo, answer::kYes},
        {buttons::kAbort | buttons::kRetry | buttons::kIgnore, answer::kRetry},
        {buttons::kNo | buttons::kCancel, answer::kNo},
        {buttons::kCancel, answer::kCancel},
        {buttons::kAll, answer::kAll},
        {0, answer::kOK},
    };
    for (const auto& [set, code] : table)
        EXPECT_EQ(defaultAnswer(set), code) << set;
}

TEST(MessageBoxService, EngineMessagesReachTheService) {
    platform::MessageRecorder recorder;
    platform::EngineMessageBridge bridge;
    recorder.script({platform::answer::kCancel});
    engine::host::Message message;
    message.type = engine::host::MessageType::Error;
    message.text = "Bad file";
    message.caption = "Zinga DLL";
    message.buttons = engine::host::buttons::kOK | engine::host::buttons::kCancel;
    EXPECT_EQ(engine::host::messageHost().show(message), engine::host::answer::kCancel);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].caption, "Zinga DLL");
    EXPECT_EQ(recorder.messages()[0].type, platform::MessageType::Error);
}

TEST(MessageBoxService, TheBridgeGivesBackTheEngineHostItReplaced) {
    engine::host::MessageHost* before = &engine::host::messageHost();
    {
        platform::EngineMessageBridge bridge;
        EXPECT_NE(&engine::host::messageHost(), before);
    }
    EXPECT_EQ(&engine::host::messageHost(), before);
}

TEST(DialogService, FilterIsTurnedIntoQtForm) {
    const std::pair<const char*, const char*> table[] = {
        {"Text|*.a;*.b", "Text (*.a *.b)"},
        {"Zinga files (*.zga)|*.zga", "Zinga files (*.zga)"},
        {"Eudora Exe (*.EXE)|*.exe|All|*.*", "Eudora Exe (*.exe);;All (*.*)"},
        {"Bare", "Bare"},
    };
    for (const auto& [filter, qt] : table)
        EXPECT_EQ(platform::qtFileFilter(filter), qt);
}

TEST(DialogService, ScriptedDialogsDriveAndAnswer) {
    platform::ScriptedDialogs dialogs;
    dialogs.answerSave(std::string("/tmp/out.zga"));
    platform::FileDialogRequest request;
    request.title = "Save";
    EXPECT_EQ(platform::dialogService().saveFile(request), "/tmp/out.zga");
    EXPECT_EQ(platform::dialogService().saveFile(request), std::nullopt);
    EXPECT_EQ(dialogs.saveRequests().size(), 2u);
    dialogs.answerColor(0x00123456u);
    EXPECT_EQ(platform::dialogService().chooseColor(0, nullptr), 0x00123456u);
    EXPECT_EQ(platform::dialogService().chooseColor(0, nullptr), std::nullopt);

    QDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName("ok");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialogs.drive([](QDialog& d) { d.findChild<QPushButton*>("ok")->click(); });
    EXPECT_EQ(platform::runModal(dialog), QDialog::Accepted);
    EXPECT_EQ(platform::runModal(dialog), QDialog::Rejected); // no driver: rejected
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.modalCount(), 2);
}

TEST(CommandLine, IsSplitLikeAShellWould) {
    using Words = std::vector<std::string>;
    const std::pair<const char*, Words> table[] = {
        {"netscape -compose", {"netscape", "-compose"}},
        {"  spaced   out  ", {"spaced", "out"}},
        {"'/opt/my mail/run' x", {"/opt/my mail/run", "x"}},
        {"\"a \\\"b\\\" \\\\ \\$c\" d", {"a \"b\" \\ $c", "d"}},
        {"\"keep \\n as is\"", {"keep \\n as is"}},
        {"back\\ slash", {"back slash"}},
        {"''", {""}},
        {"a'b'\"c\"", {"abc"}},
        {"$HOME `cmd` ; | &", {"$HOME", "`cmd`", ";", "|", "&"}},
        {"", {}},
    };
    for (const auto& [line, words] : table)
        EXPECT_EQ(platform::splitCommandLine(line), words) << line;
    for (const char* bad : {"'open", "\"open", "trailing\\"}) {
        EXPECT_EQ(platform::splitCommandLine(bad), std::nullopt) << bad;
    }
}

TEST(Process, StartsAnArgumentListWithoutAShell) {
    std::string pattern = (fs::temp_directory_path() / "zinga-proc-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path folder = name.data();
    const fs::path out = folder / "out.txt";
    const fs::path script = folder / "record";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string()
          << ".tmp\"\nmv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    std::string error;
    auto pid =
        platform::startProcess(script.string(), {"one two", "$(touch pwned)", "'q'"}, &error);
    ASSERT_TRUE(pid) << error;
    for (int i = 0; i < 500 && !fs::exists(out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "one two\n$(touch pwned)\n'q'\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));

    EXPECT_FALSE(platform::startProcess((folder / "missing").string(), {}, &error));
    EXPECT_NE(error.find("cannot start"), std::string::npos);
    EXPECT_FALSE(platform::startCommandLine("'unbalanced", &error));
    EXPECT_FALSE(platform::startCommandLine("   ", &error));
    fs::remove_all(folder);
}

TEST(Paths, PartsAcceptBothSeparators) {
    EXPECT_EQ(platform::fileNamePart("C:\\EUDORA\\EUDORA.EXE"), "EUDORA.EXE");
    EXPECT_EQ(platform::fileNamePart("/opt/a/b.zga"), "b.zga");
    EXPECT_EQ(platform::fileNamePart("plain"), "plain");
    EXPECT_EQ(platform::folderPart("/opt/a/b.zga"), "/opt/a");
    EXPECT_EQ(platform::folderPart("plain"), "");
    EXPECT_EQ(platform::folderPart("/b.zga"), "/");
    EXPECT_EQ(platform::folderPart("C:\\b.zga"), "C:");
}

TEST(Paths, UserDataFolderIsCreated) {
    std::string pattern = (fs::temp_directory_path() / "zinga-data-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    setenv("XDG_DATA_HOME", name.data(), 1);
    EXPECT_EQ(platform::userDataDir(), fs::path(name.data()) / "zinga");
    EXPECT_TRUE(fs::is_directory(fs::path(name.data()) / "zinga"));
    fs::remove_all(name.data());
}
