// zinga-tool: the command-line companion of the animation engine.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace tool {
namespace {

// Registrations run from static initializers in other files, so a function-local static is built
// on first use, whatever order those files initialize in.
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}

std::string helpText() {
    std::string text = "usage: zinga-tool COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& command : commands()) {
        text += "  " + std::string(command.usage) + "\n";
        std::string_view help = command.help;
        // Each help line gets a six-space indent; a trailing newline adds no empty line, because
        // the loop stops once the rest is empty.
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            text += "      " + std::string(help.substr(0, end)) + "\n";
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    text += "  help, --help\n      Shows this text.\n";
    return text;
}

} // namespace

const std::vector<Command>& commands() {
    return registry();
}

CommandRegistration::CommandRegistration(const Command& command) {
    auto& all = registry();
    // Inserting at upper_bound keeps the list sorted by name, with equal names in registration
    // order, so main's first match picks the earliest registration.
    all.insert(std::upper_bound(all.begin(), all.end(), command,
                                [](const Command& a, const Command& b) { return a.name < b.name; }),
               command);
}

} // namespace tool

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        // Without arguments, help goes to stderr with exit code 2, as for usage errors.
        std::fputs(tool::helpText().c_str(), stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(tool::helpText().c_str(), stdout);
        return 0;
    }
    for (const tool::Command& command : tool::commands()) {
        if (args[0] == command.name) {
            // The command receives only the arguments after its own name.
            return command.run(std::span(args).subspan(1));
        }
    }
    std::fprintf(stderr, "zinga-tool: unknown command '%.*s'\n\n%s",
                 static_cast<int>(args[0].size()), args[0].data(), tool::helpText().c_str());
    return 2;
}
