// zinga-tool resave: loads an animation file and writes it again as the engine does.

#include <cstdio>

#include "commands.h"
#include "core/animation_file.h"
#include "core/engine_document.h"

namespace tool {
namespace {

int runResave(std::span<const std::string_view> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zinga-tool resave IN OUT\n");
        return 2;
    }
    auto document = engine::createDocument();
    // A refused file is reported by the engine's message host (on standard error).
    if (engine::loadAnimationFile(*document, std::string(args[0])) != engine::LoadError::None) {
        return 1;
    }
    std::string error;
    if (!engine::saveAnimationFile(*document, std::string(args[1]), &error)) {
        std::fprintf(stderr, "zinga-tool resave: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const CommandRegistration registration({
    "resave",
    "resave IN OUT",
    "Loads the animation file IN and writes it to OUT in the engine's stored form.",
    runResave,
});

} // namespace
} // namespace tool
