#pragma once

// Where the editor finds what it reads but does not write.

#include <string>

namespace editor::shell {

// The folder of the runner, player and engine files that a self-playing program is
// built from: $ZINGA_PROGRAM_DIR, else the editor's own folder when they lie beside
// it, else "../program" (the build tree) or "../lib/zinga" (an installation) from
// there. Empty when none holds the runner.
std::string programFolder();

// What marks the CD-ROM root (the folder of the larger gallery media): the gallery's
// icon tree, which every media folder holds (the installation's data folder, the
// build's gallery).
inline constexpr const char* kCdromMarker = "Icons";

} // namespace editor::shell
