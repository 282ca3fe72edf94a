// zinga-play ends on SIGTERM and SIGINT at any moment: while it plays, and while it
// shows "Invalid Zinga File" in a message box (on an Xvfb display of the test's own).
// It ends by the signal, closes its box and leaves no temporary file behind.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "demo_animation.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous bounds: a loaded machine and the sanitizer build are slow.
constexpr auto kStartBound = 60s;
constexpr auto kEndBound = 30s;

// Polls `done` every 20 ms until it holds or `bound` has passed.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zinga-signal-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A child process with extra environment entries (given first, so they win), its
// standard error in a file; killed and reaped if the test leaves it behind.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const fs::path& errors, int extraFd = -1) {
        std::vector<std::string> arguments = argv;
        std::vector<char*> args;
        for (auto& a : arguments) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        std::vector<std::string> variables = environment;
        for (char** e = environ; *e; ++e) {
            variables.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& v : variables) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (extraFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        }
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }
    // True once the child has ended (its status is then in status()).
    bool ended() {
        if (!m_status && m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
            }
        }
        return m_status.has_value();
    }
    int status() const { return m_status.value_or(-1); }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An X server of the test's own: Xvfb picks a free display and tells its number.
class VirtualDisplay {
public:
    VirtualDisplay(const fs::path& folder) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_server.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen",
                                                  "0", "800x600x24", "-nolisten", "tcp"},
                         std::vector<std::string>{}, folder / "xvfb.txt", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd readable{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + kStartBound;
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == number.npos) {
            if (poll(&readable, 1, 100) > 0) {
                char buffer[16];
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                number.append(buffer, std::size_t(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') != number.npos) {
            m_name = ":" + number.substr(0, number.find('\n'));
            m_display = XOpenDisplay(m_name.c_str());
        }
    }
    ~VirtualDisplay() {
        if (m_display) {
            XCloseDisplay(m_display);
        }
        if (m_server && m_server->started()) {
            kill(m_server->pid(), SIGTERM);
            waitFor([this] { return m_server->ended(); }, kEndBound);
        }
    }
    bool ready() const { return m_display != nullptr; }
    const std::string& name() const { return m_name; }

    // Whether a window titled `title` exists on the display.
    bool hasWindow(const std::string& title) { return search(DefaultRootWindow(m_display), title); }

private:
    bool search(Window window, const std::string& title) {
        XTextProperty name{};
        if (XGetWMName(m_display, window, &name) && name.value) {
            const bool match =
                std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
            XFree(name.value);
            if (match) {
                return true;
            }
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) {
            return false;
        }
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            found = search(children[i], title);
        }
        if (children) {
            XFree(children);
        }
        return found;
    }

    std::optional<Child> m_server;
    std::string m_name;
    Display* m_display = nullptr;
};

class PlayerSignal : public ::testing::TestWithParam<int> {};

TEST_P(PlayerSignal, EndsWhileTheInvalidFileBoxIsOpen) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        GTEST_SKIP() << "needs Xvfb (scripts/install-deps installs it)";
    }
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directory(folder.path() / "tmp");
    VirtualDisplay display(folder.path());
    ASSERT_TRUE(display.ready()) << readFile(folder.path() / "xvfb.txt");

    const fs::path damaged = folder.path() / "damaged.zga";
    std::ofstream(damaged) << "this is no animation";
    Child player({ZINGA_PLAYER, damaged.string()},
                 {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                  "TMPDIR=" + (folder.path() / "tmp").string()},
                 folder.path() / "stderr.txt");
    ASSERT_TRUE(player.started());

    // The box: a window with the engine's caption.
    ASSERT_TRUE(
        waitFor([&] { return display.hasWindow("Zinga DLL") || player.ended(); }, kStartBound))
        << "no box appeared";
    ASSERT_FALSE(player.ended()) << "the player ended by itself: "
                                 << readFile(folder.path() / "stderr.txt");

    kill(player.pid(), GetParam());
    ASSERT_TRUE(waitFor([&] { return player.ended(); }, kEndBound))
        << "still running " << kEndBound.count() << " s after the signal";
    EXPECT_TRUE(WIFSIGNALED(player.status()) && WTERMSIG(player.status()) == GetParam())
        << "status " << player.status();
    EXPECT_NE(readFile(folder.path() / "stderr.txt").find("Invalid Zinga File"), std::string::npos);
    // The box went with it, and nothing is left in its temporary folder.
    EXPECT_TRUE(waitFor([&] { return !display.hasWindow("Zinga DLL"); }, kEndBound))
        << "the box outlived the player";
    EXPECT_TRUE(fs::is_empty(folder.path() / "tmp"));
}

TEST_P(PlayerSignal, EndsWhilePlayingAndRemovesItsMediaFiles) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path temporary = folder.path() / "tmp";
    fs::create_directory(temporary);
    // The demo with its MIDI tune and movie, long enough not to end by itself.
    const fs::path animation = folder.path() / "long.zga";
    ASSERT_TRUE(player_test::saveDemoAnimation(animation.string(), 30 * 600));

    Child player({ZINGA_PLAYER, animation.string()},
                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TMPDIR=" + temporary.string()},
                 folder.path() / "stderr.txt");
    ASSERT_TRUE(player.started());
    // Playing: the music and the movie are in temporary files.
    ASSERT_TRUE(waitFor([&] { return !fs::is_empty(temporary) || player.ended(); }, kStartBound));
    ASSERT_FALSE(player.ended()) << readFile(folder.path() / "stderr.txt");

    kill(player.pid(), GetParam());
    ASSERT_TRUE(waitFor([&] { return player.ended(); }, kEndBound))
        << "still running " << kEndBound.count() << " s after the signal";
    EXPECT_TRUE(WIFSIGNALED(player.status()) && WTERMSIG(player.status()) == GetParam())
        << "status " << player.status() << ": " << readFile(folder.path() / "stderr.txt");
    EXPECT_TRUE(fs::is_empty(temporary));
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, PlayerSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& param) {
                             return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
