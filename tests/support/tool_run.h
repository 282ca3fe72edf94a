#pragma once

// What the tests of zinga-tool's commands share: a scratch folder removed with
// everything in it, and running the tool (ZINGA_TOOL, its path in the build tree).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

#include "temp_folder.h"

namespace tool_test {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The exit status of a std::system() run, or -1 when the program did not exit.
inline int exitStatus(int status) {
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int status = -1; // exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (a shell fragment), its standard output and error
// kept in files of `folder` and returned.
inline ToolRun runCapturing(const std::string& program, const TempFolder& folder,
                            const std::string& arguments) {
    const fs::path out = folder.path / "stdout.txt";
    const fs::path err = folder.path / "stderr.txt";
    const std::string command =
        program + " " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    ToolRun run;
    run.status = exitStatus(std::system(command.c_str()));
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

#ifdef ZINGA_TOOL
// Runs zinga-tool with `arguments` (a shell fragment, redirections allowed), its
// standard output discarded; the exit status, or -1 when it did not exit.
inline int runTool(const std::string& arguments) {
    const std::string command = std::string(ZINGA_TOOL) + " " + arguments + " >/dev/null";
    return exitStatus(std::system(command.c_str()));
}

// Runs zinga-tool with `arguments`, keeping what it printed (see runCapturing).
inline ToolRun runTool(const TempFolder& folder, const std::string& arguments) {
    return runCapturing(ZINGA_TOOL, folder, arguments);
}
#endif

} // namespace tool_test
