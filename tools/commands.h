#pragma once

#include <span>
#include <string_view>

// Each subcommand of zinga-tool takes the arguments after its name and returns
// the program's exit code: 0 on success, 1 when the work failed, 2 for a usage error.
namespace tool {

int runPalette(std::span<const std::string_view> args);

} // namespace tool
