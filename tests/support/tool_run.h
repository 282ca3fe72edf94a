#pragma once

// What the tests of zinga-tool's commands share: a scratch folder removed with
// everything in it, and running the tool (ZINGA_TOOL, its path in the build tree).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/wait.h>

namespace tool_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zinga-tool-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
            return;
        }
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            fs::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    fs::path path;
};

#ifdef ZINGA_TOOL
// Runs zinga-tool with `arguments` (a shell fragment, redirections allowed), its
// standard output discarded; the exit status, or -1 when it did not exit.
inline int runTool(const std::string& arguments) {
    const std::string command = std::string(ZINGA_TOOL) + " " + arguments + " >/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

} // namespace tool_test
