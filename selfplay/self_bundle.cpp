#include "self_bundle.h"

#include <cstdlib>
#include <filesystem>

namespace selfplay {

std::vector<BundleFile> bundleFiles(const std::string& programFolder,
                                    const std::string& animationPath) {
    const std::filesystem::path folder(programFolder);
    return {
        {(folder / kRunnerFile).string(), 0, 0}, {(folder / kUnpackSupportFile).string(), 3, 0},
        {(folder / kPlayerFile).string(), 1, 1}, {animationPath, 2, 0},
        {(folder / kEngineFile).string(), 3, 1}, {(folder / kDisplayDriverFile).string(), 3, 1},
    };
}

std::string findProgramFolder() {
    if (const char* configured = std::getenv("ZINGA_PROGRAM_DIR"); configured && *configured) {
        return configured;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const auto own = self.parent_path();
    for (const auto& candidate :
         {own, own.parent_path() / "program", own.parent_path() / "lib" / "zinga"}) {
        if (std::filesystem::is_regular_file(candidate / kRunnerFile, error)) {
            return candidate.string();
        }
    }
    return {};
}

} // namespace selfplay
