// zinga-tool: the command-line companion of the animation engine.

#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

constexpr const char* kHelp =
    "usage: zinga-tool COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  palette --ppm FILE [--number N]\n"
    "      Writes built-in palette N (0 to 8, default 0) as a 16 x 16 binary PPM:\n"
    "      entry i is the pixel at row i / 16, column i % 16.\n"
    "  help, --help\n"
    "      Shows this text.\n";

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string_view>);
};

constexpr Command kCommands[] = {
    {"palette", tool::runPalette},
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (args[0] == command.name) {
            return command.run(std::span(args).subspan(1));
        }
    }
    std::fprintf(stderr, "zinga-tool: unknown command '%.*s'\n\n%s",
                 static_cast<int>(args[0].size()), args[0].data(), kHelp);
    return 2;
}
