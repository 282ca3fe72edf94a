// The cc:Mail VIM back-end through the mail library's exports, over our provider
// library and a post-office folder made in the test: logon, the address book, and
// a real delivery from one post-office user into the other's Maildir.

#include "provider_test_support.h"

#include <mail/mail.h>
#include <mail/vim_backend.h>
#include <platform/dialogs.h>
#include <platform/message_recorder.h>

#include <post_office.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace provider_test;
using mail_test::click;

class VimBackend : public mail_test::MailEnvironment {
protected:
    void SetUp() override {
        MailEnvironment::SetUp();
        office = temp.path() / "po";
        ASSERT_EQ(zvim::PostOffice::create(office, "Head Office"), 0);
        zvim::PostOffice po(office);
        ASSERT_EQ(po.addUser("Ann Lee", "secret", "Sales"), 0);
        ASSERT_EQ(po.addUser("Bob", "", "Support"), 0);
        setenv("ZVIM_CONFIG", temp.str("ccmail.conf").c_str(), 1);
        configure("Ann Lee");
        setType(4);
        setString(mail::kCcMailProfileKey, "ProgramPath", ZVIM_LIBRARY_FOLDER);
        attachment = temp.str("tempmail.zga");
        writeFile(attachment, sampleAttachment(30000));
    }
    void TearDown() override {
        Mail_Logoff(0);
        Mail_Destroy();
    }
    // The provider's defaults: the post office and the user who logs on.
    void configure(const std::string& user) {
        writeFile(temp.path() / "ccmail.conf",
                  "PostOffice=" + office.string() + "\nUser=" + user + "\n");
    }
    // Answers the login dialog with a password.
    void login(const std::string& password) {
        dialogs.drive([password](QDialog& dialog) {
            ASSERT_EQ(dialog.objectName(), "TMailLoginDlg");
            EXPECT_EQ(dialog.windowTitle(), "Mail Login");
            mail_test::child<QLineEdit>(dialog, "IDC_PASSWORD")
                ->setText(QString::fromStdString(password));
            click(dialog, "OKButton");
        });
    }
    // Picks the row named `who` in the book `book` of the address-book dialog and
    // presses "&Send".
    void choose(const std::string& book, const std::string& who) {
        dialogs.drive([book, who](QDialog& dialog) {
            ASSERT_EQ(dialog.objectName(), "TVIMAddrBook");
            EXPECT_EQ(dialog.windowTitle(), "Send To:");
            auto* books = mail_test::child<QTreeWidget>(dialog, "IDC_AddrBooks");
            auto* rows = mail_test::child<QTreeWidget>(dialog, "IDC_AddrBookEntities");
            auto nodes = books->findItems(QString::fromStdString(book), Qt::MatchExactly);
            ASSERT_EQ(nodes.size(), 1);
            books->setCurrentItem(nodes[0]);
            auto found = rows->findItems(QString::fromStdString(who), Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            rows->setCurrentItem(found[0]);
            click(dialog, "OKButton");
        });
    }
    std::string recipientAddress() {
        char buffer[MAIL_RECIPIENT_BUFFER_SIZE] = {};
        Mail_GetRecipAddr(buffer);
        return buffer;
    }
    std::string recipientName() {
        char buffer[MAIL_RECIPIENT_BUFFER_SIZE] = {};
        Mail_GetRecipNickName(buffer);
        return buffer;
    }
    std::vector<fs::path> inbox(const std::string& user) {
        return SmtpServer::filesIn(zvim::PostOffice(office).maildir(user) / "new");
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages.messages())
            out.push_back(m.text);
        return out;
    }

    fs::path office;
    std::string attachment;
    platform::MessageRecorder messages;
    platform::ScriptedDialogs dialogs;
};

TEST_F(VimBackend, AnimationLandsInTheOtherUsersMaildirAndBack) {
    ASSERT_EQ(Mail_Create(), 0);
    // Ann needs her password: the login dialog asks for it.
    login("secret");
    choose("Directory", "Bob");
    dialogs.drive([](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), "TIDD_SENDPLAYER");
        click(dialog, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AutoAddress(0), -1); // Bob has no player yet
    EXPECT_EQ(recipientName(), "Bob");
    EXPECT_EQ(recipientAddress(), "Bob");
    ASSERT_EQ(Mail_Attachment(attachment.c_str()), 0);
    Mail_SetTempName("Greeting.zga");
    ASSERT_EQ(Mail_SendMail("not used"), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Your animation has been sent!"});
    EXPECT_EQ(Mail_UpdateRecip(1), 0);

    auto delivered = inbox("Bob");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(inbox("Ann Lee").empty());
    ReadMail mail = readMail(delivered[0], temp.path() / "scratch");
    ASSERT_TRUE(mail.ok);
    EXPECT_NE(mail.headers["From"].find("Ann Lee"), std::string::npos);
    EXPECT_NE(mail.headers["To"].find("Bob"), std::string::npos);
    EXPECT_FALSE(mail.headers["Date"].empty());
    EXPECT_FALSE(mail.headers["Message-ID"].empty());
    EXPECT_EQ(mail.attachmentName, "Greeting.zga");
    EXPECT_EQ(mail.attachment, readFile(attachment));
    ASSERT_EQ(Mail_Logoff(0), 0);
    ASSERT_EQ(Mail_Destroy(), 0);

    // Bob answers from the same post office; he has no password, so no login
    // dialog is shown.
    configure("Bob");
    messages.clear();
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    EXPECT_EQ(dialogs.modalCount(), 3);
    choose("Directory", "Ann Lee");
    ASSERT_EQ(Mail_AddrBook(0), 0);
    const std::string reply = temp.str("reply.zga");
    writeFile(reply, sampleAttachment(777));
    Mail_Attachment(reply.c_str());
    Mail_SetTempName("Thanks.zga");
    ASSERT_EQ(Mail_SendMail(""), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Your animation has been sent!"});
    auto answered = inbox("Ann Lee");
    ASSERT_EQ(answered.size(), 1u);
    ReadMail back = readMail(answered[0], temp.path() / "scratch");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.attachmentName, "Thanks.zga");
    EXPECT_EQ(back.attachment, readFile(reply));
    EXPECT_EQ(inbox("Bob").size(), 1u);
}

TEST_F(VimBackend, LogonFailuresGiveTheirCodesAndAreTriedAgain) {
    ASSERT_EQ(Mail_Create(), 0);

    // No cc:Mail folder in the profile.
    ASSERT_EQ(registry.deleteValue(mail::kCcMailProfileKey, "ProgramPath"),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(Mail_Logon(0), 3);
    // A folder without the provider library.
    setString(mail::kCcMailProfileKey, "ProgramPath", temp.str("empty"));
    EXPECT_EQ(Mail_Logon(0), -10);
    EXPECT_STREQ(Mail_ErrorMsg(-10), "UNKNOWN ERROR");
    setString(mail::kCcMailProfileKey, "ProgramPath", ZVIM_LIBRARY_FOLDER);
    // The login dialog cancelled.
    dialogs.drive([](QDialog& dialog) { click(dialog, "CancelButton"); });
    EXPECT_EQ(Mail_Logon(0), -3);
    // A wrong password.
    login("wrong");
    EXPECT_EQ(Mail_Logon(0), 3);
    // Logging off while logged off calls nothing.
    EXPECT_EQ(Mail_Logoff(0), 0);

    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[0].text, "Unable to locate cc:Mail directory!");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Plain);
    EXPECT_EQ(messages.messages()[1].text.rfind("Unable to load VIM32.DLL\nError code = ", 0), 0u);
    EXPECT_EQ(messages.messages()[2].text, "Unable to Open mail session!\nError code = 11");

    // Every failure was tried afresh; now the right password logs on once.
    login("secret");
    EXPECT_EQ(Mail_Logon(0), 0);
    EXPECT_EQ(Mail_Logon(0), 0);
    EXPECT_EQ(dialogs.modalCount(), 3);
}

TEST_F(VimBackend, AddressBookNeedsARowAndCancelIsAUserAbort) {
    configure("Bob");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    // "&Send" with no row selected keeps the dialog open; then the user cancels.
    dialogs.drive([](QDialog& dialog) {
        auto* rows = mail_test::child<QTreeWidget>(dialog, "IDC_AddrBookEntities");
        rows->setCurrentItem(nullptr);
        click(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "CancelButton");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{"Please select a recipient!"});
    EXPECT_EQ(recipientAddress(), "");
}

TEST_F(VimBackend, FailedSendIsShownAndReported) {
    configure("Bob");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    choose("Directory", "Ann Lee");
    ASSERT_EQ(Mail_AddrBook(0), 0);
    Mail_Attachment(temp.str("missing.zga").c_str());
    Mail_SetTempName("card.zga");
    EXPECT_EQ(Mail_SendMail(""), 3);
    EXPECT_EQ(texts(), std::vector<std::string>{"Unable to attach animation!\nError code = 4"});
    EXPECT_TRUE(inbox("Ann Lee").empty());
}

} // namespace
