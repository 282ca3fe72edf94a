// zinga-gallery: writes the starter gallery (icons and object files of the "Local"
// source) and the demo greetings.
//
//   zinga-gallery --gallery DIR [--examples DIR] [--emoji-font FILE]
//
// Everything is drawn, synthesised or rendered here from sources whose licences are
// listed in gallery/SOURCES.md; the output is the same on every run.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "demos.h"

namespace {

int usage(const char* detail) {
    std::fprintf(stderr,
                 "zinga-gallery: %s\n"
                 "usage: zinga-gallery --gallery DIR [--examples DIR] [--emoji-font FILE]\n",
                 detail);
    return 2;
}

void report(const char* category, const std::vector<std::string>& names) {
    std::printf("%-10s %zu:", category, names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::printf("%s %s", i ? "," : "", names[i].c_str());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string galleryFolder;
    std::string examplesFolder;
    std::string fontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--gallery" && hasValue) {
            galleryFolder = argv[++i];
        } else if (arg == "--examples" && hasValue) {
            examplesFolder = argv[++i];
        } else if (arg == "--emoji-font" && hasValue) {
            fontPath = argv[++i];
        } else {
            return usage(("unexpected argument '" + std::string(arg) + "'").c_str());
        }
    }
    if (galleryFolder.empty()) {
        return usage("--gallery DIR is needed");
    }
    std::string error;
    auto font = gallery::EmojiFont::open(fontPath, error);
    if (!font) {
        std::fprintf(stderr, "zinga-gallery: %s (install fonts-noto-color-emoji)\n", error.c_str());
        return 1;
    }
    try {
        // Items of an earlier run that are no longer made must not linger.
        const std::filesystem::path root(galleryFolder);
        for (const char* folder : {"char", "back", "border", "effect", "sound", "music"}) {
            std::filesystem::remove_all(root / folder);
            std::filesystem::remove_all(root / "Icons" / "Local" / folder);
        }
        const gallery::GalleryContext context{galleryFolder, &*font};
        auto characters = gallery::writeCharacters(context);
        const auto sprites = gallery::writeSprites(context);
        characters.insert(characters.end(), sprites.begin(), sprites.end());
        report("char", characters);
        report("back", gallery::writeBackgrounds(context));
        report("border", gallery::writeBorders(context));
        report("effect", gallery::writeEffects(context));
        report("sound", gallery::writeSounds(context));
        report("music", gallery::writeMusic(context));
        if (!examplesFolder.empty()) {
            for (const auto& path : gallery::writeDemos(galleryFolder, examplesFolder)) {
                std::printf("demo       %s\n", path.c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zinga-gallery: %s\n", e.what());
        return 1;
    }
    return 0;
}
