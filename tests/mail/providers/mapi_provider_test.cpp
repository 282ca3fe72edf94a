// The Simple MAPI provider: message building, its profile files, and real sends to
// a local SMTP server, with and without its windows.

#include "provider_test_support.h"

#include <mapi_profile.h>
#include <mime_message.h>
#include <simple_mapi.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace provider_test;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(MimeMessage, Base64LinesAre76CharactersWithCrLf) {
    std::string data = sampleAttachment(1000);
    std::string encoded = zmapi::base64Lines(bytesOf(data));
    std::istringstream in(encoded);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        ++lines;
        if (in.peek() != EOF)
            EXPECT_EQ(line.size(), 76u);
        else
            EXPECT_LE(line.size(), 76u);
    }
    EXPECT_EQ(lines, (1000 + 2) / 3 * 4 / 76 + 1);
    EXPECT_EQ(zmapi::base64Lines(bytesOf("M")), "TQ==\r\n");
    EXPECT_EQ(zmapi::base64Lines(bytesOf("Ma")), "TWE=\r\n");
    EXPECT_EQ(zmapi::base64Lines(bytesOf("Man")), "TWFu\r\n");
    EXPECT_EQ(zmapi::base64Lines(bytesOf("")), "");
}

TEST(MimeMessage, QuotedPrintableKeepsLinesShortAndSafe) {
    std::string text(200, 'a');
    text += "\n.dot\ntrailing \n=\xC3\xA9";
    std::string qp = zmapi::quotedPrintable(text);
    std::istringstream in(qp);
    std::string line;
    while (std::getline(in, line))
        EXPECT_LE(line.size(), 77u); // 76 and the CR
    EXPECT_NE(qp.find("\r\n=2Edot\r\n"), std::string::npos);
    EXPECT_NE(qp.find("trailing=20\r\n"), std::string::npos);
    EXPECT_NE(qp.find("=3D=C3=A9"), std::string::npos);
}

TEST(MimeMessage, HeadersAttachmentAndNoInjection) {
    zmapi::MailMessage m;
    m.from = {"Jane Doe", "jane@example.com"};
    m.to = {{"Bob", "bob@example.com"}};
    m.subject = "Hi\r\nBcc: evil@example.com";
    m.body = "Hello";
    m.attachments = {{"Gr\xC3\xBC\xC3\x9F"
                      "e.zga",
                      {1, 2, 3}}};
    m.date = 1700000000;
    std::string text = zmapi::buildMimeMessage(m);
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("Date: "), std::string::npos);
    EXPECT_NE(text.find("Message-ID: <"), std::string::npos);
    EXPECT_NE(text.find("@example.com>\r\n"), std::string::npos);
    EXPECT_NE(text.find("MIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("To: \"Bob\" <bob@example.com>\r\n"), std::string::npos);
    EXPECT_NE(text.find("filename*=utf-8''Gr%C3%BC%C3%9Fe.zga"), std::string::npos);
    EXPECT_NE(text.find("Content-Transfer-Encoding: base64\r\n"), std::string::npos);
    EXPECT_NE(zmapi::makeMessageId("example.com"), zmapi::makeMessageId("example.com"));
}

TEST(MapiProfile, AccountAndContactsFiles) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case accounts[] = {
        {"SmtpUrl=smtp://a:25\nUser=u\nFrom=Me <me@x.y>\n", true},
        {"# comment\n\nsmtpurl = smtps://a\r\n", true},
        {"Unknown=1\n", true},
        {"no equals sign\n", false},
        {"From=a\x01b\n", false},
    };
    for (const Case& c : accounts)
        EXPECT_EQ(zmapi::parseAccount(bytesOf(c.text)).has_value(), c.ok) << c.text;
    auto account = zmapi::parseAccount(bytesOf("SmtpUrl=smtp://a:25\nUser=u\nFrom=Me <me@x.y>\n"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->smtpUrl, "smtp://a:25");
    EXPECT_EQ(account->user, "u");
    EXPECT_EQ(zmapi::bareAddress(account->from), "me@x.y");
    auto again = zmapi::parseAccount(bytesOf(zmapi::serializeAccount(*account)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->from, account->from);

    const Case contacts[] = {
        {"Bob\tbob@x.y\nCarol Smith\tcarol@x.y\n", true},
        {"Bob bob@x.y\n", false},
        {"Bob\t\n", false},
        {"", true},
    };
    for (const Case& c : contacts)
        EXPECT_EQ(zmapi::parseContacts(bytesOf(c.text)).has_value(), c.ok) << c.text;
    std::vector<zmapi::Contact> list = {
        {"Bob", "bob@x.y"}, {"Bob", "bob2@x.y"}, {"Ann", "ann@x.y"}, {"#1 fan", "fan@x.y"}};
    auto parsed = zmapi::parseContacts(bytesOf(zmapi::serializeContacts(list)));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 4u);
    EXPECT_EQ((*parsed)[3].name, "#1 fan"); // not taken for a comment
    // A tab inside a value survives a save.
    zmapi::Account tabbed{"smtp://a:25", "first\tlast", "x@y.z"};
    auto tabbedAgain = zmapi::parseAccount(bytesOf(zmapi::serializeAccount(tabbed)));
    ASSERT_TRUE(tabbedAgain);
    EXPECT_EQ(tabbedAgain->user, "first\tlast");
    bool ambiguous = false;
    EXPECT_EQ(zmapi::findContact(list, "bob", &ambiguous), nullptr);
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(zmapi::findContact(list, "ANN")->address, "ann@x.y");
    EXPECT_EQ(zmapi::findContact(list, "bob2@x.y")->address, "bob2@x.y");

    auto listed = zmapi::splitAddressList("\"Doe, Jane\" <jane@x.y>, bob@x.y; Ann");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "Doe, Jane");
    EXPECT_EQ(listed[0].address, "jane@x.y");
    EXPECT_EQ(listed[1].address, "bob@x.y");
    EXPECT_EQ(listed[2].name, "Ann");
    EXPECT_TRUE(listed[2].address.empty());
}

class MapiProviderSend : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp.path() / "profile");
        attachmentPath = temp.str("tempmail.zga");
        writeFile(attachmentPath, sampleAttachment());
    }
    void writeAccount(const std::string& url, const std::string& user = "") {
        writeFile(temp.path() / "profile" / "account.conf",
                  "SmtpUrl=" + url + "\nUser=" + user + "\nFrom=Jane Doe <jane@example.com>\n");
    }
    LHANDLE logon(ULONG expected = SUCCESS_SUCCESS, FLAGS flags = MAPI_NEW_SESSION) {
        LHANDLE session = 0;
        EXPECT_EQ(MAPILogon(0, nullptr, nullptr, flags, 0, &session), expected);
        return session;
    }
    // One recipient, the note and the attachment under another name.
    ULONG send(LHANDLE session, FLAGS flags, const char* path = nullptr) {
        MapiRecipDesc recipient{};
        recipient.ulRecipClass = MAPI_TO;
        recipient.lpszName = name.data();
        recipient.lpszAddress = address.data();
        MapiFileDesc file{};
        file.nPosition = MAPI_NO_POSITION;
        std::string p = path ? path : attachmentPath;
        file.lpszPathName = p.data();
        file.lpszFileName = attachmentName.data();
        MapiMessage message{};
        message.lpszNoteText = note.data();
        message.nRecipCount = 1;
        message.lpRecips = &recipient;
        message.nFileCount = 1;
        message.lpFiles = &file;
        return MAPISendMail(session, 0, &message, flags, 0);
    }

    TempFolder temp;
    test_support::ScopedEnv profileHome{"ZMAPI_HOME", temp.str("profile")};
    std::string attachmentPath;
    std::string name = "Bob Smith";
    std::string address = "SMTP:bob@example.com";
    std::string note = "Here is a card for you.\nBye";
    std::string attachmentName = "Birthday Card.zga";
};

TEST_F(MapiProviderSend, DeliversMessageWithAttachmentIntact) {
    SmtpServer server(temp.path() / "inbox");
    ASSERT_TRUE(server.running()) << kNoServer;
    writeAccount(server.url());
    LHANDLE session = logon();
    ASSERT_NE(session, 0u);
    EXPECT_EQ(send(session, 0), SUCCESS_SUCCESS);
    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    ReadMail mail = readMail(messages[0], temp.path() / "scratch");
    ASSERT_TRUE(mail.ok);
    EXPECT_EQ(mail.headers["To"], "Bob Smith <bob@example.com>");
    EXPECT_EQ(mail.headers["From"], "Jane Doe <jane@example.com>");
    EXPECT_FALSE(mail.headers["Date"].empty());
    EXPECT_FALSE(mail.headers["Message-ID"].empty());
    EXPECT_EQ(mail.body, note);
    EXPECT_EQ(mail.attachmentName, attachmentName);
    EXPECT_EQ(mail.attachment, readFile(attachmentPath));
    // The attachment travels in base64 lines of 76 characters (the last may be shorter).
    std::string raw = readFile(messages[0]);
    std::size_t start = raw.find("\n", raw.find("Content-Disposition: attachment"));
    start = raw.find("\n", start + 1) + 1; // past the blank line
    std::istringstream lines(raw.substr(start, raw.find("--=_zinga_", start) - start));
    std::vector<std::size_t> lengths;
    for (std::string line; std::getline(lines, line);)
        lengths.push_back(line.size() - (line.ends_with('\r') ? 1 : 0));
    ASSERT_GT(lengths.size(), 2u);
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], 76u) << "line " << i;
    EXPECT_LE(lengths.back(), 76u);
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), MAPI_E_INVALID_SESSION);
}

TEST_F(MapiProviderSend, ComposeWindowSendsWhatTheUserEdited) {
    SmtpServer server(temp.path() / "inbox");
    ASSERT_TRUE(server.running()) << kNoServer;
    writeAccount(server.url());
    LHANDLE session = logon();
    whenShown("zmapiComposeWindow", [](QDialog& window) {
        EXPECT_EQ(window.findChild<QLineEdit*>("toEdit")->text(),
                  "\"Bob Smith\" <bob@example.com>");
        auto* attachments = window.findChild<QListWidget*>("attachmentList");
        EXPECT_EQ(attachments->item(0)->text(), "Birthday Card.zga");
        window.findChild<QLineEdit*>("subjectEdit")->setText("A card");
        window.findChild<QPushButton*>("sendButton")->click();
    });
    EXPECT_EQ(send(session, MAPI_DIALOG), SUCCESS_SUCCESS);
    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    ReadMail mail = readMail(messages[0], temp.path() / "scratch");
    EXPECT_EQ(mail.headers["Subject"], "A card");
    EXPECT_EQ(mail.attachment, readFile(attachmentPath));
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(MapiProviderSend, ClosingTheComposeWindowIsAUserAbort) {
    SmtpServer server(temp.path() / "inbox");
    writeAccount(server.url());
    LHANDLE session = logon();
    whenShown("zmapiComposeWindow",
              [](QDialog& window) { window.findChild<QPushButton*>("cancelButton")->click(); });
    EXPECT_EQ(send(session, MAPI_DIALOG), MAPI_USER_ABORT);
    EXPECT_TRUE(server.messages().empty());
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(MapiProviderSend, FailuresGiveMapiCodes) {
    // No account and no logon window allowed.
    logon(MAPI_E_LOGIN_FAILURE, MAPI_NEW_SESSION);
    // Nobody listening on the port.
    writeAccount("smtp://127.0.0.1:" + std::to_string(freePort()));
    LHANDLE session = logon();
    EXPECT_EQ(send(session, 0), MAPI_E_NETWORK_FAILURE);
    EXPECT_EQ(send(session, 0, temp.str("missing.zga").c_str()), MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_EQ(send(session + 1000, 0), MAPI_E_INVALID_SESSION);
    address.clear();
    name = "Nobody Known";
    EXPECT_EQ(send(session, 0), MAPI_E_UNKNOWN_RECIPIENT);
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(MapiProviderSend, LogonWindowStoresAccountButNeverThePassword) {
    whenShown("zmapiLogonDialog", [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("smtpUrlEdit")->setText("smtps://mail.example.com:465");
        dialog.findChild<QLineEdit*>("userEdit")->setText("jane");
        dialog.findChild<QLineEdit*>("fromEdit")->setText("Jane <jane@example.com>");
        dialog.findChild<QLineEdit*>("passwordEdit")->setText("s3cret-word");
        dialog.findChild<QPushButton*>("okButton")->click();
    });
    LHANDLE session = logon(SUCCESS_SUCCESS, MAPI_LOGON_UI | MAPI_NEW_SESSION);
    EXPECT_NE(session, 0u);
    std::string stored = readFile(temp.path() / "profile" / "account.conf");
    EXPECT_NE(stored.find("SmtpUrl=smtps://mail.example.com:465"), std::string::npos);
    EXPECT_NE(stored.find("User=jane"), std::string::npos);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    MAPILogoff(session, 0, 0, 0);

    // The user name is known now, the password is not: the window asks again.
    whenShown("zmapiLogonDialog",
              [](QDialog& dialog) { dialog.findChild<QPushButton*>("cancelButton")->click(); });
    logon(MAPI_USER_ABORT, MAPI_LOGON_UI | MAPI_NEW_SESSION);
    // A password given by the caller is enough.
    LHANDLE given = 0;
    char password[] = "pw";
    EXPECT_EQ(MAPILogon(0, nullptr, password, MAPI_NEW_SESSION, 0, &given), SUCCESS_SUCCESS);
    MAPILogoff(given, 0, 0, 0);
}

TEST_F(MapiProviderSend, AddressBookReturnsTheChosenContacts) {
    writeFile(temp.path() / "profile" / "contacts.txt",
              "Ann\tann@example.com\nBob\tbob@example.com\nCarol\tcarol@example.com\n");
    writeAccount("smtp://127.0.0.1:1");
    LHANDLE session = logon();
    whenShown("zmapiAddressDialog", [](QDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>("contactList");
        EXPECT_EQ(list->topLevelItemCount(), 3);
        list->topLevelItem(1)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        // A new contact is saved and chosen.
        dialog.findChild<QLineEdit*>("nameEdit")->setText("Dave");
        dialog.findChild<QLineEdit*>("addressEdit")->setText("dave@example.com");
        dialog.findChild<QPushButton*>("addContactButton")->click();
        list->topLevelItem(1)->setSelected(true);
        dialog.findChild<QPushButton*>("okButton")->click();
    });
    ULONG count = 0;
    MapiRecipDesc* recipients = nullptr;
    ASSERT_EQ(MAPIAddress(session, 0, nullptr, 1, nullptr, 0, nullptr, MAPI_LOGON_UI, 0, &count,
                          &recipients),
              SUCCESS_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(recipients[0].lpszName, "Bob");
    EXPECT_STREQ(recipients[0].lpszAddress, "bob@example.com");
    EXPECT_STREQ(recipients[1].lpszName, "Dave");
    EXPECT_EQ(recipients[0].ulRecipClass, MAPI_TO);
    EXPECT_EQ(MAPIFreeBuffer(recipients), SUCCESS_SUCCESS);
    EXPECT_NE(readFile(temp.path() / "profile" / "contacts.txt").find("Dave\tdave@example.com"),
              std::string::npos);

    whenShown("zmapiAddressDialog",
              [](QDialog& dialog) { dialog.findChild<QPushButton*>("cancelButton")->click(); });
    EXPECT_EQ(MAPIAddress(session, 0, nullptr, 1, nullptr, 0, nullptr, MAPI_LOGON_UI, 0, &count,
                          &recipients),
              MAPI_USER_ABORT);
    EXPECT_EQ(MAPIAddress(session, 0, nullptr, 5, nullptr, 0, nullptr, 0, 0, &count, &recipients),
              MAPI_E_INVALID_EDITFIELDS);
    MAPILogoff(session, 0, 0, 0);
}

} // namespace
