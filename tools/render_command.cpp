// zinga-tool render: the frames the player would show, one PNG each.

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "commands.h"
#include "host/headless_window.h"
#include "playback_output.h"

namespace tool {
namespace {

int usage(const char* detail) {
    std::fprintf(stderr,
                 "zinga-tool render: %s\nusage: zinga-tool render FILE --out DIR "
                 "[--first N] [--last M] [--size WxH] [--duration SECONDS]\n",
                 detail);
    return 2;
}

int runRender(std::span<const std::string_view> args) {
    std::string file;
    std::string folder;
    int first = 0;
    int last = -1;
    engine::host::HeadlessOptions options;
    bool durationChosen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" && hasValue) {
            folder = std::string(args[++i]);
        } else if (arg == "--first" && hasValue) {
            if (!parseCount(args[++i], first)) {
                return usage("--first takes a frame number");
            }
        } else if (arg == "--last" && hasValue) {
            if (!parseCount(args[++i], last)) {
                return usage("--last takes a frame number");
            }
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(args[++i], options.width, options.height)) {
                return usage("--size takes WxH, for example 320x240");
            }
        } else if (arg == "--duration" && hasValue) {
            if (!parseDuration(args[++i], options.maxThirtieths)) {
                return usage("--duration takes seconds, more than 0 and at most 1800");
            }
            durationChosen = true;
        } else if (file.empty() && !arg.starts_with("--")) {
            file = std::string(arg);
        } else {
            return usage(("unexpected argument '" + std::string(arg) + "'").c_str());
        }
    }
    if (file.empty() || folder.empty()) {
        return usage("FILE and --out DIR are needed");
    }
    if (last >= 0 && last < first) {
        return usage("--last is before --first");
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (::mkdir(folder.c_str(), 0777) != 0) {
            std::fprintf(stderr, "zinga-tool render: cannot create %s\n", folder.c_str());
            return 1;
        }
    } else if (!S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "zinga-tool render: %s is not a folder\n", folder.c_str());
        return 1;
    }

    auto document = loadForPlayback(file, "render");
    if (!document) {
        return 1;
    }
    engine::host::HeadlessWindow window(*document, options);
    int written = 0;
    bool failed = false;
    window.run([&](const engine::host::ShownFrame& shown) {
        if (last >= 0 && shown.index > last) {
            return false;
        }
        if (shown.index < first) {
            return true;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", shown.index);
        std::string error;
        if (!writePalettePng(folder + name, *shown.screen, *shown.palette, error)) {
            std::fprintf(stderr, "zinga-tool render: %s\n", error.c_str());
            failed = true;
            return false;
        }
        ++written;
        return true;
    });
    if (failed) {
        return 1;
    }
    const std::string unfinished =
        unfinishedPlayback(window.end(), durationChosen, "--duration SECONDS or --last N");
    if (!unfinished.empty()) {
        std::fprintf(stderr, "zinga-tool render: %s: %s (%d frame%s written to %s)\n", file.c_str(),
                     unfinished.c_str(), written, written == 1 ? "" : "s", folder.c_str());
        return 1;
    }
    std::printf("%d frame%s written to %s\n", written, written == 1 ? "" : "s", folder.c_str());
    return 0;
}

const CommandRegistration registration({
    "render",
    "render FILE --out DIR [--first N] [--last M] [--size WxH] [--duration SECONDS]",
    "Plays the animation with simulated time and writes each picture the player\n"
    "would show as DIR/frame_NNNNN.png (palette applied), numbered from 0 in the\n"
    "order shown. Waits for input are released at once, waits for sound, music or\n"
    "movie end as if they had ended; loops play their repeats; a looping stage is\n"
    "played once. --first/--last choose pictures by number (inclusive); --size sets\n"
    "the window size (default: the stage size). Playing stops after --duration\n"
    "seconds of animation time; without it, an animation still playing after five\n"
    "minutes is an error (its loops may restart each other for ever).",
    runRender,
});

} // namespace
} // namespace tool
