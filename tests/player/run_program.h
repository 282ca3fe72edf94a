#pragma once

#include <string>
#include <vector>

namespace player_test {

struct RunResult {
    int exitCode = -1;  // 128 + signal when killed
    std::string errors; // what it wrote to standard error
};

// Runs `program` with `arguments` (no shell), the current environment plus
// `environment` entries ("NAME=value", taking precedence), and waits for it.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment);

// A path in $TMPDIR (or /tmp) unique to this process.
std::string temporaryPath(const std::string& name);

} // namespace player_test
