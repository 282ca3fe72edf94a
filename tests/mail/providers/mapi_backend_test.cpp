// The Simple MAPI back-end through the mail library's exports, over our provider
// library and a local SMTP server.

#include "provider_test_support.h"

#include <mail/mail.h>
#include <mail/mapi_backend.h>
#include <platform/message_recorder.h>

#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace provider_test;

class MapiBackend : public mail_test::MailEnvironment {
protected:
    void SetUp() override {
        MailEnvironment::SetUp();
        setEnv("ZMAPI_HOME", temp.str("profile"));
        fs::create_directories(temp.path() / "profile");
        writeFile(temp.path() / "profile" / "contacts.txt",
                  "Ann\tann@example.com\nBob\tbob@example.com\nCarol\tcarol@example.com\n");
        setType(2);
        setString(platform::kEmailSystemKey, "MapiLibrary", ZMAPI_LIBRARY_PATH);
        mail::resetMapiLibrary();
        attachment = temp.str("tempmail.zga");
        writeFile(attachment, sampleAttachment(20000));
    }
    void TearDown() override {
        Mail_Logoff(0);
        Mail_Destroy();
        mail::resetMapiLibrary();
    }
    void writeAccount(const std::string& url) {
        writeFile(temp.path() / "profile" / "account.conf",
                  "SmtpUrl=" + url + "\nUser=\nFrom=Jane <jane@example.com>\n");
    }
    // Picks the contacts at `rows` in the provider's address book and presses OK.
    static void pick(std::vector<int> rows) {
        whenShown("zmapiAddressDialog", [rows](QDialog& dialog) {
            auto* list = dialog.findChild<QTreeWidget*>("contactList");
            for (int row : rows)
                list->topLevelItem(row)->setSelected(true);
            dialog.findChild<QPushButton*>("okButton")->click();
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

    platform::MessageRecorder messages;
    std::string attachment;
};

TEST_F(MapiBackend, AnimationTravelsToTheSmtpServerIntact) {
    SmtpServer server(temp.path() / "inbox");
    ASSERT_TRUE(server.running()) << kNoServer;
    writeAccount(server.url());
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    pick({1});
    ASSERT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(recipientAddress(), "bob@example.com");
    EXPECT_EQ(recipientName(), "Bob");
    ASSERT_EQ(Mail_Attachment(attachment.c_str()), 0);
    Mail_SetTempName("Greeting.zga");
    whenShown("zmapiComposeWindow",
              [](QDialog& window) { window.findChild<QPushButton*>("sendButton")->click(); });
    ASSERT_EQ(Mail_SendMail("Hello Bob, here is your card."), 0);
    EXPECT_EQ(Mail_UpdateRecip(1), 0);
    EXPECT_TRUE(messages.messages().empty());

    auto delivered = server.messages();
    ASSERT_EQ(delivered.size(), 1u);
    ReadMail mail = readMail(delivered[0], temp.path() / "scratch");
    ASSERT_TRUE(mail.ok);
    EXPECT_EQ(mail.headers["To"], "Bob <bob@example.com>");
    EXPECT_EQ(mail.body, "Hello Bob, here is your card.");
    EXPECT_EQ(mail.attachmentName, "Greeting.zga");
    EXPECT_EQ(mail.attachment, readFile(attachment));
    EXPECT_EQ(Mail_Logoff(0), 0);
}

TEST_F(MapiBackend, ExactlyOneRecipientIsKept) {
    writeAccount("smtp://127.0.0.1:1");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    // First nobody is chosen, then three people.
    whenShown("zmapiAddressDialog", [](QDialog& dialog) {
        pick({2, 0, 1});
        dialog.findChild<QPushButton*>("okButton")->click();
    });
    ASSERT_EQ(Mail_AddrBook(0), 0);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].text, "Please Select ONE recipient!");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Warning);
    EXPECT_EQ(messages.messages()[0].buttons, platform::buttons::kOK);
    EXPECT_EQ(messages.messages()[1].text, "Zinga only supports one recipient!");
    // The first of the three in the book's order.
    EXPECT_EQ(recipientAddress(), "ann@example.com");
    EXPECT_EQ(recipientName(), "Ann");
}

TEST_F(MapiBackend, CancelsAreUserAborts) {
    writeAccount("smtp://127.0.0.1:1");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    EXPECT_EQ(Mail_Logon(0), 0); // already logged on
    whenShown("zmapiAddressDialog",
              [](QDialog& dialog) { dialog.findChild<QPushButton*>("cancelButton")->click(); });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    pick({0});
    ASSERT_EQ(Mail_AddrBook(0), 0);
    Mail_Attachment(attachment.c_str());
    Mail_SetTempName("card.zga");
    whenShown("zmapiComposeWindow",
              [](QDialog& window) { window.findChild<QPushButton*>("cancelButton")->click(); });
    EXPECT_EQ(Mail_SendMail("note"), 1);
    Mail_Attachment(temp.str("gone.zga").c_str());
    EXPECT_EQ(Mail_SendMail("note"), 11);
    EXPECT_STREQ(Mail_ErrorMsg(11), "Attachment file not found");
}

TEST_F(MapiBackend, LogonFailureIsReportedAndTriedAgain) {
    // No account: the provider's logon window opens; the user cancels it.
    ASSERT_EQ(Mail_Create(), 0);
    whenShown("zmapiLogonDialog",
              [](QDialog& dialog) { dialog.findChild<QPushButton*>("cancelButton")->click(); });
    EXPECT_EQ(Mail_Logon(0), 1);
    writeAccount("smtp://127.0.0.1:1");
    EXPECT_EQ(Mail_Logon(0), 0);
}

TEST_F(MapiBackend, WithoutTheProviderEveryCallIsAUserAbort) {
    setString(platform::kEmailSystemKey, "MapiLibrary", temp.str("nowhere/libzmapi.so"));
    mail::resetMapiLibrary();
    ASSERT_EQ(Mail_Create(), 0);
    EXPECT_EQ(Mail_Logon(0), 1);
    EXPECT_EQ(Mail_AddrBook(0), 1);
    Mail_Attachment(attachment.c_str());
    Mail_SetTempName("card.zga");
    EXPECT_EQ(Mail_SendMail("note"), 1);
    EXPECT_EQ(recipientAddress(), "");
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
