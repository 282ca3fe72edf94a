// The lookup of the read-only data folder: installed trees under any prefix, programs
// in lib/zinga, the environment's override, and what does not count.

#include <platform/paths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

class DataDirTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zinga-datadir-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::unsetenv("ZINGA_DATA_DIR");
    }
    void TearDown() override {
        ::unsetenv("ZINGA_DATA_DIR");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path make(const std::string& relative) {
        fs::create_directories(m_root / relative);
        return m_root / relative;
    }

    fs::path m_root;
};

TEST_F(DataDirTest, InstalledTreesAreFoundFromTheProgramFolder) {
    struct Case {
        const char* program;  // the program's folder under the scratch root
        const char* data;     // the data folder made there ("" none)
        const char* expected; // what the lookup gives ("" nothing)
    };
    const std::vector<Case> cases = {
        {"usr/bin", "usr/share/zinga", "usr/share/zinga"},
        {"opt/zinga/bin", "opt/zinga/share/zinga", "opt/zinga/share/zinga"},
        {"p/lib/zinga", "p/share/zinga", "p/share/zinga"},
        {"build/tools", "build/share/zinga", "build/share/zinga"},
        {"q/bin", "", ""},
        {"r/bin", "r/share/other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const fs::path program = make(c.program);
        if (*c.data)
            make(c.data);
        const fs::path found = platform::findDataDir(program);
        if (*c.expected)
            EXPECT_EQ(found, (m_root / c.expected).lexically_normal());
        else
            EXPECT_TRUE(found.empty()) << found;
    }
}

TEST_F(DataDirTest, AFileNamedLikeTheFolderDoesNotCount) {
    const fs::path program = make("s/bin");
    make("s/share");
    std::ofstream(m_root / "s/share/zinga") << "not a folder";
    EXPECT_TRUE(platform::findDataDir(program).empty());
}

TEST_F(DataDirTest, TheEnvironmentNamesAnotherFolder) {
    const fs::path program = make("usr/bin");
    const fs::path installed = make("usr/share/zinga");
    const fs::path elsewhere = make("elsewhere/data");

    ::setenv("ZINGA_DATA_DIR", elsewhere.c_str(), 1);
    EXPECT_EQ(platform::findDataDir(program), elsewhere);
    // Also without any installation beside the program.
    EXPECT_EQ(platform::findDataDir(make("t/bin")), elsewhere);

    // A relative path, or a folder that does not exist, is passed over.
    ::setenv("ZINGA_DATA_DIR", "elsewhere/data", 1);
    EXPECT_EQ(platform::findDataDir(program), installed.lexically_normal());
    ::setenv("ZINGA_DATA_DIR", (m_root / "missing").c_str(), 1);
    EXPECT_EQ(platform::findDataDir(program), installed.lexically_normal());
}

TEST_F(DataDirTest, TheRunningProgramUsesItsOwnFolder) {
    // The test program lives in the build tree; whatever it finds is the lookup for
    // its own folder.
    EXPECT_EQ(platform::dataDir(), platform::findDataDir(platform::programDir()));
}

} // namespace
