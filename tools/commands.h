#pragma once

#include <span>
#include <string_view>
#include <vector>

// The subcommands of zinga-tool. Each command's file registers itself with a
// static CommandRegistration; main() looks the name up and runs it.
namespace tool {

// Takes the arguments after the command's name and returns the exit code:
// 0 on success, 1 when the work failed, 2 for a usage error.
using CommandFunction = int (*)(std::span<const std::string_view> args);

struct Command {
    std::string_view name;
    std::string_view usage; // "palette --ppm FILE [--number N]"
    std::string_view help;  // one or more lines, shown indented under the usage
    CommandFunction run;
};

// Every registered command, in order of name.
const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

} // namespace tool
