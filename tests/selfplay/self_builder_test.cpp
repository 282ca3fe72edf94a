// SelfOpenFile, SelfAddFile and SelfCloseFile on small files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/temp_folder.h"
#include "self_bundle_format.h"
#include "zi_self32.h"

namespace fs = std::filesystem;
using namespace selfplay;

namespace {

class SelfBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        write("runner", "RUNNER");
        write("player", "PLAYER!");
        write("card.zga", "ANIMATION");
        write("support.dat", "");
    }

    std::string path(const char* name) const { return (folder / name).string(); }
    void write(const char* name, const std::string& text) {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::vector<std::uint8_t> read(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t filesInFolder() const {
        return std::size_t(std::distance(fs::directory_iterator(folder), {}));
    }

    test_support::TempFolder scratch{"zinga-selfbuild"};
    fs::path folder = scratch.path;
};

TEST_F(SelfBuilderTest, BuildsRunnerFilesDirectoryAndFooter) {
    ZiSelfBuilder* builder = SelfOpenFile(path("out.exe").c_str(), 0);
    ASSERT_NE(builder, nullptr);
    EXPECT_NE(SelfAddFile(builder, path("runner").c_str(), 0, 0), 0);
    EXPECT_NE(SelfAddFile(builder, path("support.dat").c_str(), 3, 0), 0);
    EXPECT_NE(SelfAddFile(builder, path("player").c_str(), 1, 1), 0);
    EXPECT_NE(SelfAddFile(builder, path("card.zga").c_str(), 2, 0), 0);
    EXPECT_EQ(SelfCloseFile(builder), 1);

    const auto program = read("out.exe");
    ASSERT_GT(program.size(), kFooterSize);
    EXPECT_EQ(std::string(program.begin(), program.begin() + 22), "RUNNERPLAYER!ANIMATION");
    std::string detail;
    const auto footer = decodeFooter(std::span(program).last(kFooterSize), program.size(), detail);
    ASSERT_TRUE(footer) << detail;
    const auto entries =
        decodeDirectory(std::span(program).subspan(footer->directoryOffset, footer->directorySize),
                        *footer, detail);
    ASSERT_TRUE(entries) << detail;
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ((*entries)[2].name, "player");
    EXPECT_EQ((*entries)[2].offset, 6u);
    EXPECT_EQ((*entries)[2].crc, crc32Update(0, std::span(program).subspan(6, 7)));
    struct stat status {};
    ASSERT_EQ(::stat(path("out.exe").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    EXPECT_EQ(filesInFolder(), 5u); // no temporary file left
}

TEST_F(SelfBuilderTest, RefusesBadCallsAndKeepsGoing) {
    EXPECT_EQ(SelfOpenFile(nullptr, 0), nullptr);
    EXPECT_EQ(SelfOpenFile(path("out.exe").c_str(), 1), nullptr);
    EXPECT_EQ(SelfOpenFile(path("missing-folder/out.exe").c_str(), 0), nullptr);
    EXPECT_EQ(SelfAddFile(nullptr, path("runner").c_str(), 0, 0), 0);
    EXPECT_EQ(SelfCloseFile(nullptr), 0);

    ZiSelfBuilder* builder = SelfOpenFile(path("out.exe").c_str(), 0);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(SelfAddFile(builder, path("player").c_str(), 1, 1), 0); // runner first
    EXPECT_NE(SelfAddFile(builder, path("runner").c_str(), 0, 0), 0);
    EXPECT_EQ(SelfAddFile(builder, path("runner").c_str(), 0, 0), 0); // only once
    EXPECT_EQ(SelfAddFile(builder, path("missing").c_str(), 3, 0), 0);
    EXPECT_EQ(SelfAddFile(builder, path("player").c_str(), 4, 0), 0);  // no such kind
    EXPECT_EQ(SelfAddFile(builder, folder.string().c_str(), 3, 0), 0); // a folder
    EXPECT_NE(SelfAddFile(builder, path("player").c_str(), 1, 1), 0);
    EXPECT_EQ(SelfAddFile(builder, path("player").c_str(), 3, 0), 0); // same name
    EXPECT_NE(SelfAddFile(builder, path("card.zga").c_str(), 2, 0), 0);
    EXPECT_EQ(SelfCloseFile(builder), 1);
    // The failed additions left nothing behind: the files follow each other.
    EXPECT_EQ(read("out.exe").size(), 22u + (4 + 6 + 20) + (4 + 6 + 20) + (4 + 8 + 20) + 32u);
}

TEST_F(SelfBuilderTest, WithoutPlayerOrAnimationNothingIsWritten) {
    ZiSelfBuilder* builder = SelfOpenFile(path("out.exe").c_str(), 0);
    ASSERT_NE(builder, nullptr);
    EXPECT_NE(SelfAddFile(builder, path("runner").c_str(), 0, 0), 0);
    EXPECT_NE(SelfAddFile(builder, path("player").c_str(), 1, 1), 0);
    EXPECT_EQ(SelfCloseFile(builder), 0);
    EXPECT_FALSE(fs::exists(path("out.exe")));
    EXPECT_EQ(filesInFolder(), 4u);
}

} // namespace
