#pragma once

// Where the editor finds what it reads but does not write.

#include <string>

namespace editor::shell {

// The folder of the runner, player and engine files that a self-playing program is
// built from: $ZINGA_PROGRAM_DIR, else the editor's own folder when they lie beside
// it, else "../program" (the build tree) or "../lib/zinga" (an installation) from
// there. Empty when none holds the runner.
std::string programFolder();

// The name of the file whose presence marks the CD-ROM root (the folder of the larger
// gallery media).
inline constexpr const char* kCdromMarker = "Zinga.exe";

} // namespace editor::shell
