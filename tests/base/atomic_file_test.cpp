#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_folder.h"

using namespace base;
using namespace base_test;

namespace {

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskFor() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
    ScratchFolder folder;
    const fs::path target = folder / "settings.conf";
    writeText(target, "old content that is longer than the new");
    const IoStatus status = replaceFile(target, std::string_view("new"), FileMode::ownerOnly());
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.conf"});
}

TEST(AtomicFile, AFileInTheCurrentFolderNeedsNoFolderPart) {
    ScratchFolder folder;
    const fs::path before = fs::current_path();
    fs::current_path(folder.path());
    const IoStatus status = replaceFile("plain", std::string_view("x"), FileMode::keepExisting());
    fs::current_path(before);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(contentOf(folder / "plain"), "x");
}

// Each policy against what was there before; a new file's expected mode is the
// mode a plain open(O_CREAT, 0666) gives under the same umask.
TEST(AtomicFile, EachPolicyGivesItsMode) {
    struct Case {
        const char* name;
        FileMode mode;
        int oldMode; // -1: no old file
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"keep, old 0640", FileMode::keepExisting(), 0640, 022, 0640},
        {"keep, old 0751 (umask ignored)", FileMode::keepExisting(), 0751, 077, 0751},
        {"keep, old setgid 02755", FileMode::keepExisting(), 02755, 022, 02755},
        {"keep, new under 022", FileMode::keepExisting(), -1, 022, 0644},
        {"keep, new under 027", FileMode::keepExisting(), -1, 027, 0640},
        {"keep, new under 077", FileMode::keepExisting(), -1, 077, 0600},
        {"private, old 0644", FileMode::ownerOnly(), 0644, 022, 0600},
        {"private, new under 0", FileMode::ownerOnly(), -1, 0, 0600},
        {"exactly 0755, old 0600", FileMode::exactly(0755), 0600, 077, 0755},
        {"exactly 0755, new", FileMode::exactly(0755), -1, 022, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const fs::path target = folder / "file";
        if (c.oldMode >= 0) {
            writeText(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), mode_t(c.oldMode)), 0);
        }
        UmaskFor mask(c.umask);
        ASSERT_TRUE(replaceFile(target, std::string_view("new"), c.mode).ok());
        EXPECT_EQ(modeOf(target), c.expected);
        if (c.oldMode < 0 && c.mode.keepsExisting()) {
            // The same as any new file under this umask.
            const fs::path reference = folder / "reference";
            const int fd = ::open(reference.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            ASSERT_GE(fd, 0);
            ::close(fd);
            EXPECT_EQ(modeOf(target), modeOf(reference));
        }
    }
}

TEST(AtomicFile, StreamsThroughItsDescriptorAndCommitsOnce) {
    ScratchFolder folder;
    const fs::path target = folder / "program";
    AtomicFile file(target, FileMode::exactly(0755));
    ASSERT_TRUE(file.isOpen()) << file.status().message;
    EXPECT_EQ(file.temporaryPath().parent_path(), folder.path());
    EXPECT_EQ(file.temporaryPath().filename().string().rfind(".program.", 0), 0u);
    EXPECT_TRUE(file.write(std::string_view("head ")));
    ASSERT_EQ(::write(file.fd(), "body", 4), 4);
    EXPECT_FALSE(fs::exists(target)); // nothing is visible before the commit
    ASSERT_TRUE(file.commit().ok());
    EXPECT_EQ(contentOf(target), "head body");
    EXPECT_EQ(file.fd(), -1);
    EXPECT_FALSE(file.commit().ok()); // a second commit has nothing to commit
    EXPECT_EQ(contentOf(target), "head body");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"program"});
}

TEST(AtomicFile, AnAbandonedReplacementLeavesTheOldFile) {
    ScratchFolder folder;
    const fs::path target = folder / "card.zga";
    writeText(target, "old");
    {
        AtomicFile file(target, FileMode::keepExisting());
        ASSERT_TRUE(file.isOpen());
        file.write(std::string_view("half of the new"));
        EXPECT_EQ(folder.names().size(), 2u);
    }
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"card.zga"});
}

TEST(AtomicFile, AMovedReplacementIsCommittedByItsNewOwner) {
    ScratchFolder folder;
    const fs::path target = folder / "moved";
    AtomicFile first(target, FileMode::ownerOnly());
    AtomicFile second(std::move(first));
    EXPECT_EQ(first.fd(), -1);
    second.write(std::string_view("moved"));
    first.discard(); // the moved-from object owns nothing any more
    ASSERT_TRUE(second.commit().ok());
    EXPECT_EQ(contentOf(target), "moved");
}

TEST(AtomicFile, AFolderThatCannotHoldTheTemporaryFileIsReported) {
    ScratchFolder folder;
    const fs::path target = folder / "missing" / "file";
    AtomicFile file(target, FileMode::keepExisting());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.status().code, ENOENT);
    EXPECT_EQ(file.status().message.rfind(
                  "cannot create a temporary file in " + (folder / "missing").string() + ": ", 0),
              0u)
        << file.status().message;
    EXPECT_FALSE(file.write(std::string_view("x")));
    const IoStatus status = file.commit();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code, ENOENT);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(AtomicFile, AFailedRenameKeepsWhatWasThereAndRemovesTheTemporaryFile) {
    ScratchFolder folder;
    // A folder with something in it cannot be replaced by a file.
    const fs::path target = folder / "busy";
    fs::create_directory(target);
    writeText(target / "inside", "kept");
    const IoStatus status = replaceFile(target, std::string_view("new"), FileMode::ownerOnly());
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code, EISDIR);
    EXPECT_EQ(status.message.rfind("cannot replace " + target.string() + ": ", 0), 0u)
        << status.message;
    EXPECT_EQ(contentOf(target / "inside"), "kept");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"busy"});
}

TEST(AtomicFile, AFailedWriteIsReportedAtCommitAndNothingIsReplaced) {
    ScratchFolder folder;
    const fs::path target = folder / "file";
    writeText(target, "old");
    AtomicFile file(target, FileMode::keepExisting());
    ASSERT_TRUE(file.isOpen());
    // Take the descriptor away under the file: the next write fails.
    ::close(file.fd());
    EXPECT_FALSE(file.write(std::string_view("new")));
    const IoStatus status = file.commit();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code, EBADF);
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"file"});
}

TEST(AtomicFile, TemporaryNamesDoNotRepeat) {
    ScratchFolder folder;
    std::vector<AtomicFile> open;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        open.emplace_back(folder / "same", FileMode::ownerOnly());
        ASSERT_TRUE(open.back().isOpen());
        names.push_back(open.back().temporaryPath().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(folder.names().size(), 50u);
    open.clear();
    EXPECT_TRUE(folder.names().empty());
}
