/*
 * Saves the document, then hands the six bundle files one by one to a ZiSelf32 builder, asking the
 * problem handler whether to retry each missing or refused file. A file given up on marks the
 * build failed, but the rest are still tried. Once opened, the builder is closed in every case.
 */
#include "self_playing.h"

#include <filesystem>
#include <system_error>

#include "zi_self32.h"
#include "ziedit32.h"

namespace editor::model {

std::vector<BundleEntry> bundleList(const std::string& programFolder,
                                    const std::string& animationPath) {
    const std::filesystem::path folder(programFolder);
    return {
        {(folder / "zinga-selfrun").string(), ZISELF_KIND_RUNNER, 0},
        {(folder / "zinga-unpack.dat").string(), ZISELF_KIND_SUPPORT, 0},
        {(folder / "zinga-play").string(), ZISELF_KIND_PLAYER, ZISELF_FLAG_EXECUTABLE},
        {animationPath, ZISELF_KIND_ANIMATION, 0},
        {(folder / "libZinga32.so.0").string(), ZISELF_KIND_SUPPORT, ZISELF_FLAG_EXECUTABLE},
        {(folder / "zinga-display.dat").string(), ZISELF_KIND_SUPPORT, ZISELF_FLAG_EXECUTABLE},
    };
}

bool buildSelfPlayingProgram(EngineDocument* document, const std::string& animationPath,
                             const std::string& programPath, const std::string& programFolder,
                             BundleProblemHandler& problems) {
    // A null document or a failed save returns before a builder opens, so nothing is built and no
    // file is removed.
    if (!document || !EfxSaveFile(document, animationPath.c_str())) {
        return false;
    }
    bool ok = true;
    ZiSelfBuilder* builder = SelfOpenFile(programPath.c_str(), 0);
    if (!builder) {
        ok = false;
    } else {
        for (const BundleEntry& file : bundleList(programFolder, animationPath)) {
            const std::string name = std::filesystem::path(file.path).filename().string();
            bool added = false;
            // A retry checks existence again, so a file put in place while the handler asked is
            // picked up. A refused add calls SelfAddFile again.
            for (;;) {
                std::error_code error;
                if (!std::filesystem::exists(file.path, error)) {
                    if (problems.retry(BundleProblemHandler::Problem::Missing, name)) {
                        continue;
                    }
                    break;
                }
                if (SelfAddFile(builder, file.path.c_str(), file.kind, file.flag)) {
                    added = true;
                    break;
                }
                if (!problems.retry(BundleProblemHandler::Problem::AddFailed, name)) {
                    break;
                }
            }
            // Once false, ok stays false. A missing zinga-unpack.dat still lets the player and
            // animation be added, but the result is false.
            ok = ok && added;
        }
        // Closing writes the program only when the runner, player and animation are in;
        // a failed build leaves no file.
        const bool written = SelfCloseFile(builder) != 0;
        if (written && !ok) {
            // A program without one of its files would not play everywhere.
            std::error_code error;
            // The error code keeps a failed removal from throwing; the result is false either way.
            std::filesystem::remove(programPath, error);
        }
        ok = ok && written;
    }
    // Only the file name is compared, so any folder matches. This runs whether or not the build
    // succeeded, but only after a successful save.
    if (std::filesystem::path(animationPath).filename() == "tempmail.zga") {
        std::error_code error;
        std::filesystem::remove(animationPath, error);
    }
    return ok;
}

} // namespace editor::model
