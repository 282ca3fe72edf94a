#include "base/file_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "scratch_folder.h"

using namespace base;
using namespace base_test;

namespace {

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = std::uint8_t(i * 7 + i / 251);
    }
    return bytes;
}

std::atomic<int> g_signals{0};
extern "C" void countSignal(int) {
    g_signals.fetch_add(1);
}

} // namespace

TEST(WriteAll, WritesEverythingToAFile) {
    ScratchFolder folder;
    const fs::path file = folder / "out";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const auto bytes = pattern(300000);
    EXPECT_TRUE(writeAll(fd, bytes));
    EXPECT_TRUE(writeAll(fd, std::string_view("tail")));
    EXPECT_TRUE(writeAll(fd, std::span<const std::uint8_t>())); // nothing to write
    ::close(fd);
    std::string expected(bytes.begin(), bytes.end());
    expected += "tail";
    EXPECT_EQ(contentOf(file), expected);
}

TEST(WriteAll, ReportsAClosedDescriptorAndAFullDevice) {
    EXPECT_FALSE(writeAll(-1, std::string_view("x")));
    EXPECT_EQ(errno, EBADF);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    EXPECT_FALSE(writeAll(full, std::string_view("x")));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
}

// A pipe fills after 64 KiB, so the writer blocks in write() while the reader holds
// back; signals without SA_RESTART then interrupt it. Every byte must still arrive,
// once, in order.
TEST(WriteAll, SignalsDuringTheWriteLoseNothing) {
    struct sigaction action {};
    struct sigaction old {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: an interrupted write returns EINTR or short
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const auto bytes = pattern(2 << 20);
    std::atomic<bool> ok{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ok = writeAll(ends[1], bytes);
        done = true;
        ::close(ends[1]);
    });
    std::vector<std::uint8_t> received;
    std::uint8_t buffer[4096];
    for (;;) {
        if (!done) {
            ::pthread_kill(writer.native_handle(), SIGUSR1);
        }
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received.insert(received.end(), buffer, buffer + n);
    }
    writer.join();
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_GT(g_signals.load(), 0);
    EXPECT_EQ(received, bytes);
}

TEST(WriteAllAt, WritesAtTheOffsetAndReadsBack) {
    ScratchFolder folder;
    const fs::path file = folder / "records";
    writeText(file, "0123456789");
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint8_t record[] = {'a', 'b', 'c'};
    EXPECT_TRUE(writeAllAt(fd, record, 4));
    EXPECT_TRUE(writeAllAt(fd, record, 12)); // past the end: the gap reads as zeros
    std::uint8_t back[3] = {};
    EXPECT_TRUE(readExactlyAt(fd, back, 4));
    EXPECT_EQ(std::string(back, back + 3), "abc");
    EXPECT_FALSE(readExactlyAt(fd, back, 14)); // only one byte left there
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(readAt(fd, back, 13), 2u); // what there is: "bc"
    EXPECT_EQ(std::string(back, back + 2), "bc");
    EXPECT_EQ(readAt(fd, back, 100), 0u);
    EXPECT_EQ(readAt(-1, back, 0), 0u);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0); // the position was never used
    ::close(fd);
    EXPECT_EQ(contentOf(file), std::string("0123abc789\0\0abc", 15));
}

TEST(ReadFile, WholeFilesWithinTheLimit) {
    struct Case {
        std::size_t size;
        std::size_t limit;
        ReadStatus status;
        std::size_t kept; // bytes held by the result
    };
    const Case cases[] = {
        {0, 0, ReadStatus::Ok, 0},
        {0, 10, ReadStatus::Ok, 0},
        {10, 10, ReadStatus::Ok, 10},
        {11, 10, ReadStatus::TooLarge, 11},
        {200000, 10, ReadStatus::TooLarge, 11},
        {200000, 200000, ReadStatus::Ok, 200000},
        {200001, 200000, ReadStatus::TooLarge, 200001},
        {1, 0, ReadStatus::TooLarge, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        ScratchFolder folder;
        const auto bytes = pattern(c.size);
        writeText(folder / "f", std::string(bytes.begin(), bytes.end()));
        const FileBytes read = readFile(folder / "f", c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.ok(), c.status == ReadStatus::Ok);
        ASSERT_EQ(read.bytes.size(), c.kept);
        EXPECT_TRUE(std::equal(read.bytes.begin(), read.bytes.end(), bytes.begin()));
    }
}

TEST(ReadFile, MissingAndUnreadableFilesAreToldApart) {
    ScratchFolder folder;
    const FileBytes missing = readFile(folder / "nothing", 100);
    EXPECT_EQ(missing.status, ReadStatus::Missing);
    EXPECT_EQ(missing.code, ENOENT);
    const FileBytes folderRead = readFile(folder.path(), 100);
    EXPECT_EQ(folderRead.status, ReadStatus::Failed);
    EXPECT_EQ(folderRead.code, EISDIR);
    EXPECT_TRUE(folderRead.bytes.empty());
    const FileBytes notFolder = readFile(folder / "nothing" / "below", 100);
    EXPECT_EQ(notFolder.status, ReadStatus::Missing);
}

TEST(ReadAll, ReadsFromThePositionOfAPipeOrFile) {
    ScratchFolder folder;
    writeText(folder / "f", "header:body");
    const int fd = ::open((folder / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 7, SEEK_SET), 7);
    const FileBytes rest = readAll(fd, 4);
    ::close(fd);
    EXPECT_TRUE(rest.ok());
    EXPECT_EQ(std::string(rest.bytes.begin(), rest.bytes.end()), "body");

    // A pipe has no size to go by; the limit still holds.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "0123456789", 10), 10);
    ::close(ends[1]);
    const FileBytes piped = readAll(ends[0], 5);
    ::close(ends[0]);
    EXPECT_EQ(piped.status, ReadStatus::TooLarge);
    EXPECT_EQ(std::string(piped.bytes.begin(), piped.bytes.end()), "012345");
}
