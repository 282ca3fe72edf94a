// zinga-tool selfplay: builds a self-playing program from an animation file through
// ZiSelf32, with the same bundle the editor uses.

#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "self_bundle.h"
#include "zi_self32.h"

namespace tool {
namespace {

int runSelfplay(std::span<const std::string_view> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zinga-tool selfplay FILE.zga OUT\n");
        return 2;
    }
    const std::string animation(args[0]);
    const std::string program(args[1]);

    // Refuse what no player could play, with the engine's own message.
    auto document = engine::createDocument();
    if (engine::loadAnimationFile(*document, animation) != engine::LoadError::None) {
        return 1;
    }
    const std::string folder = selfplay::findProgramFolder();
    if (folder.empty()) {
        std::fprintf(stderr,
                     "zinga-tool selfplay: cannot find the folder holding %s "
                     "(set ZINGA_PROGRAM_DIR)\n",
                     selfplay::kRunnerFile);
        return 1;
    }

    ZiSelfBuilder* builder = SelfOpenFile(program.c_str(), 0);
    if (!builder) {
        std::fprintf(stderr, "Error saving self playing animation file: %s\n", program.c_str());
        return 1;
    }
    bool ok = true;
    for (const auto& file : selfplay::bundleFiles(folder, animation)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file.path, error)) {
            std::fprintf(stderr, "File: %s is missing\n", file.path.c_str());
            ok = false;
        } else if (!SelfAddFile(builder, file.path.c_str(), file.kind, file.flag)) {
            std::fprintf(stderr, "File save error: %s\n", file.path.c_str());
            ok = false;
        }
    }
    if (SelfCloseFile(builder) == 0 || !ok) {
        std::fprintf(stderr, "Error saving self playing animation file: %s\n", program.c_str());
        if (ok) {
            return 1;
        }
        std::error_code ignored;
        std::filesystem::remove(program, ignored);
        return 1;
    }
    return 0;
}

const CommandRegistration registration{{
    .name = "selfplay",
    .usage = "selfplay FILE.zga OUT",
    .help = "Builds OUT, a program that plays the animation by itself: the runner, the\n"
            "player, the engine library and the animation in one file.",
    .run = runSelfplay,
}};

} // namespace
} // namespace tool
