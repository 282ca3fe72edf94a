#include "paths.h"

#include <cstdlib>
#include <system_error>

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

} // namespace platform
