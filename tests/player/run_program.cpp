#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace player_test {

std::string temporaryPath(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/zinga-test-" +
           std::to_string(::getpid()) + "-" + name;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
    const std::string errorsPath = temporaryPath("stderr.txt");
    std::vector<std::string> argumentStore = {program};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argumentStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Entries given first win: getenv finds the first match.
    std::vector<std::string> environmentStore = environment;
    for (char** e = environ; *e; ++e) {
        environmentStore.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : environmentStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    RunResult result;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(errorsPath);
    result.errors.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(errorsPath.c_str());
    return result;
}

} // namespace player_test
