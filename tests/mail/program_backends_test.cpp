// The Eudora, Netscape and manual back-ends: registry values, the locate and save
// dialogs, and the programs started (stand-ins that record their arguments).

#include "mail_test_support.h"

#include <all_mail.h>
#include <eudora_backend.h>
#include <mail.h>
#include <manual_send.h>
#include <platform/dialogs.h>
#include <platform/message_recorder.h>
#include <platform/paths.h>

#include <QListWidget>

using namespace mail_test;

namespace {

class ProgramBackends : public MailEnvironment {
protected:
    void SetUp() override {
        MailEnvironment::SetUp();
        attachment = temp.str("tempmail.zga");
        writeFile(attachment, std::string("ZGA\0\x01\x02 animation bytes", 22));
        runs = temp.path() / "runs";
    }
    void TearDown() override { Mail_Destroy(); }

    void createMail(std::uint32_t type) {
        setType(type);
        ASSERT_EQ(Mail_Create(), 0);
        ASSERT_EQ(Mail_Attachment(attachment.c_str()), 0);
        Mail_SetTempName("Greeting.zga");
    }
    // Chooses entries of the nickname book (through Mail_AddrBook).
    void chooseRecipients(std::initializer_list<int> rows) {
        dialogs.drive([rows](QDialog& d) {
            auto* list = child<QListWidget>(d, "IDC_LIST");
            list->clearSelection();
            for (int row : rows)
                list->item(row)->setSelected(true);
            click(d, "IDC_SEND");
        });
        ASSERT_EQ(Mail_AddrBook(0), 0);
    }
    std::string userDir() {
        return registry.readString(platform::kEmailSystemKey, "UserDIR").value_or("<none>");
    }

    std::string attachment;
    std::filesystem::path runs;
    platform::MessageRecorder messages;
    platform::ScriptedDialogs dialogs;
};

} // namespace

TEST(EudoraPaths, FolderOfExeNameIsIgnoredAndDoubledSeparatorsRemoved) {
    mail::TELMail mail;
    mail.eudoraFolder = mail::normaliseFolder("/opt/EUDORA/");
    mail.executableName = platform::fileNamePart("C:\\EUDORA\\EUDORA.EXE");
    EXPECT_EQ(mail.eudoraFolder, "/opt/EUDORA/");
    EXPECT_EQ(mail.executablePath(), "/opt/EUDORA/EUDORA.EXE");
    EXPECT_EQ(mail::normaliseFolder("/opt//eudora"), "/opt/eudora/");
}

TEST_F(ProgramBackends, EudoraLogonReadsItsFourValues) {
    setEudora("/somewhere/else/eudora");
    mail::TELMail mail;
    EXPECT_EQ(mail.Logon(0), 0);
    EXPECT_EQ(mail.eudoraFolder, temp.str("eudora") + "/");
    EXPECT_EQ(mail.executableName, "eudora");
    EXPECT_EQ(mail.nicknameFilePath(), nicknamePath());
    ASSERT_EQ(registry.deleteValue(platform::kEmailSystemKey, "NNDBName"),
              platform::RegistryStatus::Ok);
    mail::TELMail partial;
    EXPECT_EQ(partial.Logon(0), 2);
    EXPECT_EQ(partial.executableName, "eudora"); // the others are still read
    // A value that does not fit the 255-byte buffer cannot be read.
    setString(platform::kEmailSystemKey, "NNDBName", std::string(255, 'n'));
    EXPECT_EQ(mail::TELMail().Logon(0), 2);
    setString(platform::kEmailSystemKey, "NNDBName", std::string(254, 'n'));
    EXPECT_EQ(mail::TELMail().Logon(0), 0);
}

TEST_F(ProgramBackends, EudoraStartsWithTheAttachment) {
    setEudora();
    writeRecordingProgram(temp.path() / "eudora" / "eudora", runs);
    createMail(1);
    chooseRecipients({0});
    EXPECT_EQ(Mail_SendMail("note is not used"), 0);
    ASSERT_TRUE(waitForFiles(runs, 2));
    // Started once on its own, then with the attachment path.
    EXPECT_EQ(recordedRuns(runs), (std::vector<std::string>{"", attachment + "\n"}));
}

TEST_F(ProgramBackends, MissingEudoraAnsweredNoStartsNothing) {
    setEudora();
    createMail(1);
    messages.script({platform::answer::kNo});
    EXPECT_EQ(Mail_SendMail(""), 2);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Cannot find Eudora Light Executable File\nDo you want to try to find this file "
              "yourself?");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Confirmation);
    EXPECT_EQ(messages.messages()[0].buttons, platform::buttons::kYes | platform::buttons::kNo);
    EXPECT_TRUE(dialogs.openRequests().empty());
    EXPECT_EQ(Mail_ErrorMsg(2), std::string("General Failure"));
}

TEST_F(ProgramBackends, LocatingEudoraMovesItsFolderAndTheNicknameFolder) {
    setEudora();
    std::filesystem::create_directories(temp.path() / "elsewhere");
    const std::string program =
        writeRecordingProgram(temp.path() / "elsewhere" / "eudora.exe", runs);
    createMail(1);
    messages.script({platform::answer::kYes});
    dialogs.answerOpen(program);
    EXPECT_EQ(Mail_SendMail(""), 0);
    ASSERT_EQ(dialogs.openRequests().size(), 1u);
    EXPECT_EQ(dialogs.openRequests()[0].filter, "Eudora Exe (*.EXE)|*.exe");
    EXPECT_EQ(dialogs.openRequests()[0].initialFolder, temp.str("eudora") + "/");
    EXPECT_TRUE(dialogs.openRequests()[0].fileMustExist);
    const std::string folder = temp.str("elsewhere") + "/";
    EXPECT_EQ(registry.readString(platform::kEmailSystemKey, "Path"), folder);
    EXPECT_EQ(registry.readString(platform::kEmailSystemKey, "NNDBPath"), folder);
    EXPECT_EQ(registry.readString(platform::kEmailSystemKey, "ExeName"), "eudora.exe");
    ASSERT_TRUE(waitForFiles(runs, 2));
    EXPECT_EQ(recordedRuns(runs), (std::vector<std::string>{"", attachment + "\n"}));
}

TEST_F(ProgramBackends, CancelledLocateReturnsTwo) {
    setEudora();
    createMail(1);
    messages.script({platform::answer::kYes});
    EXPECT_EQ(Mail_SendMail(""), 2); // the open dialog is cancelled
    EXPECT_EQ(dialogs.openRequests().size(), 1u);
}

TEST(SaveFilter, UsesTheAttachmentExtension) {
    const std::pair<const char*, const char*> table[] = {
        {"tempmail.zga", "Zinga files (*.zga)|*.zga"},
        {"SEND.EXE", "Zinga files (*.EXE)|*.EXE"},
        {"/tmp/dir.v2/noext", "Zinga files (*zga)|*zga"},
    };
    for (const auto& [name, filter] : table)
        EXPECT_EQ(mail::saveFilterFor(name).filter, filter);
}

TEST_F(ProgramBackends, ManualSendCopiesAndRemembersTheFolder) {
    setString(platform::kEmailSystemKey, "UserDIR", temp.str("queue") + "/");
    createMail(0);
    std::filesystem::create_directories(temp.path() / "out");
    const std::string target = temp.str("out") + "/copy.zga";
    writeFile(target, "old contents");
    dialogs.answerSave(target);
    EXPECT_EQ(Mail_SendMail(""), 0);
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "queue")); // made for the dialog
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    const platform::FileDialogRequest& request = dialogs.saveRequests()[0];
    EXPECT_EQ(request.title, "Save Attachment File");
    EXPECT_EQ(request.initialFolder, temp.str("queue") + "/");
    EXPECT_EQ(request.fileName, "tempmail.zga");
    EXPECT_EQ(request.filter, "Zinga files (*.zga)|*.zga");
    EXPECT_EQ(request.defaultExtension, ".zga");
    EXPECT_TRUE(request.promptOverwrite);
    EXPECT_EQ(readFile(target), readFile(attachment));
    EXPECT_EQ(userDir(), temp.str("out") + "/");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Your animation file is saved as\n   " + target +
                  "\nYou may now send this file as an ATTACHMENT from your email program");
}

TEST_F(ProgramBackends, CancelledSaveDoesNothing) {
    setString(platform::kEmailSystemKey, "UserDIR", temp.str("db") + "/");
    createMail(7);
    EXPECT_EQ(Mail_SendMail(""), 0);
    EXPECT_EQ(userDir(), temp.str("db") + "/");
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ProgramBackends, UncreatableSavingFolderOffersRetryUntilIgnore) {
    writeFile(temp.path() / "plainfile", "x");
    // Only the folder itself is made: one below a file, or below a missing
    // folder, cannot be.
    const std::string cases[] = {temp.str("plainfile") + "/queue/",
                                 temp.str("missing") + "/queue/"};
    for (const std::string& impossible : cases) {
        SCOPED_TRACE(impossible);
        setString(platform::kEmailSystemKey, "UserDIR", impossible);
        createMail(0);
        messages.clear();
        const std::size_t requests = dialogs.saveRequests().size();
        messages.script({platform::answer::kRetry, platform::answer::kIgnore});
        EXPECT_EQ(Mail_SendMail(""), 0);
        ASSERT_EQ(messages.messages().size(), 2u);
        EXPECT_EQ(messages.messages()[0].text,
                  "Cannot create directory for queued message!\nCheck if Disk is full!");
        EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Error);
        EXPECT_EQ(messages.messages()[0].buttons,
                  platform::buttons::kRetry | platform::buttons::kIgnore);
        ASSERT_EQ(dialogs.saveRequests().size(), requests + 1);
        EXPECT_EQ(dialogs.saveRequests().back().initialFolder, impossible);
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "missing"));
        Mail_Destroy();
    }
}

TEST_F(ProgramBackends, MissingEmailKeyIsReportedBeforeSaving) {
    // Only the recipient database key exists: no EmailSystem key at all.
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Attachment(attachment.c_str()), 0);
    EXPECT_EQ(Mail_SendMail(""), 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Error reading Registry!\nPlease run installation again.");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Error);
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveRequests()[0].initialFolder, "");
}

TEST_F(ProgramBackends, MissingAttachmentIsNotFound) {
    createMail(0);
    ASSERT_EQ(Mail_Attachment(temp.str("gone.zga").c_str()), 0);
    EXPECT_EQ(Mail_SendMail(""), 11);
    EXPECT_TRUE(dialogs.saveRequests().empty());
}

TEST_F(ProgramBackends, NetscapeStartsOnTheJoinedAddresses) {
    setEudora();
    writeFile(nicknamePath(), "alias ann ann@x\nalias bob bob@y\n");
    const std::string program = writeRecordingProgram(temp.path() / "net scape", runs);
    // The configured text is split like a command line; quotes are honoured.
    setString(platform::kEmailSystemKey, "ExeName", "'" + program + "' -compose \"a b\"");
    createMail(5);
    chooseRecipients({0, 1});
    EXPECT_EQ(Mail_SendMail(""), 0); // the save dialog is cancelled; Netscape still starts
    ASSERT_TRUE(waitForFiles(runs, 1));
    EXPECT_EQ(recordedRuns(runs), std::vector<std::string>{"-compose\na b\nmailto:ann@x,bob@y\n"});
}

TEST_F(ProgramBackends, NetscapeThatCannotStartIsReported) {
    setEudora();
    setString(platform::kEmailSystemKey, "ExeName", temp.str("no-such-program"));
    createMail(5);
    EXPECT_EQ(Mail_SendMail(""), 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Unable to run your Netscape E-mail program!");
}

TEST_F(ProgramBackends, NetscapeWithoutExeNameIsReported) {
    setType(5);
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Attachment(attachment.c_str()), 0);
    EXPECT_EQ(Mail_SendMail(""), 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Error reading E-mail information from the\nregistry.  Please reinstall the Zinga "
              "program.");
}
