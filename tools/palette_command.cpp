#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "commands.h"
#include "zinga32.h"

namespace tool {
namespace {

constexpr int kGridSide = 16;

bool writePaletteImage(const std::string& path, int number) {
    uint8_t entries[256 * 4];
    EfxGetBuiltinPalette(number, entries);

    std::string image = "P6\n16 16\n255\n";
    for (int i = 0; i < kGridSide * kGridSide; ++i) {
        image.push_back(static_cast<char>(entries[i * 4 + 0]));
        image.push_back(static_cast<char>(entries[i * 4 + 1]));
        image.push_back(static_cast<char>(entries[i * 4 + 2]));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    return static_cast<bool>(out);
}

int runPalette(std::span<const std::string_view> args) {
    std::string ppmPath;
    int number = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ppm" && i + 1 < args.size()) {
            ppmPath = std::string(args[++i]);
        } else if (args[i] == "--number" && i + 1 < args.size()) {
            const std::string_view text = args[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc() || end != text.data() + text.size() || number < 0 ||
                number > 8) {
                std::fprintf(stderr, "zinga-tool palette: --number takes 0 to 8\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "zinga-tool palette: unexpected argument '%.*s'\n",
                         static_cast<int>(args[i].size()), args[i].data());
            return 2;
        }
    }
    if (ppmPath.empty()) {
        std::fprintf(stderr, "usage: zinga-tool palette --ppm FILE [--number N]\n");
        return 2;
    }
    if (!writePaletteImage(ppmPath, number)) {
        std::fprintf(stderr, "zinga-tool palette: cannot write %s: %s\n", ppmPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

const CommandRegistration registration({
    "palette",
    "palette --ppm FILE [--number N]",
    "Writes built-in palette N (0 to 8, default 0) as a 16 x 16 binary PPM:\n"
    "entry i is the pixel at row i / 16, column i % 16.",
    runPalette,
});

} // namespace
} // namespace tool
