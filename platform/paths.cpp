#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path homeDir() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? std::filesystem::path(home) : std::filesystem::path("/tmp");
}

std::filesystem::path xdgDir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths.
    if (value && *value == '/')
        return std::filesystem::path(value);
    return homeDir() / fallback;
}

} // namespace

std::filesystem::path userDataDir() {
    std::filesystem::path dir = xdgDir("XDG_DATA_HOME", ".local/share") / "zinga";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::filesystem::path userConfigDir() {
    return xdgDir("XDG_CONFIG_HOME", ".config") / "zinga";
}

std::filesystem::path programDir() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::filesystem::path tempDir() {
    const char* value = std::getenv("TMPDIR");
    return (value && *value) ? std::filesystem::path(value) : std::filesystem::path("/tmp");
}

std::string fileNamePart(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return std::string();
    // A file in the root folder keeps the root's separator.
    return path.substr(0, slash == 0 ? 1 : slash);
}

bool writeFileAtomically(const std::filesystem::path& target, const std::string& bytes,
                         std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return fail("cannot create a temporary file in " + folder.string());
    const std::string tempPath(name.data());

    // Keep the permissions of the file being replaced.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, 0644);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tempPath.c_str());
            errno = saved;
            return fail("cannot write " + tempPath);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tempPath.c_str());
        errno = saved;
        return fail("cannot write " + tempPath);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::unlink(tempPath.c_str());
        errno = saved;
        return fail("cannot replace " + target.string());
    }
    return true;
}

} // namespace platform
