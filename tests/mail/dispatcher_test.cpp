// The Mail_ exports and the dispatcher, with fake MAPI and VIM back-ends.

#include "mail_test_support.h"

#include <all_mail.h>
#include <mail.h>
#include <mail_backend.h>
#include <platform/dialogs.h>
#include <platform/message_recorder.h>

#include <QCheckBox>
#include <QLabel>

#include <cstring>

using namespace mail_test;

namespace {

struct Call {
    std::string operation;
    std::string detail;
};

// What the fake back-ends do and saw.
struct FakeScript {
    int logonResult = 0;
    int logoffResult = 0;
    int addressResult = 0;
    int sendResult = 0;
    std::string address = "pat@example.com";
    std::string name = "Pat";
    std::vector<Call> calls;
};
FakeScript g_fake;

class FakeBackend final : public mail::TMail {
public:
    int Logon(mail::UiParam ui) override {
        g_fake.calls.push_back({"Logon", std::to_string(ui)});
        return g_fake.logonResult;
    }
    int Logoff(mail::UiParam ui) override {
        g_fake.calls.push_back({"Logoff", std::to_string(ui)});
        return g_fake.logoffResult;
    }
    int Send(const std::string& note, const std::string& path, const std::string& name) override {
        g_fake.calls.push_back({"Send", note + "|" + path + "|" + name});
        return g_fake.sendResult;
    }
    int AddressBook(mail::UiParam ui) override {
        g_fake.calls.push_back({"AddressBook", std::to_string(ui)});
        return g_fake.addressResult;
    }
    std::string recipientAddress() const override { return g_fake.address; }
    std::string recipientName() const override { return g_fake.name; }
    void setRecipient(const std::string& address, const std::string& name) override {
        g_fake.calls.push_back({"setRecipient", address + "|" + name});
    }
};

std::unique_ptr<mail::TMail> makeFake() {
    return std::make_unique<FakeBackend>();
}

std::vector<std::string> operations() {
    std::vector<std::string> out;
    for (const Call& call : g_fake.calls)
        out.push_back(call.operation);
    return out;
}

class Dispatcher : public MailEnvironment {
protected:
    void SetUp() override {
        MailEnvironment::SetUp();
        g_fake = FakeScript{};
        m_previousMapi = mail::setBackendFactory(mail::BackendKind::Mapi, &makeFake);
        m_previousVim = mail::setBackendFactory(mail::BackendKind::Vim, &makeFake);
    }
    void TearDown() override {
        Mail_Destroy();
        mail::setBackendFactory(mail::BackendKind::Mapi, m_previousMapi);
        mail::setBackendFactory(mail::BackendKind::Vim, m_previousVim);
    }
    void create(std::uint32_t type) {
        setType(type);
        ASSERT_EQ(Mail_Create(), 0);
    }

    platform::MessageRecorder messages;
    platform::ScriptedDialogs dialogs;

private:
    mail::BackendFactory m_previousMapi = nullptr;
    mail::BackendFactory m_previousVim = nullptr;
};

} // namespace

TEST_F(Dispatcher, CreateAndDestroyFollowTheInstanceRules) {
    setType(2);
    EXPECT_EQ(Mail_Create(), 0);
    mail::TAllMail* first = mail::instance();
    EXPECT_EQ(Mail_Create(), 199);
    EXPECT_EQ(mail::instance(), first);
    EXPECT_EQ(Mail_Destroy(), 0);
    EXPECT_EQ(mail::instance(), nullptr);
    EXPECT_EQ(Mail_Destroy(), 199);
    EXPECT_EQ(Mail_Create(), 0);
}

TEST_F(Dispatcher, CallsWithoutAnInstance) {
    char buffer[MAIL_RECIPIENT_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(Mail_Logon(0), 0);
    EXPECT_EQ(Mail_checkRecipient(), 0);
    EXPECT_EQ(Mail_Logoff(0), 199);
    EXPECT_EQ(Mail_AddrBook(0), 199);
    EXPECT_EQ(Mail_AutoAddress(0), 199);
    EXPECT_EQ(Mail_Attachment("/tmp/x.zga"), 199);
    EXPECT_EQ(Mail_SendMail("note"), 199);
    EXPECT_EQ(Mail_GetRecipAddr(buffer), 1);
    EXPECT_EQ(Mail_GetRecipNickName(buffer), 1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(Mail_UpdateRecip(1), 199);
    Mail_SetTempName("x.zga");      // does nothing
    Mail_SetGlobalStrings(nullptr); // does nothing
    EXPECT_STREQ(Mail_ErrorMsg(0), "Successful");
    EXPECT_TRUE(g_fake.calls.empty());
    EXPECT_TRUE(messages.messages().empty());
}

TEST(MailErrorMsg, GivesTheTextOfEveryCode) {
    const std::pair<int, const char*> table[] = {
        {0, "Successful"},
        {1, "Abort by User"},
        {2, "General Failure"},
        {3, "Logon Failed"},
        {4, "Disk Full"},
        {5, "Insufficient Memory"},
        {6, "Access Denied"},
        {7, "Unknown error"},
        {8, "Too Many Sessions"},
        {9, "Too Many Files Opened"},
        {10, "Too Many Recipients"},
        {11, "Attachment file not found"},
        {12, "Can not open Attachment file"},
        {13, "Can not write to Attachment file"},
        {14, "Recipient not found"},
        {15, "Bad Recipient Type"},
        {16, "No message found"},
        {17, "Invalid message"},
        {18, "Text too large"},
        {19, "Invalid Session"},
        {20, "Type not supported"},
        {21, "Ambiguous Recipient"},
        {22, "Message in use"},
        {23, "Network Failure"},
        {24, "Invalid Editfields"},
        {25, "Invalid Recipients"},
        {26, "Not supported"},
        {27, "Unknown error"},
        {197, "Unknown error"},
        {198, "Database error"},
        {199, "Null Error"},
        {200, "Unknown error"},
        {-1, "Send Player"},
        {-2, "Send No Player"},
        {-3, "UNKNOWN ERROR"},
        {-10, "UNKNOWN ERROR"},
        {INT32_MIN, "UNKNOWN ERROR"},
    };
    for (const auto& [code, text] : table)
        EXPECT_STREQ(Mail_ErrorMsg(code), text) << code;
}

TEST_F(Dispatcher, TypeIsTheFirstByteOfEmailType) {
    ASSERT_EQ(
        registry.writeBinary(platform::kEmailSystemKey, "EmailType", {0x05, 0x01, 0x00, 0x00}),
        platform::RegistryStatus::Ok);
    ASSERT_EQ(Mail_Create(), 0);
    EXPECT_EQ(mail::instance()->type(), 5);
    Mail_Destroy();

    setType(0x0104); // the low byte counts
    ASSERT_EQ(Mail_Create(), 0);
    EXPECT_EQ(mail::instance()->type(), 4);
}

TEST_F(Dispatcher, MissingOrOversizedEmailTypeSelectsManualSilently) {
    ASSERT_EQ(Mail_Create(), 0); // no EmailType at all
    EXPECT_EQ(mail::instance()->type(), 0);
    Mail_Destroy();
    ASSERT_EQ(registry.writeBinary(platform::kEmailSystemKey, "EmailType", {2, 0, 0, 0, 0}),
              platform::RegistryStatus::Ok); // does not fit the 4-byte buffer
    ASSERT_EQ(Mail_Create(), 0);
    EXPECT_EQ(mail::instance()->type(), 0);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Dispatcher, TypeWithoutMailSystemDoesNothingButSaves) {
    create(9);
    EXPECT_EQ(Mail_Logon(1234), 0);
    EXPECT_EQ(Mail_AddrBook(1234), 0);
    EXPECT_EQ(dialogs.modalCount(), 0);
    char buffer[MAIL_RECIPIENT_BUFFER_SIZE] = "x";
    EXPECT_EQ(Mail_GetRecipAddr(buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Mail_GetRecipNickName(buffer), 0);
    EXPECT_STREQ(buffer, "");

    const std::string attachment = temp.str("tempmail.zga");
    writeFile(attachment, "ZGA");
    EXPECT_EQ(Mail_Attachment(attachment.c_str()), 0);
    EXPECT_EQ(Mail_SendMail("hello"), 0); // the save dialog is cancelled
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveRequests()[0].title, "Save Attachment File");
    EXPECT_EQ(Mail_Logoff(0), 0);
    EXPECT_TRUE(g_fake.calls.empty());
}

TEST_F(Dispatcher, MapiLogonIsMadeOnceAndLogoffOnlyAfterIt) {
    create(2);
    EXPECT_EQ(Mail_Logoff(7), 0); // not logged on: nothing called
    EXPECT_TRUE(g_fake.calls.empty());
    EXPECT_EQ(Mail_Logon(7), 0);
    EXPECT_EQ(Mail_Logon(7), 0);
    EXPECT_EQ(operations(), std::vector<std::string>{"Logon"});
    EXPECT_EQ(g_fake.calls[0].detail, "7");
    g_fake.logoffResult = 19;
    EXPECT_EQ(Mail_Logoff(8), 19);
    EXPECT_FALSE(mail::instance()->loggedOn());
    EXPECT_EQ(Mail_Logoff(8), 0);
    EXPECT_EQ(operations(), (std::vector<std::string>{"Logon", "Logoff"}));
}

TEST_F(Dispatcher, FailedLogonIsTriedAgain) {
    for (std::uint32_t type : {3u, 4u}) {
        create(type);
        g_fake = FakeScript{};
        g_fake.logonResult = type == 4 ? -3 : 3;
        EXPECT_EQ(Mail_Logon(0), g_fake.logonResult);
        EXPECT_FALSE(mail::instance()->loggedOn());
        g_fake.logonResult = 0;
        EXPECT_EQ(Mail_Logon(0), 0);
        EXPECT_TRUE(mail::instance()->loggedOn());
        EXPECT_EQ(operations(), (std::vector<std::string>{"Logon", "Logon"}));
        Mail_Destroy();
    }
}

TEST_F(Dispatcher, MapiAddressBookAndSendPassThrough) {
    create(2);
    g_fake.addressResult = 1;
    EXPECT_EQ(Mail_AddrBook(42), 1);
    g_fake.addressResult = 0;
    EXPECT_EQ(Mail_AddrBook(42), 0);

    char buffer[MAIL_RECIPIENT_BUFFER_SIZE];
    EXPECT_EQ(Mail_GetRecipAddr(buffer), 0);
    EXPECT_STREQ(buffer, "pat@example.com");
    EXPECT_EQ(Mail_GetRecipNickName(buffer), 0);
    EXPECT_STREQ(buffer, "Pat");

    EXPECT_EQ(Mail_Attachment("/tmp/abc123.zga"), 0);
    Mail_SetTempName("Greeting.zga");
    g_fake.sendResult = 23;
    EXPECT_EQ(Mail_SendMail("Hello there"), 23);
    EXPECT_EQ(g_fake.calls.back().operation, "Send");
    EXPECT_EQ(g_fake.calls.back().detail, "Hello there|/tmp/abc123.zga|Greeting.zga");
}

TEST_F(Dispatcher, VimSendGetsTheRecipientFirst) {
    create(4);
    EXPECT_EQ(Mail_Attachment("/tmp/a.zga"), 0);
    Mail_SetTempName("a.zga");
    EXPECT_EQ(Mail_SendMail("ignored"), 0);
    EXPECT_EQ(operations(), (std::vector<std::string>{"setRecipient", "Send"}));
    EXPECT_EQ(g_fake.calls[0].detail, "pat@example.com|Pat");
}

TEST_F(Dispatcher, MissingBackEndsAnswerAsMissingLibraries) {
    mail::setBackendFactory(mail::BackendKind::Mapi, nullptr);
    mail::setBackendFactory(mail::BackendKind::Vim, nullptr);
    create(2);
    EXPECT_EQ(Mail_Logon(0), 1);
    EXPECT_EQ(Mail_AddrBook(0), 1);
    EXPECT_EQ(Mail_SendMail(""), 1);
    Mail_Destroy();
    create(4);
    EXPECT_EQ(Mail_Logon(0), -10);
}

TEST_F(Dispatcher, RecipientTextsAreCutToTheBuffer) {
    create(2);
    g_fake.address = std::string(400, 'a');
    char buffer[MAIL_RECIPIENT_BUFFER_SIZE + 8];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(Mail_GetRecipAddr(buffer), 0);
    EXPECT_EQ(std::strlen(buffer), MAIL_RECIPIENT_BUFFER_SIZE - 1u);
    EXPECT_EQ(buffer[MAIL_RECIPIENT_BUFFER_SIZE], 'Z');
}

TEST_F(Dispatcher, AutoAddressShowsTheLogonFailure) {
    create(2);
    g_fake.logonResult = 3;
    EXPECT_EQ(Mail_AutoAddress(0), 3);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Logon Failed");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Plain);
    EXPECT_EQ(messages.messages()[0].buttons, platform::buttons::kOK);
    EXPECT_EQ(operations(), std::vector<std::string>{"Logon"});
}

TEST_F(Dispatcher, AutoAddressWithCancelledAddressBookShowsNoRecommendation) {
    create(2);
    g_fake.addressResult = 1;
    EXPECT_EQ(Mail_AutoAddress(0), 1);
    EXPECT_EQ(dialogs.modalCount(), 0);
    EXPECT_EQ(operations(), (std::vector<std::string>{"Logon", "AddressBook"}));
}

TEST_F(Dispatcher, AutoAddressEndsWithTheRecommendation) {
    create(2);
    dialogs.drive([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Send Player Notification");
        click(dialog, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AutoAddress(0), -1); // pat is not known: WITH is recommended
    EXPECT_EQ(dialogs.modalCount(), 1);
}

namespace {
struct Recommendation {
    std::string address;
    std::string name;
    std::vector<std::pair<std::string, int>> known; // recorded recipients and flags
    bool checked;
    std::string message;
    std::string recommendation;
};
} // namespace

TEST_F(Dispatcher, RecommendationNamesTheFirstRecipientWithoutPlayer) {
    const Recommendation cases[] = {
        {"a@x", "Ann", {}, true, "Ann has NO player!", "Recommendation : Send WITH Player."},
        {"a@x",
         "Ann",
         {{"a@x", 1}},
         false,
         "Ann has the player already!",
         "Recommendation : Send WITHOUT Player."},
        {"a@x",
         "Ann",
         {{"a@x", 0}},
         true,
         "Ann has NO player!",
         "Recommendation : Send WITH Player."},
        {"a@x,b@x",
         "Ann,Bob",
         {{"a@x", 1}},
         true,
         "Bob has NO player!",
         "Recommendation : Send WITH Player."},
        {"a@x,b@x",
         "Ann,Bob",
         {{"a@x", 1}, {"b@x", 1}},
         false,
         "Ann has the player already!",
         "Recommendation : Send WITHOUT Player."},
        {"nobody@x",
         "",
         {},
         false,
         " has the player already!",
         "Recommendation : Send WITHOUT Player."},
        {"A@X",
         "Ann",
         {{"a@x", 1}},
         true,
         "Ann has NO player!",
         "Recommendation : Send WITH Player."},
    };
    create(2);
    for (const Recommendation& c : cases) {
        for (const auto& [address, flag] : c.known) {
            g_fake.address = address;
            Mail_UpdateRecip(flag);
        }
        g_fake.address = c.address;
        g_fake.name = c.name;
        dialogs.drive([&](QDialog& dialog) {
            EXPECT_EQ(child<QCheckBox>(dialog, "IDC_CBOX")->isChecked(), c.checked) << c.message;
            EXPECT_EQ(child<QLabel>(dialog, "IDC_MSG")->text().toStdString(), c.message);
            EXPECT_EQ(child<QLabel>(dialog, "IDC_RECOM")->text().toStdString(), c.recommendation);
            EXPECT_EQ(child<QCheckBox>(dialog, "IDC_CBOX")->text(),
                      "Include Player with animation file.");
            click(dialog, "IDC_CANCEL");
        });
        EXPECT_EQ(Mail_checkRecipient(), -3);
        // Start each case from a fresh database.
        Mail_Destroy();
        std::filesystem::remove(databasePath());
        ASSERT_EQ(Mail_Create(), 0);
    }
}

TEST_F(Dispatcher, SendWithPlayerTicksTheKnownRecipient) {
    create(2);
    g_fake.address = "a@x";
    Mail_UpdateRecip(0);
    dialogs.drive([](QDialog& dialog) { click(dialog, "IDC_SEND"); });
    EXPECT_EQ(Mail_checkRecipient(), -1);
    EXPECT_EQ(mail::instance()->recipients().HasPlayer("a@x"), 1);

    dialogs.drive([](QDialog& dialog) {
        child<QCheckBox>(dialog, "IDC_CBOX")->setChecked(false);
        click(dialog, "IDC_SEND");
    });
    EXPECT_EQ(Mail_checkRecipient(), -2);
    dialogs.drive([](QDialog& dialog) { dialog.reject(); }); // closed by the window
    EXPECT_EQ(Mail_checkRecipient(), -3);
}

TEST_F(Dispatcher, UpdateRecipAddsThenSetsTheFlag) {
    create(2);
    g_fake.address = "new@example.com";
    const auto before = std::filesystem::file_size(databasePath());
    EXPECT_EQ(Mail_UpdateRecip(0x101), 0); // the low byte is the flag
    EXPECT_EQ(std::filesystem::file_size(databasePath()), before + 114);
    EXPECT_EQ(mail::instance()->recipients().HasPlayer("new@example.com"), 1);
    EXPECT_EQ(Mail_UpdateRecip(0), 0); // rewritten in place
    EXPECT_EQ(std::filesystem::file_size(databasePath()), before + 114);
    EXPECT_EQ(mail::instance()->recipients().HasPlayer("new@example.com"), 0);
}

namespace {
std::vector<std::string> g_keysSeen;
const char* nullLookup(const char* key) {
    g_keysSeen.emplace_back(key);
    return nullptr;
}
const char* echoLookup(const char* key) {
    static std::string text;
    text = std::string("<") + key + ">";
    return text.c_str();
}
} // namespace

TEST_F(Dispatcher, GlobalStringsHoldTheNinetyNineKeysInOrder) {
    create(0);
    g_keysSeen.clear();
    Mail_SetGlobalStrings(&nullLookup);
    const auto& lines = mail::instance()->globalStrings();
    ASSERT_EQ(lines.size(), 99u);
    ASSERT_EQ(g_keysSeen.size(), 99u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], g_keysSeen[i] + "=");
    }
    EXPECT_EQ(lines.front(), "AddrBookCaption=");
    EXPECT_EQ(lines[44], "Successful=");
    EXPECT_EQ(lines.back(), "AnimationSent=");

    Mail_SetGlobalStrings(&echoLookup); // the table is cleared first
    ASSERT_EQ(mail::instance()->globalStrings().size(), 99u);
    EXPECT_EQ(mail::instance()->globalStrings()[1], "AddrBookNickname=<AddrBookNickname>");
    Mail_SetGlobalStrings(nullptr); // does nothing
    EXPECT_EQ(mail::instance()->globalStrings().size(), 99u);
}

TEST_F(Dispatcher, UnusableDatabaseFailsCreation) {
    setString(platform::kRecipientDatabaseKey, "Recip", temp.str("missing-folder") + "/");
    EXPECT_EQ(Mail_Create(), 198);
    EXPECT_EQ(mail::instance(), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("Cannot create file"), std::string::npos);
}
