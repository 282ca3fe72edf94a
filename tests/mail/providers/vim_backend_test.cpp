// The cc:Mail VIM back-end through the mail library's exports, over our provider
// library and a post-office folder made in the test: logon, the address book, and
// a real delivery from one post-office user into the other's Maildir.

#include "provider_test_support.h"

#include <mail/mail.h>
#include <mail/vim_address_books.h>
#include <mail/vim_backend.h>
#include <platform/dialogs.h>
#include <platform/message_recorder.h>

#include <post_office.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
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
    // A folder without the provider library, and an empty folder value.
    for (const std::string& folder : {temp.str("empty"), std::string()}) {
        setString(mail::kCcMailProfileKey, "ProgramPath", folder);
        EXPECT_EQ(Mail_Logon(0), -10);
    }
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

    ASSERT_EQ(messages.messages().size(), 4u);
    EXPECT_EQ(messages.messages()[0].text, "Unable to locate cc:Mail directory!");
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Plain);
    for (std::size_t i : {1u, 2u})
        EXPECT_EQ(messages.messages()[i].text.rfind("Unable to load VIM32.DLL\nError code = ", 0),
                  0u);
    EXPECT_EQ(messages.messages()[3].text, "Unable to Open mail session!\nError code = 11");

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

TEST_F(VimBackend, PrivateMailingListsAreKeptFromTheAddressBook) {
    configure("Bob");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    using mail_test::child;
    auto node = [](QDialog& dialog, const char* name) {
        auto* books = child<QTreeWidget>(dialog, "IDC_AddrBooks");
        auto found = books->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found[0] : nullptr;
    };
    auto rowNames = [](QDialog& dialog) {
        QStringList names;
        auto* rows = child<QTreeWidget>(dialog, "IDC_AddrBookEntities");
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            names << rows->topLevelItem(i)->text(0);
        return names;
    };

    // A new list "Team" with Ann as its participant; then Ann is chosen from it.
    dialogs.drive([&](QDialog& dialog) {
        auto* books = child<QTreeWidget>(dialog, "IDC_AddrBooks");
        auto* remove = child<QPushButton>(dialog, "IDC_DeleteRecipient");
        EXPECT_EQ(books->currentItem()->text(0), "Directory");
        EXPECT_FALSE(remove->isEnabled()); // a book node
        EXPECT_EQ(rowNames(dialog), (QStringList{"Ann Lee", "Bob"}));

        dialogs.drive([](QDialog& add) {
            EXPECT_EQ(add.objectName(), "TIDD_VIMAddEntry");
            EXPECT_EQ(add.windowTitle(), "Add New");
            EXPECT_TRUE(child<QRadioButton>(add, "IDC_RBMailList")->isChecked());
            EXPECT_FALSE(child<QRadioButton>(add, "IDC_RBParticipant")->isEnabled());
            click(add, "OKButton");
        });
        click(dialog, "IDC_NewRecipient");
        auto* editor = books->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("Team");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view closes its editor through a queued call
        QTreeWidgetItem* team = node(dialog, "Team");
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(team->parent()->text(0), "Private Mailing Lists");
        EXPECT_EQ(books->currentItem(), team);
        EXPECT_TRUE(remove->isEnabled());

        dialogs.drive([](QDialog& add) {
            EXPECT_TRUE(child<QRadioButton>(add, "IDC_RBParticipant")->isEnabled());
            child<QRadioButton>(add, "IDC_RBParticipant")->setChecked(true);
            click(add, "OKButton");
        });
        dialogs.drive([](QDialog& participants) {
            EXPECT_EQ(participants.objectName(), "TIDD_VIMAddNewUser");
            EXPECT_EQ(participants.windowTitle(), "Participants List");
            auto* edit = child<QLineEdit>(participants, "IDC_Edit");
            auto* add = child<QPushButton>(participants, "AddButton");
            EXPECT_FALSE(add->isEnabled());
            QTest::keyClicks(edit, "an");
            EXPECT_EQ(edit->text(), "Ann Lee"); // completed, the rest selected
            EXPECT_EQ(edit->selectedText(), "n Lee");
            EXPECT_TRUE(add->isEnabled());
            click(participants, "AddButton");
            auto* added = child<QListWidget>(participants, "IDC_AddedNames");
            ASSERT_EQ(added->count(), 1);
            EXPECT_EQ(added->item(0)->text(), "Ann Lee");
            click(participants, "DoneButton");
        });
        click(dialog, "IDC_NewRecipient");
        EXPECT_EQ(rowNames(dialog), QStringList{"Ann Lee"});
        click(dialog, "OKButton");
    });
    ASSERT_EQ(Mail_AddrBook(0), 0);
    EXPECT_EQ(recipientName(), "Ann Lee");
    Mail_Attachment(attachment.c_str());
    Mail_SetTempName("team.zga");
    ASSERT_EQ(Mail_SendMail(""), 0);
    EXPECT_EQ(inbox("Ann Lee").size(), 1u);

    // The participant and then the list are deleted again.
    messages.clear();
    dialogs.drive([&](QDialog& dialog) {
        auto* books = child<QTreeWidget>(dialog, "IDC_AddrBooks");
        QTreeWidgetItem* team = node(dialog, "Team");
        ASSERT_NE(team, nullptr); // read back from the provider
        books->setCurrentItem(team);
        dialogs.drive([](QDialog& choice) {
            EXPECT_EQ(choice.objectName(), "TIDD_VIMDeleteEntry");
            EXPECT_EQ(choice.windowTitle(), "Delete");
            child<QRadioButton>(choice, "IDC_RBParticipant")->setChecked(true);
            click(choice, "OKButton");
        });
        click(dialog, "IDC_DeleteRecipient");
        EXPECT_TRUE(rowNames(dialog).isEmpty());
        click(dialog, "IDC_DeleteRecipient"); // no rows: the list itself
        EXPECT_EQ(node(dialog, "Team"), nullptr);
        click(dialog, "CancelButton");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].text,
              "Are you sure you want to delete the\nmail list participant \"Ann Lee\"?");
    EXPECT_EQ(messages.messages()[0].buttons, platform::buttons::kOK | platform::buttons::kCancel);
    EXPECT_EQ(messages.messages()[1].text,
              "Are you sure you want to delete the\nmailing list \"Team\"?");
}

TEST_F(VimBackend, MailingListThatCannotBeCreatedLeavesTheTree) {
    configure("Bob");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    dialogs.drive([&](QDialog& dialog) {
        auto* books = mail_test::child<QTreeWidget>(dialog, "IDC_AddrBooks");
        dialogs.drive([](QDialog& add) { click(add, "OKButton"); });
        click(dialog, "IDC_NewRecipient");
        auto* editor = books->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("   "); // no name
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QTreeWidgetItem* privateBook =
            books->findItems("Private Mailing Lists", Qt::MatchExactly).value(0);
        ASSERT_NE(privateBook, nullptr);
        EXPECT_EQ(privateBook->childCount(), 0);
        EXPECT_EQ(books->currentItem(), books->topLevelItem(0));
        click(dialog, "CancelButton");
    });
    EXPECT_EQ(Mail_AddrBook(0), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{"Unable to create new mailing list!"});
}

// The address-book calls the dialogs make, without a dialog: what the provider holds
// for the post office made in SetUp, and each change with its failure text.
TEST_F(VimBackend, AddressBookCallsReadAndChangeTheProvidersBooks) {
    const mail::VimAddressBooks calls;
    EXPECT_FALSE(calls.loggedOn());
    configure("Bob");
    ASSERT_EQ(Mail_Create(), 0);
    ASSERT_EQ(Mail_Logon(0), 0);
    ASSERT_TRUE(calls.loggedOn());

    mail::VimErrors errors;
    auto names = [](const std::vector<mail::VimEntry>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.name);
        return out;
    };
    auto listsOf = [&](const std::string& book) {
        for (const auto& b : calls.books(errors))
            if (b.name == book)
                return b.lists;
        ADD_FAILURE() << "no book " << book;
        return std::vector<std::string>{};
    };
    EXPECT_EQ(names(calls.bookEntries("Directory", errors)),
              (std::vector<std::string>{"Ann Lee", "Bob"}));
    EXPECT_TRUE(listsOf("Private Mailing Lists").empty());

    EXPECT_EQ(calls.createList("Team"), std::nullopt);
    EXPECT_EQ(listsOf("Private Mailing Lists"), std::vector<std::string>{"Team"});
    EXPECT_EQ(calls.addMember("Private Mailing Lists", "Team", "Ann Lee"), std::nullopt);
    EXPECT_EQ(names(calls.listMembers("Private Mailing Lists", "Team", errors)),
              std::vector<std::string>{"Ann Lee"});
    EXPECT_EQ(calls.memberNames("Private Mailing Lists", "Team"),
              std::vector<std::string>{"Ann Lee"});
    EXPECT_EQ(calls.addMember("Private Mailing Lists", "Nobody's list", "Ann Lee"),
              "Cannot find name of group in\nthe specified address book!");
    EXPECT_EQ(calls.removeMember("Private Mailing Lists", "Team", "Ann Lee"), std::nullopt);
    EXPECT_TRUE(calls.memberNames("Private Mailing Lists", "Team").empty());
    EXPECT_EQ(calls.removeList("Private Mailing Lists", "Team"), std::nullopt);
    EXPECT_TRUE(listsOf("Private Mailing Lists").empty());
    EXPECT_EQ(calls.removeList("Private Mailing Lists", "Team"), "Unable to remove mail list!");
    EXPECT_EQ(calls.createList(""), "Unable to create new mailing list!");

    // A book that does not exist: the open failure, with the provider's status.
    EXPECT_TRUE(calls.bookEntries("No such book", errors).size() == 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().rfind("Unable to open address book!\nError code = ", 0), 0u)
        << errors.back();
    errors.pop_back();
    EXPECT_TRUE(errors.empty()) << errors.front();

    Mail_Logoff(0);
    EXPECT_FALSE(calls.loggedOn());
}

} // namespace
