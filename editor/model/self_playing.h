#pragma once

// Building a self-playing program from a document through ZiSelf32: the runner, the
// player, the engine and two support files from the program folder, and the
// animation, in the order and with the kinds and flags of the bundle list.

#include <cstdint>
#include <string>
#include <vector>

#include "zinga32.h"

namespace editor::model {

// One file of the bundle: its path, and the kind and flag passed to SelfAddFile.
struct BundleEntry {
    std::string path;
    std::int32_t kind = 0;
    std::int32_t flag = 0;
};

// The six files, in order: zinga-selfrun (0, 0), zinga-unpack.dat (3, 0), zinga-play
// (1, 1), the animation (2, 0), libZinga32.so.0 (3, 1), zinga-display.dat (3, 1); all
// but the animation taken from `programFolder`.
std::vector<BundleEntry> bundleList(const std::string& programFolder,
                                    const std::string& animationPath);

// Asked when a bundle file is missing or cannot be added: the shell shows "File: " +
// name + " is missing" or "File save error: " + name with Retry and Ignore. Return
// true to retry, false to give up on that file (the build then fails).
class BundleProblemHandler {
public:
    virtual ~BundleProblemHandler() = default;
    enum class Problem { Missing, AddFailed };
    virtual bool retry(Problem problem, const std::string& fileName) = 0;
};

// Ignores every problem (no retry).
class GiveUpOnProblems final : public BundleProblemHandler {
public:
    bool retry(Problem, const std::string&) override { return false; }
};

// Saves `document` to `animationPath` (EfxSaveFile), then builds `programPath` from
// the bundle list. True only when every step succeeded; a failed build leaves no
// program (ZiSelf32 writes it in one piece). The animation file stays, except one
// named "tempmail.zga" (the mail attachment), which is deleted.
bool buildSelfPlayingProgram(EngineDocument* document, const std::string& animationPath,
                             const std::string& programPath, const std::string& programFolder,
                             BundleProblemHandler& problems);

} // namespace editor::model
