#pragma once

// Where things live on this system.

#include <filesystem>
#include <string>

namespace platform {

// $XDG_DATA_HOME/zinga (~/.local/share/zinga), created when needed: the files the
// program writes beside itself elsewhere (tempmail.zga, the nickname file, the
// recipient database) go here.
std::filesystem::path userDataDir();
// $XDG_CONFIG_HOME/zinga (~/.config/zinga); not created.
std::filesystem::path userConfigDir();
// The folder of the running program (/proc/self/exe), for read-only resources
// that sit beside it.
std::filesystem::path programDir();
// The folder of the installation's read-only data: the gallery (Icons/ and the
// category folders), the demo greetings (examples/) and the help pages (help/); what
// the programs call their program folder for resources. The first of these that is
// a folder:
//   1. $ZINGA_DATA_DIR, when it is an absolute path (data kept elsewhere, tests);
//   2. <program folder>/../share/zinga: an installation, where the programs sit in
//      <prefix>/bin and the data in <prefix>/share/zinga, under any prefix; and the
//      build tree, which mirrors that layout in <build>/share/zinga for programs
//      built one folder deep (<build>/tools/zinga-tool, <build>/editor/zinga);
//   3. <program folder>/../../share/zinga: a program installed in <prefix>/lib/zinga.
// Empty when none is. The folder is never created.
std::filesystem::path dataDir();
// The same lookup for a program in `programFolder` (what dataDir() does with
// programDir()).
std::filesystem::path findDataDir(const std::filesystem::path& programFolder);
// $TMPDIR, else /tmp.
std::filesystem::path tempDir();

// The file-name part of a path, accepting both "/" and "\" as separators.
std::string fileNamePart(const std::string& path);
// The folder part (without the last separator, except for the root folder "/"),
// accepting both separators.
std::string folderPart(const std::string& path);

} // namespace platform
