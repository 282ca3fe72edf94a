/*
 * Finds the folder that holds "zinga-selfrun": a non-empty $ZINGA_PROGRAM_DIR is returned
 * unchecked, otherwise candidates around the editor's own folder are tried.
 */
#include "program_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace editor::shell {

std::string programFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto holdsRunner = [&](const fs::path& folder) {
        return fs::exists(folder / "zinga-selfrun", error);
    };
    if (const char* configured = std::getenv("ZINGA_PROGRAM_DIR"); configured && *configured) {
        return configured;
    }
    const fs::path own = platform::programDir();
    // Candidates are tried in this order, and the first that holds the runner is returned
    // canonicalised; if none does, the result is empty.
    for (const fs::path& candidate : {own, own / ".." / "program", own / ".." / "lib" / "zinga"}) {
        if (holdsRunner(candidate)) {
            return fs::weakly_canonical(candidate, error).string();
        }
    }
    return {};
}

} // namespace editor::shell
