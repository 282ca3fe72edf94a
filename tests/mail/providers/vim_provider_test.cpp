// Our VIM provider (libzvim.so) through its C entry points, over a post-office
// folder made in the test: its files, logons, address books and enumerations,
// private mailing lists, and delivery into the users' Maildirs.

#include "provider_test_support.h"

#include <post_office.h>
#include <postoffice_format.h>
#include <vim_api.h>

#include <cstring>

namespace {

using namespace provider_test;

// Returns a view over the string's own bytes without copying, so the string must outlive the span;
// the parsers get it straight from a temporary inside the same full expression.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PostOfficeFiles, ReadBackWhatIsWritten) {
    std::vector<zvim::PoUser> users = {{"Ann Lee", zvim::hashPassword("pw"), "Sales"},
                                       {"Bob", "", ""}};
    // Round trip: the serialized text is parsed back, so any field that the writer and the reader
    // lay out differently shows up as a mismatch below.
    auto usersBack = zvim::parseUsers(bytesOf(zvim::serializeUsers(users)));
    ASSERT_TRUE(usersBack);
    ASSERT_EQ(usersBack->size(), 2u);
    EXPECT_EQ((*usersBack)[0].name, "Ann Lee");
    // Only the hash of "pw" is stored, yet passwordMatches still recognises it, and the check is
    // case sensitive, so "PW" fails.
    EXPECT_TRUE(zvim::passwordMatches((*usersBack)[0].password, "pw"));
    EXPECT_FALSE(zvim::passwordMatches((*usersBack)[0].password, "PW"));
    // Bob was stored with an empty password field, and that field matches an empty password.
    EXPECT_TRUE(zvim::passwordMatches((*usersBack)[1].password, ""));

    std::vector<zvim::PoBook> books = {
        {"Friends", {{"Carol", "carol", "neighbour"}}, {{"Team", {"Ann Lee", "Carol"}}}}};
    auto booksBack = zvim::parseBooks(bytesOf(zvim::serializeBooks(books)));
    ASSERT_TRUE(booksBack);
    ASSERT_EQ(booksBack->size(), 1u);
    EXPECT_EQ((*booksBack)[0].entries[0].comment, "neighbour");
    EXPECT_EQ((*booksBack)[0].lists[0].members, (std::vector<std::string>{"Ann Lee", "Carol"}));
}

// Each input is damaged in exactly one way, and the parser must reject the whole file rather than
// skip the bad line.
TEST(PostOfficeFiles, DamagedFilesAreRefused) {
    const char* badUsers[] = {
        "Ann\tnot-a-hash\t\n", // a password in no known form
        "Ann\t\t\nann\t\t\n",  // the same name twice, ignoring case
        "\t\t\n",              // no name
    };
    for (const char* text : badUsers)
        EXPECT_FALSE(zvim::parseUsers(bytesOf(text))) << text;
    // The string is built with an explicit length of 6 so that the NUL stays inside it; a plain C
    // string would end at the NUL and the parser would never see it.
    EXPECT_FALSE(zvim::parseUsers(bytesOf(std::string("A\0n\t\t\n", 6)))); // a NUL byte
    const char* badBooks[] = {
        "E\tCarol\tcarol\t\n",                 // an entry before any book
        "[Friends]\nX\tCarol\n",               // an unknown line kind
        "[Friends]\nE\tCarol\t\t\nL\tcarol\n", // an entry and a list of one name
    };
    for (const char* text : badBooks)
        EXPECT_FALSE(zvim::parseBooks(bytesOf(text))) << text;
    // A key followed by a value with no '=' between them is refused.
    EXPECT_FALSE(zvim::parseSettings(bytesOf("PostOffice /srv/po\n")));
    // Comment lines and CRLF endings are accepted, spaces around '=' and at the end of a value are
    // trimmed, and the lowercase key "user" still fills the user field.
    auto settings = zvim::parseSettings(bytesOf("# comment\r\nPostOffice = /srv/po \nuser=Ann\n"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->postOffice, "/srv/po");
    EXPECT_EQ(settings->user, "Ann");
}

class VimProvider : public ::testing::Test {
protected:
    // Each test gets a fresh post office with three users, of whom only Ann Lee has a password
    // ("secret"), plus the shared book "Friends". It also gets a 4000-byte attachment file, and
    // the provider is initialized before any test code calls it.
    void SetUp() override {
        office = temp.path() / "po";
        ASSERT_EQ(zvim::PostOffice::create(office, "Head Office"), 0);
        zvim::PostOffice po(office);
        ASSERT_EQ(po.addUser("Ann Lee", "secret", ""), 0);
        ASSERT_EQ(po.addUser("Bob", "", ""), 0);
        ASSERT_EQ(po.addUser("Carol", "", ""), 0);
        ASSERT_EQ(po.addSharedBook("Friends"), 0);
        ASSERT_EQ(VIMInitialize(), 0);
        attachment = temp.str("card.zga");
        writeFile(attachment, sampleAttachment(4000));
    }
    // Closes every session that logon recorded before VIMTerminate, so a test that stops at a
    // failed ASSERT still releases its sessions.
    void TearDown() override {
        for (vimSession s : sessions)
            VIMCloseSession(s);
        VIMTerminate();
    }
    // A failed logon records a test failure and returns nullptr; only sessions that were actually
    // opened are kept for TearDown.
    vimSession logon(const std::string& user, const std::string& password = "") {
        vimSession session = nullptr;
        EXPECT_EQ(VIMOpenSession(office.c_str(), user.c_str(), password.c_str(), VIM_VERSION,
                                 VIMSEL_CHARSET_IBMPC, &session),
                  0u);
        if (session)
            sessions.push_back(session);
        return session;
    }
    // Every entry of a whole enumeration, `perCall` at a time; the calls made are
    // counted in *calls.
    template <typename Call>
    static std::vector<std::vector<std::string>>
    enumerateAll(std::vector<std::pair<std::uint32_t, std::uint32_t>> attributes, Call call,
                 int* calls = nullptr, std::uint16_t perCall = 10) {
        // Holds one buffer per attribute, each with room for perCall entries of that attribute's
        // size; for example 1024 bytes × 10 gives 10240 bytes. The buffers are filled with 'x' so
        // that untouched slots are visible.
        std::vector<std::vector<char>> buffers;
        std::vector<vimAttribDesc> descriptors;
        for (auto [attribute, size] : attributes)
            buffers.emplace_back(std::size_t{size} * perCall, 'x');
        // The descriptors point into the buffers, so nothing may be added to buffers after this
        // loop or the pointers could dangle.
        for (std::size_t i = 0; i < attributes.size(); ++i)
            descriptors.push_back({attributes[i].first, attributes[i].second, buffers[i].data()});
        std::vector<std::vector<std::string>> rows;
        // A position of 0 starts the enumeration, and each call moves it forward in place.
        vimEnumRef position = 0;
        vimBool more = 1;
        // The guard stops the loop after 1000 calls even if the provider never clears `more`.
        for (int guard = 0; more && guard < 1000; ++guard) {
            // count is in and out: it goes in as the number of slots available and comes back as
            // the number of entries filled, so it must be reset before every call.
            std::uint16_t count = perCall;
            EXPECT_EQ(call(&position, static_cast<std::uint16_t>(descriptors.size()),
                           descriptors.data(), &count, &more),
                      0u);
            if (calls)
                ++*calls;
            for (std::uint16_t e = 0; e < count; ++e) {
                std::vector<std::string> row;
                for (std::size_t a = 0; a < attributes.size(); ++a)
                    row.emplace_back(buffers[a].data() + e * attributes[a].second);
                rows.push_back(row);
            }
        }
        return rows;
    }
    // Takes column c from every row; each row must have more than c entries.
    static std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows,
                                           std::size_t c = 0) {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row[c]);
        return out;
    }
    // Lists the files in the user's Maildir "new" folder, which is where the delivery tests look
    // for fresh mail.
    std::vector<fs::path> inbox(const std::string& user) {
        return SmtpServer::filesIn(zvim::PostOffice(office).maildir(user) / "new");
    }
    // Builds one VIM_MAIL message addressed To a single entry of `book`, attaches the current
    // `attachment` file under the name "Card.zga", and sends it. It returns the first nonzero
    // status and skips the steps after it.
    VIMSTATUS sendTo(vimSession session, const std::string& book, const std::string& name) {
        vimMessage message = nullptr;
        if (VIMSTATUS s = VIMCreateMessage(session, "VIM_MAIL", &message))
            return s;
        vimRecipient recipient{};
        recipient.type = VIMSEL_TYPE_ENTITY;
        // The recipient was zero-initialised, so a name shorter than the limit stays
        // NUL-terminated after strncpy.
        std::strncpy(recipient.addressBook, book.c_str(), VIM_MAX_BOOK_NAME);
        std::strncpy(recipient.name, name.c_str(), VIM_MAX_ENTRY_NAME);
        if (VIMSTATUS s = VIMSetMessageRecipient(message, VIMSEL_TO, &recipient))
            return s;
        if (VIMSTATUS s = VIMSetMessageItem(message, VIMSEL_ATTACH, nullptr, VIMSEL_NATIVE_FILE,
                                            "Card.zga", attachment.c_str()))
            return s;
        return VIMSendMessage(message, nullptr, 0);
    }

    TempFolder temp;
    fs::path office;
    std::string attachment;
    std::vector<vimSession> sessions;
};

TEST_F(VimProvider, LogonChecksUserAndPassword) {
    struct Case {
        const char* path;
        const char* user;
        const char* password;
        VIMSTATUS expected;
    };
    const std::string po = office.string(), nowhere = temp.str("nowhere");
    const Case cases[] = {
        {po.c_str(), "Ann Lee", "secret", VIMSTS_SUCCESS},
        {po.c_str(), "ann lee", "secret", VIMSTS_SUCCESS}, // names ignore case
        {po.c_str(), "Ann Lee", "Secret", VIMSTS_INVALID_PASSWORD},
        {po.c_str(), "Ann Lee", "", VIMSTS_INVALID_PASSWORD},
        {po.c_str(), "Dave", "", VIMSTS_NAME_NOT_FOUND},
        {po.c_str(), "", "", VIMSTS_ALL_PARAMS_REQUIRED},
        {nowhere.c_str(), "Bob", "", VIMSTS_OPEN_FAILURE},
    };
    for (const Case& c : cases) {
        vimSession session = nullptr;
        // Only the low 16 bits of the status are compared, so anything the provider sets above
        // them does not affect the result.
        EXPECT_EQ(VIMOpenSession(c.path, c.user, c.password, VIM_VERSION, VIMSEL_CHARSET_IBMPC,
                                 &session) &
                      0xFFFF,
                  c.expected)
            << c.user << "/" << c.password;
        // A session handle must come back exactly when the logon succeeds, and never alongside an
        // error.
        EXPECT_EQ(session != nullptr, c.expected == VIMSTS_SUCCESS);
        if (session) {
            EXPECT_EQ(VIMCloseSession(session), 0u);
        }
    }
}

TEST_F(VimProvider, DefaultsAndRequirementsComeFromTheSettingsFile) {
    // ZVIM_CONFIG points the provider at a settings file in the temp folder. Each case below
    // rewrites that file and queries again, so every query must read the current contents.
    const test_support::ScopedEnv config("ZVIM_CONFIG", temp.str("ccmail.conf"));
    struct Case {
        std::string settings;
        std::uint16_t path, name, password;
    };
    // When the settings give a post office and a user who has no password (Bob), nothing is
    // required. When that user has one (Ann Lee), a password is required. Without a PostOffice
    // line the path is required, and an empty file requires all three.
    const Case cases[] = {
        {"PostOffice=" + office.string() + "\nUser=Bob\n", 0, 0, 0}, // Bob has no password
        {"PostOffice=" + office.string() + "\nUser=Ann Lee\n", 0, 0, 1},
        {"User=Bob\n", 1, 0, 1},
        {"", 1, 1, 1},
    };
    for (const Case& c : cases) {
        writeFile(temp.path() / "ccmail.conf", c.settings);
        // The flags start at 9 so that a query which writes nothing cannot pass as a 0 or a 1.
        std::uint16_t flags[3] = {9, 9, 9};
        ASSERT_EQ(VIMQueryCapability(VIMSEL_PATH_REQUIRED, 2, &flags[0]), 0u);
        ASSERT_EQ(VIMQueryCapability(VIMSEL_NAME_REQUIRED, 2, &flags[1]), 0u);
        ASSERT_EQ(VIMQueryCapability(VIMSEL_PASSWORD_REQUIRED, 2, &flags[2]), 0u);
        EXPECT_EQ(flags[0], c.path) << c.settings;
        EXPECT_EQ(flags[1], c.name) << c.settings;
        EXPECT_EQ(flags[2], c.password) << c.settings;
    }
    writeFile(temp.path() / "ccmail.conf", "PostOffice=" + office.string() + "\nUser=Bob\n");
    char path[128], name[128], tiny[4];
    ASSERT_EQ(VIMGetDefaultSessionInfo(sizeof path, path, sizeof name, name), 0u);
    EXPECT_EQ(std::string(path), office.string());
    EXPECT_EQ(std::string(name), "Bob");
    // Four bytes cannot hold the post-office path, so the call reports VIMSTS_BUF_TOO_SMALL.
    EXPECT_EQ(VIMGetDefaultSessionInfo(sizeof tiny, tiny, sizeof name, name), VIMSTS_BUF_TOO_SMALL);
}

TEST_F(VimProvider, BooksAndEntriesAreEnumeratedTenAtATime) {
    zvim::PostOffice po(office);
    // Adding these 22 users to the 3 from SetUp gives 25 directory entries.
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(po.addUser("User " + std::to_string(100 + i), "", "comment " + std::to_string(i)),
                  0);
    vimSession session = logon("Bob");
    auto bookRows = enumerateAll(
        {{VIMSEL_NAME, 1024}},
        [&](vimEnumRef* p, std::uint16_t n, const vimAttribDesc* d, std::uint16_t* count,
            vimBool* more) { return VIMEnumerateAddressBooks(session, p, 1, n, d, count, more); });
    // The books listed are Directory, the shared Friends, and Private Mailing Lists, in that
    // order.
    EXPECT_EQ(column(bookRows),
              (std::vector<std::string>{"Directory", "Friends", "Private Mailing Lists"}));

    vimAddressBook directory = nullptr;
    // An empty book name opens the user directory.
    ASSERT_EQ(VIMOpenAddressBook(session, "", &directory), 0u);
    int calls = 0;
    auto rows = enumerateAll(
        {{VIMSEL_ENTRY_NAME, 1024}, {VIMSEL_ADDRESS, 1028}, {VIMSEL_COMMENTS, 256}},
        [&](vimEnumRef* p, std::uint16_t n, const vimAttribDesc* d, std::uint16_t* count,
            vimBool* more) {
            return VIMEnumerateAddressBookEntries(directory, p, 1, VIMSEL_ENTITY, n, d, count,
                                                  more);
        },
        &calls);
    EXPECT_EQ(rows.size(), 25u);
    // With 10 entries per call, 25 entries take three calls that return 10, 10 and 5.
    EXPECT_EQ(calls, 3);
    // A directory entry's address is the user name itself, and the comment is the one given to
    // addUser.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Ann Lee", "Ann Lee", ""}));
    EXPECT_EQ(rows[24], (std::vector<std::string>{"User 121", "User 121", "comment 21"}));
    // The directory holds people only and cannot be changed.
    const char listName[1024] = "Team";
    vimAttribDesc nameAttribute{VIMSEL_NAME, 1024, const_cast<char*>(listName)};
    EXPECT_EQ(VIMCreateAddressBookEntry(directory, VIMSEL_GROUP, 1, &nameAttribute),
              VIMSTS_NOT_SUPPORTED);
    EXPECT_EQ(VIMCloseAddressBook(directory), 0u);
    // Closing a handle a second time gives VIMSTS_INVALID_OBJECT, so the handle must not be reused
    // after VIMCloseAddressBook.
    EXPECT_EQ(VIMCloseAddressBook(directory), VIMSTS_INVALID_OBJECT);
}

TEST_F(VimProvider, PrivateMailingListReachesEveryMember) {
    vimSession ann = logon("Ann Lee", "secret");
    vimAddressBook book = nullptr;
    ASSERT_EQ(VIMOpenAddressBook(ann, "Private Mailing Lists", &book), 0u);
    char listName[1024] = "Team";
    vimAttribDesc nameAttribute{VIMSEL_NAME, 1024, listName};
    ASSERT_EQ(VIMCreateAddressBookEntry(book, VIMSEL_GROUP, 1, &nameAttribute), 0u);
    // A second list with the same name is refused.
    EXPECT_EQ(VIMCreateAddressBookEntry(book, VIMSEL_GROUP, 1, &nameAttribute), VIMSTS_NAME_EXISTS);
    vimRef team = 0;
    // An exact match returns the list's reference, which VIMAddGroupMember takes in place of the
    // name.
    ASSERT_EQ(VIMMatchAddressBook(book, VIMSEL_ENTRY_NAME, "Team", VIMSEL_EXACT_MATCH, &team), 0u);
    EXPECT_EQ(VIMMatchAddressBook(book, VIMSEL_ENTRY_NAME, "Nobody", VIMSEL_EXACT_MATCH, &team),
              VIMSTS_NO_MATCH);
    ASSERT_EQ(VIMAddGroupMember(book, team, "Bob"), 0u);
    ASSERT_EQ(VIMAddGroupMember(book, team, "Carol"), 0u);
    // Member names ignore case, so "bob" counts as Bob already being on the list; Dave fails
    // because no such user exists.
    EXPECT_EQ(VIMAddGroupMember(book, team, "bob"), VIMSTS_NAME_EXISTS);
    EXPECT_EQ(VIMAddGroupMember(book, team, "Dave"), VIMSTS_NAME_NOT_FOUND);

    auto lists = enumerateAll(
        {{VIMSEL_ENTRY_NAME, 1024}}, [&](vimEnumRef* p, std::uint16_t n, const vimAttribDesc* d,
                                         std::uint16_t* count, vimBool* more) {
            return VIMEnumerateAddressBookEntries(book, p, 1, VIMSEL_GROUP, n, d, count, more);
        });
    EXPECT_EQ(column(lists), std::vector<std::string>{"Team"});
    auto members =
        enumerateAll({{VIMSEL_NAME, 1284}, {VIMSEL_ADDRESS, 1028}},
                     [&](vimEnumRef* p, std::uint16_t n, const vimAttribDesc* d,
                         std::uint16_t* count, vimBool* more) {
                         return VIMEnumerateGroupMembers(book, p, "Team", 1, n, d, count, more);
                     });
    // A member's name and address are both the plain user name.
    EXPECT_EQ(members, (std::vector<std::vector<std::string>>{{"Bob", "Bob"}, {"Carol", "Carol"}}));
    ASSERT_EQ(VIMCloseAddressBook(book), 0u);

    // The list is Ann's own: Bob's private book is empty.
    vimSession bob = logon("Bob");
    vimAddressBook bobsBook = nullptr;
    ASSERT_EQ(VIMOpenAddressBook(bob, "Private Mailing Lists", &bobsBook), 0u);
    auto bobsLists = enumerateAll(
        {{VIMSEL_ENTRY_NAME, 1024}}, [&](vimEnumRef* p, std::uint16_t n, const vimAttribDesc* d,
                                         std::uint16_t* count, vimBool* more) {
            return VIMEnumerateAddressBookEntries(bobsBook, p, 1, VIMSEL_GROUP, n, d, count, more);
        });
    EXPECT_TRUE(bobsLists.empty());
    VIMCloseAddressBook(bobsBook);

    // One send to the list lands in both members' Maildirs.
    ASSERT_EQ(sendTo(ann, "Private Mailing Lists", "Team"), 0u);
    for (const char* user : {"Bob", "Carol"}) {
        auto delivered = inbox(user);
        ASSERT_EQ(delivered.size(), 1u) << user;
        // Each delivered file is parsed inside a scratch folder, and the attachment must come back
        // byte for byte under the name it was given.
        ReadMail mail = readMail(delivered[0], temp.path() / "scratch");
        ASSERT_TRUE(mail.ok);
        EXPECT_EQ(mail.attachmentName, "Card.zga");
        EXPECT_EQ(mail.attachment, readFile(attachment));
    }
    // Ann sent the mail and is not on the list, so she receives no copy.
    EXPECT_TRUE(inbox("Ann Lee").empty());

    ASSERT_EQ(VIMOpenAddressBook(ann, "Private Mailing Lists", &book), 0u);
    EXPECT_EQ(VIMRemoveGroupMember(book, "Team", "Carol"), 0u);
    // Removing the same member or list a second time gives VIMSTS_NAME_NOT_FOUND.
    EXPECT_EQ(VIMRemoveGroupMember(book, "Team", "Carol"), VIMSTS_NAME_NOT_FOUND);
    EXPECT_EQ(VIMRemoveAddressBookEntry(book, "Team"), 0u);
    EXPECT_EQ(VIMRemoveAddressBookEntry(book, "Team"), VIMSTS_NAME_NOT_FOUND);
    VIMCloseAddressBook(book);
}

// Runs the admin tool step by step against one folder. Each step passes the named file, if any, as
// standard input, and the new password is read from there.
TEST(VimAdministration, ToolSetsUpAPostOfficeThatLogonsAccept) {
    TempFolder temp;
    const std::string po = temp.str("po"), password = temp.str("password"), none = temp.str("none");
    writeFile(password, "s3cret\n");
    // A file holding just a newline gives an empty password, which is why Bob can log on with ""
    // below.
    writeFile(none, "\n");
    struct Step {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
    };
    // add-user fails with exit code 1 until a post office exists. A repeated name, ignoring case,
    // or a name containing a tab also gives 1, while an unknown command gives 2.
    const Step steps[] = {
        {{"add-user", po, "Ann"}, none, 1}, // no post office yet
        {{"create", po, "Branch"}, "", 0},
        {{"add-user", po, "Ann", "Sales"}, password, 0},
        {{"add-user", po, "Bob"}, none, 0},
        {{"add-user", po, "ann"}, none, 1}, // names ignore case
        {{"add-user", po, "Bad\tName"}, none, 1},
        {{"add-book", po, "Friends"}, "", 0},
        {{"remove-user", po, "Carol"}, "", 1},
        {{"frobnicate", po}, "", 2},
    };
    for (const Step& step : steps) {
        std::vector<std::string> args = {ZVIM_ADMIN_PATH};
        args.insert(args.end(), step.args.begin(), step.args.end());
        int exitCode = -1;
        runProgram(args, &exitCode, step.input);
        // The failure message names the command and its last argument, which tells apart steps
        // that share a command.
        EXPECT_EQ(exitCode, step.exitCode) << step.args[0] << " " << step.args.back();
    }
    ASSERT_EQ(VIMInitialize(), 0u);
    // The logons check what the tool stored: Ann's password is "s3cret" without the newline from
    // its file.
    for (const auto& [user, pass, expected] :
         {std::tuple{"Ann", "s3cret", VIMSTS_SUCCESS},
          std::tuple{"Ann", "", VIMSTS_INVALID_PASSWORD}, std::tuple{"Bob", "", VIMSTS_SUCCESS}}) {
        vimSession session = nullptr;
        EXPECT_EQ(
            VIMOpenSession(po.c_str(), user, pass, VIM_VERSION, VIMSEL_CHARSET_IBMPC, &session),
            static_cast<VIMSTATUS>(expected))
            << user;
        if (session) {
            VIMCloseSession(session);
        }
    }
    VIMTerminate();
    std::vector<zvim::PoUser> users;
    // The refused steps added nobody, so only Ann and Bob are on file, and Ann's entry keeps the
    // comment "Sales".
    ASSERT_EQ(zvim::PostOffice(po).users(users), 0);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].comment, "Sales");
}

TEST_F(VimProvider, SendFailuresLeaveNoMail) {
    vimSession bob = logon("Bob");
    // Both an unknown entry and an unknown book give VIMSTS_NAME_NOT_FOUND.
    EXPECT_EQ(sendTo(bob, "", "Dave"), VIMSTS_NAME_NOT_FOUND);
    EXPECT_EQ(sendTo(bob, "No Such Book", "Carol"), VIMSTS_NAME_NOT_FOUND);
    // This file is never written, so the next send fails at the attachment step even though the
    // recipient is valid.
    attachment = temp.str("missing.zga");
    EXPECT_EQ(sendTo(bob, "", "Carol"), VIMSTS_ATTACHMENT_NOT_FOUND);
    // A message without a recipient is refused and used up.
    vimMessage message = nullptr;
    ASSERT_EQ(VIMCreateMessage(bob, "VIM_MAIL", &message), 0u);
    EXPECT_EQ(VIMSendMessage(message, nullptr, 0), VIMSTS_ALL_PARAMS_REQUIRED);
    // The first refused send also consumes the message, so sending it again reports
    // VIMSTS_INVALID_OBJECT.
    EXPECT_EQ(VIMSendMessage(message, nullptr, 0), VIMSTS_INVALID_OBJECT);
    // Any message type other than VIM_MAIL is refused.
    EXPECT_EQ(VIMCreateMessage(bob, "OTHER", &message), VIMSTS_UNSUP_TYPE);
    // None of the failed attempts delivered anything to Carol.
    EXPECT_TRUE(inbox("Carol").empty());
}

} // namespace
