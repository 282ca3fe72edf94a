/*
 * Tests that temporaryFolder follows TMPDIR and falls back to /tmp when it is empty. They also
 * test that writeTemporaryFile stores the given bytes in a new owner-only file in that folder, or
 * fails with an errno-style code and leaves nothing behind. Each test points TMPDIR at a
 * ScratchFolder through ScopedEnv, so the files land where they can be inspected and are removed
 * afterwards.
 */
#include "base/temporary_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "../support/scoped_env.h"
#include "scratch_folder.h"

using namespace base;
using namespace base_test;

using test_support::ScopedEnv;

TEST(TemporaryFile, FolderComesFromTmpdir) {
    ScratchFolder folder;
    {
        ScopedEnv tmp("TMPDIR", folder.path().string());
        EXPECT_EQ(temporaryFolder(), folder.path());
    }
    {
        ScopedEnv tmp("TMPDIR", "");
        EXPECT_EQ(temporaryFolder(), fs::path("/tmp"));
    }
}

TEST(TemporaryFile, HoldsTheBytesUnderAPrivateNameOfTheGivenShape) {
    ScratchFolder folder;
    ScopedEnv tmp("TMPDIR", folder.path().string());
    const std::uint8_t bytes[] = {'R', 'I', 'F', 'F', 0, 1, 2};
    const TemporaryFileResult movie = writeTemporaryFile("avi", ".avi", bytes);
    ASSERT_TRUE(movie.status.ok()) << movie.status.message;
    const fs::path path(movie.path);
    EXPECT_EQ(path.parent_path(), folder.path());
    // The name is the prefix, six unique characters and the suffix: 3 + 6 + 4 = 13 for "avi" and
    // ".avi", and 4 + 6 = 10 for "midi" with no suffix.
    EXPECT_EQ(path.filename().string().size(), 3u + 6u + 4u);
    EXPECT_EQ(path.filename().string().rfind("avi", 0), 0u);
    EXPECT_EQ(path.extension(), ".avi");
    EXPECT_EQ(contentOf(path), std::string(bytes, bytes + sizeof bytes));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared; 0600 means the owner alone can read and write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const TemporaryFileResult music = writeTemporaryFile("midi", "", {});
    ASSERT_TRUE(music.status.ok());
    EXPECT_NE(music.path, movie.path);
    EXPECT_EQ(fs::path(music.path).filename().string().size(), 4u + 6u);
    EXPECT_EQ(fs::file_size(music.path), 0u);
}

TEST(TemporaryFile, AFolderThatCannotBeWrittenLeavesNothing) {
    ScratchFolder folder;
    writeText(folder / "plain-file", "x");
    struct Case {
        const char* name;
        fs::path tmpdir;
        int code;
    };
    const Case cases[] = {
        {"missing folder", folder / "missing", ENOENT},
        {"a file, not a folder", folder / "plain-file", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv tmp("TMPDIR", c.tmpdir.string());
        const std::uint8_t bytes[] = {1, 2, 3};
        const TemporaryFileResult result = writeTemporaryFile("midi", "", bytes);
        EXPECT_FALSE(result.status.ok());
        EXPECT_EQ(result.status.code, c.code);
        EXPECT_TRUE(result.path.empty());
        // The failed call must leave no partial file, so only the file made at the start of the
        // test remains.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"plain-file"});
    }
}
