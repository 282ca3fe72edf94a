// The recipient database file, byte for byte.

#include "mail_test_support.h"

#include <all_mail.h>
#include <mail.h>
#include <platform/message_recorder.h>
#include <recipient_database.h>

using namespace mail_test;
using mail::TRecip;

namespace {

class RecipientDatabase : public MailEnvironment {
protected:
    std::string dbPath() const { return databasePath(); }
    std::unique_ptr<TRecip> open(TRecip::OpenStatus expected) {
        auto recip =
            std::make_unique<TRecip>(temp.str("db") + "/", "recip.dat", "info@korvane.com");
        EXPECT_EQ(recip->open(), expected);
        return recip;
    }
    platform::MessageRecorder messages;
};

std::string record(const std::string& key, std::uint8_t flag) {
    std::string bytes(114, '\0');
    bytes[0] = static_cast<char>(key.size());
    bytes.replace(1, key.size(), key);
    bytes[101] = static_cast<char>(flag);
    return bytes;
}

} // namespace

TEST_F(RecipientDatabase, NewFileHoldsTheDefaultRecordWithPlayer) {
    open(TRecip::OpenStatus::Created);
    EXPECT_EQ(readFile(dbPath()), record("info@korvane.com", 1));
}

TEST_F(RecipientDatabase, CreatedByMailCreateFromTheRegistryPath) {
    setString(platform::kZingaKey, "InfoAddress", "hello@example.org");
    ASSERT_EQ(Mail_Create(), 0);
    Mail_Destroy();
    EXPECT_EQ(readFile(dbPath()), record("hello@example.org", 1));
}

TEST_F(RecipientDatabase, RecordsAreAppendedAndRewrittenInPlace) {
    auto recip = open(TRecip::OpenStatus::Created);
    recip->AddRecipient("bob@example.com");
    recip->SetHasPlayer("bob@example.com", 1);
    recip->AddRecipient("Bob@example.com");
    EXPECT_EQ(readFile(dbPath()), record("info@korvane.com", 1) + record("bob@example.com", 1) +
                                      record("Bob@example.com", 0));
    // Keys compare with their case.
    EXPECT_EQ(recip->HasPlayer("bob@example.com"), 1);
    EXPECT_EQ(recip->HasPlayer("Bob@example.com"), 0);
    EXPECT_EQ(recip->HasPlayer("BOB@EXAMPLE.COM"), 0);
    EXPECT_EQ(recip->FindRecipient("Bob@example.com"), 3);
    EXPECT_EQ(recip->FindRecipient("nobody"), -1);
    // Setting a missing key does nothing.
    recip->SetHasPlayer("nobody", 1);
    EXPECT_EQ(std::filesystem::file_size(dbPath()), 3 * 114u);
}

TEST_F(RecipientDatabase, LongAddressesAreKeyedByTheirFirstHundredCharacters) {
    auto recip = open(TRecip::OpenStatus::Created);
    const std::string longAddress = std::string(120, 'x') + "@example.com"; // 132 characters
    recip->AddRecipient(longAddress);
    recip->SetHasPlayer(longAddress, 1);
    const std::string bytes = readFile(dbPath());
    ASSERT_EQ(bytes.size(), 228u);
    EXPECT_EQ(bytes.substr(114), record(std::string(100, 'x'), 1));
    EXPECT_EQ(recip->HasPlayer(std::string(100, 'x') + "anything else"), 1);
    EXPECT_EQ(recip->HasPlayer(std::string(99, 'x')), 0);
}

TEST_F(RecipientDatabase, ExistingFileIsReadAsItIs) {
    writeFile(dbPath(), record("a@x", 1) + record("b@x", 0));
    auto recip = open(TRecip::OpenStatus::Opened);
    EXPECT_EQ(recip->HasPlayer("a@x"), 1);
    EXPECT_EQ(recip->HasPlayer("b@x"), 0);
    EXPECT_EQ(recip->HasPlayer("info@korvane.com"), 0); // no default added
    EXPECT_EQ(std::filesystem::file_size(dbPath()), 228u);
}

TEST_F(RecipientDatabase, EmptyFileIsASoundEmptyDatabase) {
    writeFile(dbPath(), "");
    auto recip = open(TRecip::OpenStatus::Opened);
    EXPECT_EQ(recip->HasPlayer(""), 0);
    recip->AddRecipient("");
    EXPECT_EQ(readFile(dbPath()), record("", 0));
}

TEST_F(RecipientDatabase, DamagedFileIsReportedAndNeverWritten) {
    const std::string damaged = record("a@x", 1) + "torn tail";
    writeFile(dbPath(), damaged);
    ASSERT_EQ(Mail_Create(), 0); // mail still works
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("damaged"), std::string::npos);
    EXPECT_EQ(messages.messages()[0].type, platform::MessageType::Error);
    EXPECT_EQ(mail::instance()->recipients().HasPlayer("a@x"), 1); // whole records still read
    EXPECT_EQ(Mail_UpdateRecip(1), 0);
    Mail_Destroy();
    EXPECT_EQ(readFile(dbPath()), damaged);
}

TEST_F(RecipientDatabase, RecordWithImpossibleLengthNeverMatches) {
    std::string bad = record("a@x", 1);
    bad[0] = static_cast<char>(101);
    writeFile(dbPath(), bad + record("b@x", 1));
    auto recip = open(TRecip::OpenStatus::Opened);
    EXPECT_EQ(recip->HasPlayer("a@x"), 0);
    EXPECT_EQ(recip->HasPlayer("b@x"), 1);
}

TEST(RecordStream, PositionsFollowTheRecordRules) {
    TempFolder temp;
    mail::TRecordStream stream;
    ASSERT_TRUE(stream.create(temp.str("r.dat")));
    EXPECT_FALSE(stream.create(temp.str("r.dat"))); // an existing file is never recreated
    ASSERT_TRUE(stream.openExisting(temp.str("r.dat"), true));
    EXPECT_EQ(stream.recordCount(), 0);
    ASSERT_TRUE(stream.appendRecord(mail::encodeRecord("one", 0)));
    ASSERT_TRUE(stream.appendRecord(mail::encodeRecord("two", 1)));
    EXPECT_EQ(stream.recordCount(), 2);
    stream.first();
    EXPECT_EQ(stream.currentRecord(), 1);
    EXPECT_FALSE(stream.atLastRecord());
    mail::RecordBytes bytes{};
    ASSERT_TRUE(stream.readRecord(bytes));
    EXPECT_EQ(stream.currentRecord(), 1); // reading does not move
    EXPECT_EQ(mail::decodeRecord(bytes)->key, "one");
    ASSERT_TRUE(stream.next());
    EXPECT_TRUE(stream.atLastRecord());
    EXPECT_FALSE(stream.next());
    EXPECT_EQ(stream.error(), "Cannot read beyond end of file");
    EXPECT_FALSE(stream.seekRecord(0));
    EXPECT_EQ(stream.error(), "Cannot go beyond beginning of file.");
    ASSERT_TRUE(stream.seekRecord(2));
    ASSERT_TRUE(stream.readRecord(bytes));
    EXPECT_TRUE(mail::decodeRecord(bytes)->hasPlayer);
}
