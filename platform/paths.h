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
// $TMPDIR, else /tmp.
std::filesystem::path tempDir();

// The file-name part of a path, accepting both "/" and "\" as separators.
std::string fileNamePart(const std::string& path);
// The folder part (without the last separator, except for the root folder "/"),
// accepting both separators.
std::string folderPart(const std::string& path);

} // namespace platform
