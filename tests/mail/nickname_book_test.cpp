// The nickname file and the nickname address book dialogs.

#include "mail_test_support.h"

#include <address_book_dialog.h>
#include <all_mail.h>
#include <mail.h>
#include <nickname_book.h>
#include <platform/dialogs.h>
#include <platform/message_recorder.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace mail_test;
using mail::NicknameEntry;
using mail::NicknameList;

namespace {

const char* kDefaultFile =
    "alias \"Zinga info\" info@korvane.com\n"
    "note Send e-mail to this address for any information on Zinga or other Korvane Products\n"
    "alias \"Zinga support\" support@korvane.com\n"
    "note Problem with Zinga? Email us! This is the most efficient way to get the answers you "
    "need\n"
    "alias \"Zinga sales\" sales@korvane.com\n"
    "note E-mail us for the latest upgrade or product and buy it on-line!\n";

} // namespace

TEST(NicknameFile, ReadsAliasAndNoteLines) {
    NicknameList list;
    list.parse("note orphan note before any alias\r\n"
               "ALIAS \"Ann Lee\" ann@example.com\r\n"
               "Note Ann's note\r\n"
               "some other line\n"
               "alias bob bob@example.com\n"
               "alias carol\n"
               "alias dave d1@x, d2@x\n"
               "alias \"Eve\n"
               "alias\n"
               "NOTE\n");
    const std::vector<NicknameEntry> expected = {
        {"Ann Lee", "ann@example.com", "Ann's note"},
        {"bob", "bob@example.com", ""},
        {"carol", "", ""},
        {"dave", "d1@x, d2@x", ""},
        {"Eve", "", ""},
        {"", "", ""},
    };
    EXPECT_EQ(list.entries(), expected);
}

TEST(NicknameFile, WritesAliasLinesQuotedWhenNeededAndNotesWhenPresent) {
    NicknameList list;
    list.add({"Ann Lee", "ann@example.com", "a note"});
    list.add({"bob", "bob@example.com", ""});
    EXPECT_EQ(list.serialize(), "alias \"Ann Lee\" ann@example.com\nnote a note\n"
                                "alias bob bob@example.com\n");
    NicknameList again;
    again.parse(list.serialize());
    EXPECT_EQ(again.entries(), list.entries());
}

TEST(NicknameFile, CapacityGrowsByFifty) {
    NicknameList list;
    EXPECT_EQ(list.capacity(), 50u);
    for (int i = 0; i < 48; ++i)
        list.add({"n", "a", ""});
    EXPECT_EQ(list.capacity(), 50u);
    list.add({"n", "a", ""}); // count 49 = capacity - 1
    EXPECT_EQ(list.capacity(), 100u);
    for (int i = 0; i < 200; ++i)
        list.add({"n", "a", ""});
    EXPECT_EQ(list.count(), 249u);
}

TEST(NicknameFile, DefaultListUsesTheMakerAddresses) {
    EXPECT_EQ(mail::defaultNicknameList(mail::MakerAddresses{}).serialize(), kDefaultFile);
}

namespace {

class AddressBook : public MailEnvironment {
protected:
    void SetUp() override {
        MailEnvironment::SetUp();
        setType(0);
        setEudora();
    }
    void TearDown() override { Mail_Destroy(); }

    void createMail() { ASSERT_EQ(Mail_Create(), 0); }

    static QListWidget* list(QDialog& d) { return child<QListWidget>(d, "IDC_LIST"); }
    static QString memo(QDialog& d, const char* name) {
        return child<QPlainTextEdit>(d, name)->toPlainText();
    }
    static void select(QDialog& d, std::initializer_list<int> rows) {
        list(d)->clearSelection();
        for (int row : rows)
            list(d)->item(row)->setSelected(true);
    }

    platform::MessageRecorder messages;
    platform::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(AddressBook, MissingFileIsCreatedWithTheDefaultEntries) {
    createMail();
    dialogs.drive([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Address Book");
        EXPECT_EQ(child<QPushButton>(d, "IDC_SEND")->text(), "&OK");
        ASSERT_EQ(list(d)->count(), 3);
        EXPECT_EQ(list(d)->item(0)->text(), "Zinga info");
        EXPECT_TRUE(list(d)->item(0)->isSelected());
        EXPECT_EQ(memo(d, "IDC_AddrMemo"), "info@korvane.com");
        EXPECT_TRUE(memo(d, "IDC_NoteMemo").startsWith("Send e-mail"));
        EXPECT_TRUE(child<QPlainTextEdit>(d, "IDC_NoteMemo")->isReadOnly());
        list(d)->setCurrentRow(2);
        EXPECT_EQ(memo(d, "IDC_AddrMemo"), "sales@korvane.com");
        click(d, "IDC_CANCEL");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    EXPECT_EQ(readFile(nicknamePath()), kDefaultFile);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(AddressBook, SendAcceptsTheSelectionAndRewritesTheFile) {
    writeFile(nicknamePath(), "alias ann ann@x\nnote first\nignored line\nalias \"Bob B\" bob@x\n"
                              "alias cy cy@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) {
        select(d, {0, 2});
        click(d, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AddrBook(0), 0);
    char buffer[MAIL_RECIPIENT_BUFFER_SIZE];
    Mail_GetRecipAddr(buffer);
    EXPECT_STREQ(buffer, "ann@x,cy@x");
    Mail_GetRecipNickName(buffer);
    EXPECT_STREQ(buffer, "ann,cy");
    EXPECT_EQ(readFile(nicknamePath()),
              "alias ann ann@x\nnote first\nalias \"Bob B\" bob@x\nalias cy cy@x\n");
}

TEST_F(AddressBook, SendWithoutSelectionWarnsAndStaysOpen) {
    writeFile(nicknamePath(), "alias ann ann@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) {
        list(d)->clearSelection();
        click(d, "IDC_SEND");
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text,
                  "Please select a recipient before sending the mail!");
        EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Warning);
        click(d, "IDC_CANCEL");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
}

TEST_F(AddressBook, TooManyRecipientsNamesHowManyFit) {
    std::string file;
    for (int i = 0; i < 5; ++i) {
        file += "alias n" + std::to_string(i) + " " + std::string(50, char('a' + i)) + "@x\n";
    }
    writeFile(nicknamePath(), file);
    createMail();
    dialogs.drive([&](QDialog& d) {
        select(d, {0, 1, 2, 3, 4});
        click(d, "IDC_SEND"); // 52 + 1 + 52 + 1 + 52 = 158, + 53 passes 180 at the 4th
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text,
                  "Too many recipients selected!  Try again\nwith a smaller selection (no more "
                  "than 3).");
        select(d, {0, 1, 2});
        click(d, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(mail::instance()->recipientName(), "n0,n1,n2");
}

TEST_F(AddressBook, NewEntryIsAddedThroughTheReusedDialog) {
    writeFile(nicknamePath(), "alias ann ann@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) {
        dialogs.drive([](QDialog& nn) {
            EXPECT_EQ(nn.windowTitle(), "New E-mail Address");
            child<QLineEdit>(nn, "IDC_NewText")->setText("Dan D");
            child<QLineEdit>(nn, "IDC_NewAddr")->setText("dan@x");
            click(nn, "IDC_OK");
        });
        click(d, "IDC_New");
        ASSERT_EQ(list(d)->count(), 2);
        EXPECT_EQ(list(d)->item(1)->text(), "Dan D");
        // A cancelled new entry adds nothing, and the fields keep their text.
        dialogs.drive([](QDialog& nn) {
            EXPECT_EQ(child<QLineEdit>(nn, "IDC_NewText")->text(), "Dan D");
            click(nn, "IDC_CANCEL");
        });
        click(d, "IDC_New");
        EXPECT_EQ(list(d)->count(), 2);
        select(d, {1});
        click(d, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(readFile(nicknamePath()), "alias ann ann@x\nalias \"Dan D\" dan@x\n");
}

TEST_F(AddressBook, DeleteAsksAndRemovesSelectedAndDeletedEntries) {
    writeFile(nicknamePath(), "alias ann ann@x\nalias <deleted> old@x\nalias bob bob@x\n"
                              "alias cy cy@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) {
        list(d)->clearSelection();
        click(d, "IDC_DELETE"); // nothing selected: nothing happens
        EXPECT_TRUE(messages.messages().empty());
        select(d, {2});
        messages.script({platform::answer::kNo});
        click(d, "IDC_DELETE");
        EXPECT_EQ(list(d)->count(), 4);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text,
                  "Are you sure you want to delete the\nselected item(s) from the Address Book?");
        EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Confirmation);
        EXPECT_EQ(messages.messages()[0].buttons, platform::buttons::kYes | platform::buttons::kNo);
        messages.script({platform::answer::kYes});
        click(d, "IDC_DELETE");
        ASSERT_EQ(list(d)->count(), 2);
        EXPECT_EQ(list(d)->item(0)->text(), "ann");
        EXPECT_EQ(list(d)->item(1)->text(), "cy");
        EXPECT_TRUE(list(d)->item(0)->isSelected());
        EXPECT_EQ(memo(d, "IDC_AddrMemo"), "ann@x");
        // Deleting everything clears the memos.
        select(d, {0, 1});
        messages.script({platform::answer::kYes});
        click(d, "IDC_DELETE");
        EXPECT_EQ(list(d)->count(), 0);
        EXPECT_EQ(memo(d, "IDC_AddrMemo"), "");
        click(d, "IDC_CANCEL");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    // Cancelled: the file is not rewritten.
    EXPECT_EQ(readFile(nicknamePath()),
              "alias ann ann@x\nalias <deleted> old@x\nalias bob bob@x\nalias cy cy@x\n");
}

TEST_F(AddressBook, EditedAddressIsStoredForTheFocusedEntry) {
    writeFile(nicknamePath(), "alias ann ann@x\nalias bob bob@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) {
        list(d)->setCurrentRow(1);
        child<QPlainTextEdit>(d, "IDC_AddrMemo")->setPlainText("robert@x");
        select(d, {1});
        click(d, "IDC_SEND");
    });
    EXPECT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(mail::instance()->recipientAddress(), "robert@x");
    EXPECT_EQ(readFile(nicknamePath()), "alias ann ann@x\nalias bob robert@x\n");
}

TEST_F(AddressBook, MissingRegistryValuesAndFileAreReported) {
    ASSERT_EQ(registry.deleteValue(platform::kEmailSystemKey, "ExeName"),
              platform::RegistryStatus::Ok);
    createMail();
    dialogs.drive([&](QDialog& d) {
        EXPECT_EQ(list(d)->count(), 0);
        click(d, "IDC_CANCEL");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].text,
              "You must have a nick name file in your Eudora directory");
    EXPECT_EQ(messages.messages()[1].text, "Eudora error: error sending mail");
    EXPECT_FALSE(std::filesystem::exists(nicknamePath())); // not created without all values
}

TEST_F(AddressBook, CancelledBookClearsTheAcceptedSelection) {
    writeFile(nicknamePath(), "alias ann ann@x\n");
    createMail();
    dialogs.drive([&](QDialog& d) { click(d, "IDC_SEND"); });
    EXPECT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(mail::instance()->recipientAddress(), "ann@x");
    dialogs.drive([&](QDialog& d) { click(d, "IDC_CANCEL"); });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    EXPECT_EQ(mail::instance()->recipientAddress(), "");
}
