#pragma once

#include <string>
#include <vector>

// The files of a self-playing program on Linux, in the order and with the kinds and
// flags the editor passes to SelfAddFile. The editor's list names Windows files;
// each has a Linux counterpart in the program folder:
//
//   order  editor's file        Linux file            kind flag  what it is
//   1      Zirun.exe            zinga-selfrun          0    0    the runner (head of the program)
//   2      ~zunpk.dll           zinga-unpack.dat       3    0    empty placeholder: the engine
//                                                                reads compressed files itself
//   3      Zozode.exe           zinga-play             1    1    the player
//   4      the animation        (its own name)         2    0    the animation
//   5      Zinga.DLL            libZinga32.so.0        3    1    the engine library, found by
//                                                                the player beside it ($ORIGIN)
//   6      dib.drv              zinga-display.dat      3    1    empty placeholder: no display
//                                                                driver is needed here
namespace selfplay {

struct BundleFile {
    std::string path;
    int kind = 0;
    int flag = 0;
};

inline constexpr const char* kRunnerFile = "zinga-selfrun";
inline constexpr const char* kUnpackSupportFile = "zinga-unpack.dat";
inline constexpr const char* kPlayerFile = "zinga-play";
inline constexpr const char* kEngineFile = "libZinga32.so.0";
inline constexpr const char* kDisplayDriverFile = "zinga-display.dat";

// The six files, the runner, player and support files taken from `programFolder`.
std::vector<BundleFile> bundleFiles(const std::string& programFolder,
                                    const std::string& animationPath);

// The folder that holds the runner, the player and the support files: the
// environment's ZINGA_PROGRAM_DIR when set, else the first of the running program's
// own folder, its ../program (the build tree) and ../lib/zinga (an installation)
// that holds the runner. Empty when none does.
std::string findProgramFolder();

} // namespace selfplay
