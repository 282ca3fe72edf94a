// A self-playing program made by zinga-tool selfplay: run, it plays and leaves
// nothing behind; damaged, it refuses to run.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../support/temp_folder.h"
#include "demo_animation.h"
#include "run_program.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class SelfPlayingProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        fs::create_directory(work / "tmp");
        animation = (work / "card.zga").string();
        program = (work / "card.exe").string();
        ASSERT_TRUE(player_test::saveDemoAnimation(animation, 20));
    }

    player_test::RunResult build() {
        return player_test::runProgram(ZINGA_TOOL, {"selfplay", animation, program},
                                       {"ZINGA_PROGRAM_DIR=" ZINGA_PROGRAM_FOLDER});
    }
    // Runs the program with a private TMPDIR, so that what it leaves there shows.
    player_test::RunResult run() {
        return player_test::runProgram(program, {},
                                       {"TMPDIR=" + (work / "tmp").string(),
                                        "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    }
    std::size_t leftInTmp() const {
        return std::size_t(std::distance(fs::directory_iterator(work / "tmp"), {}));
    }
    void damageByteAt(std::uintmax_t offset) {
        std::fstream file(program, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(std::streamoff(offset));
        const char c = char(file.get());
        file.seekp(std::streamoff(offset));
        file.put(char(c ^ 0x5A));
    }

    test_support::TempFolder scratch{"selfplay"};
    fs::path work = scratch.path;
    std::string animation;
    std::string program;
};

TEST_F(SelfPlayingProgram, PlaysAndRemovesItsFolder) {
    const auto made = build();
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const auto size = fs::file_size(program);
    EXPECT_GT(size, fs::file_size(ZINGA_PROGRAM_FOLDER "/zinga-play"));
    std::cout << "self-playing program: " << size << " bytes\n";

    const auto result = run();
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("damaged"), std::string::npos);
    EXPECT_EQ(leftInTmp(), 0u);
}

// Terminated while it unpacks or plays, the program passes the signal on to the
// player (which SDL is told to leave to its default: it ends at once) and still
// removes its folder.
TEST_F(SelfPlayingProgram, TerminatedItEndsThePlayerAndCleansUp) {
    ASSERT_TRUE(player_test::saveDemoAnimation(animation, 1800)); // a minute long
    ASSERT_EQ(build().exitCode, 0);
    for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(1500)}) {
        const std::string tmp = "TMPDIR=" + (work / "tmp").string();
        std::vector<std::string> environment = {
            tmp, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_NO_SIGNAL_HANDLERS=1"};
        for (char** e = environ; *e; ++e) {
            environment.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        // Once unpacking has begun (its folder shows), or some time into playing.
        for (int i = 0; i < 2000 && leftInTmp() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(wait);
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "after " << wait.count() << " ms";
        EXPECT_EQ(leftInTmp(), 0u) << "after " << wait.count() << " ms";
    }
}

TEST_F(SelfPlayingProgram, DamagedOrTruncatedProgramIsRefused) {
    ASSERT_EQ(build().exitCode, 0);
    const auto size = fs::file_size(program);
    // In the runner's code, in the bundled files, in the directory, in the footer.
    for (const std::uintmax_t offset : {size - size / 3, size - 200, size - 40, size - 2}) {
        ASSERT_EQ(build().exitCode, 0);
        damageByteAt(offset);
        const auto result = run();
        EXPECT_EQ(result.exitCode, 2) << "damage at " << offset;
        EXPECT_NE(result.errors.find("damaged"), std::string::npos) << result.errors;
        EXPECT_EQ(leftInTmp(), 0u);
    }
    ASSERT_EQ(build().exitCode, 0);
    fs::resize_file(program, size - 100);
    const auto truncated = run();
    EXPECT_EQ(truncated.exitCode, 2);
    EXPECT_NE(truncated.errors.find("damaged"), std::string::npos);
}

TEST_F(SelfPlayingProgram, ToolRefusesWhatCannotBePlayed) {
    std::ofstream(animation, std::ios::trunc) << "not an animation";
    const auto made = build();
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.errors.find("Invalid Zinga File"), std::string::npos) << made.errors;
    EXPECT_FALSE(fs::exists(program));
}

} // namespace
