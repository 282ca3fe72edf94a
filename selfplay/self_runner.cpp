// zinga-selfrun: the head of every self-playing program. It checks the program it
// is part of, unpacks the bundled files into a private folder, runs the player on
// the animation (with that folder as its TMPDIR), waits for it and removes the folder
// with everything in it.

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "self_bundle_format.h"

extern char** environ;

using namespace selfplay;

namespace {

constexpr const char* kDamaged = "This self-playing animation is damaged and cannot be played";

int damaged(const std::string& detail) {
    std::fprintf(stderr, "%s (%s).\n", kDamaged, detail.c_str());
    return 2;
}

// Streams an entry's bytes through its CRC-32 and, when `out` >= 0, into `out`.
bool copyEntry(int program, const Entry& entry, int out, bool& crcMatches) {
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < entry.size;) {
        const std::size_t piece =
            std::size_t(std::min<std::uint64_t>(buffer.size(), entry.size - done));
        if (!base::readExactlyAt(program, std::span(buffer.data(), piece),
                                 off_t(entry.offset + done))) {
            return false;
        }
        crc = crc32Update(crc, std::span(buffer.data(), piece));
        if (out >= 0 && !base::writeAll(out, std::span<const std::uint8_t>(buffer.data(), piece))) {
            return false;
        }
        done += piece;
    }
    crcMatches = crc == entry.crc;
    return true;
}

// Removes the folder with everything in it: the unpacked files and whatever the
// player left there (its temporary files), without following links.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}
void removeFolder(const std::string& folder) {
    ::nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Interrupt, termination and hang-up go on to the player once it runs; before that
// they are remembered, and the runner removes what it unpacked and ends.
volatile pid_t g_child = 0;
volatile sig_atomic_t g_interrupted = 0;
void forwardSignal(int signalNumber) {
    if (g_child > 0) {
        ::kill(g_child, signalNumber);
    } else {
        g_interrupted = signalNumber;
    }
}

} // namespace

int main(int argc, char** argv) {
    const int program = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (program < 0 || ::fstat(program, &status) != 0) {
        std::fprintf(stderr, "%s: cannot read itself: %s\n", argv[0], std::strerror(errno));
        return 1;
    }
    const std::uint64_t fileSize = std::uint64_t(status.st_size);

    // Check everything before anything is written.
    std::string detail;
    std::uint8_t footerBytes[kFooterSize];
    if (fileSize < kFooterSize || !base::readExactlyAt(program, std::span(footerBytes, kFooterSize),
                                                       off_t(fileSize - kFooterSize))) {
        return damaged("no bundle trailer");
    }
    const auto footer = decodeFooter(footerBytes, fileSize, detail);
    if (!footer) {
        return damaged(detail);
    }
    std::vector<std::uint8_t> directory(footer->directorySize);
    if (!base::readExactlyAt(program, directory, off_t(footer->directoryOffset))) {
        return damaged("bundle directory unreadable");
    }
    const auto entries = decodeDirectory(directory, *footer, detail);
    if (!entries) {
        return damaged(detail);
    }
    for (const Entry& entry : *entries) {
        bool matches = false;
        if (!copyEntry(program, entry, -1, matches) || !matches) {
            return damaged("\"" + entry.name + "\" does not match its checksum");
        }
    }

    struct sigaction forwarding {};
    forwarding.sa_handler = forwardSignal;
    ::sigemptyset(&forwarding.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signalNumber, &forwarding, nullptr);
    }

    // Unpack into a folder only we can use.
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/zinga-selfplay-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "%s: cannot make a temporary folder: %s\n", argv[0],
                     std::strerror(errno));
        return 1;
    }
    std::string player;
    std::string animation;
    for (const Entry& entry : *entries) {
        if (entry.kind == EntryKind::Runner) {
            continue;
        }
        const std::string path = folder + "/" + entry.name;
        const mode_t mode =
            (entry.flag & kFlagExecutable) || entry.kind == EntryKind::Player ? 0700 : 0600;
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        bool matches = false;
        const bool copied =
            out >= 0 && !g_interrupted && copyEntry(program, entry, out, matches) && matches;
        if (out < 0 || ::close(out) != 0 || !copied) {
            removeFolder(folder);
            if (g_interrupted) {
                return 128 + g_interrupted;
            }
            std::fprintf(stderr, "%s: cannot unpack \"%s\": %s\n", argv[0], entry.name.c_str(),
                         std::strerror(errno));
            return 1;
        }
        if (entry.kind == EntryKind::Player) {
            player = path;
        } else if (entry.kind == EntryKind::Animation) {
            animation = path;
        }
    }
    ::close(program);

    // Run the player on the animation, as an argument list (no shell), and wait.
    std::vector<char*> arguments = {player.data(), animation.data()};
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    if (g_interrupted) {
        removeFolder(folder);
        return 128 + g_interrupted;
    }
    // The player keeps its temporary files in the same folder, so that they go with it
    // however the player ends.
    std::vector<std::string> environment = {"TMPDIR=" + folder};
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0) {
            environment.emplace_back(*variable);
        }
    }
    std::vector<char*> environmentList;
    for (std::string& variable : environment) {
        environmentList.push_back(variable.data());
    }
    environmentList.push_back(nullptr);

    int exitCode = 1;
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, player.c_str(), nullptr, nullptr, arguments.data(),
                                      environmentList.data());
    g_child = child;
    if (spawned == 0 && g_interrupted) {
        ::kill(child, g_interrupted); // it came while the player was being started
    }
    if (spawned != 0) {
        std::fprintf(stderr, "%s: cannot start the player: %s\n", argv[0], std::strerror(spawned));
    } else {
        int result = 0;
        while (::waitpid(child, &result, 0) < 0 && errno == EINTR) {
        }
        exitCode = WIFEXITED(result) ? WEXITSTATUS(result) : 128 + WTERMSIG(result);
    }
    removeFolder(folder);
    return exitCode;
}
