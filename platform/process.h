#pragma once

// Starting other programs: an argument list started directly (posix_spawn),
// never through a shell. The started program is not waited for; it is reaped in
// the background so it leaves no zombie.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// Starts `program` (a path, or a bare name looked up in PATH) with `arguments`
// (not including the program itself as argv[0]). Returns the process id, or
// nullopt with a reason in *error when the program could not be started (missing,
// not executable).
std::optional<pid_t> startProcess(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::string* error = nullptr);

// Splits a command line into words the way a POSIX shell splits one, without
// running a shell or expanding anything: blanks separate words; '...' is literal;
// "..." keeps blanks and honours \" \\ \$ \` inside; a backslash outside quotes
// takes the next character literally. nullopt for an unterminated quote or a
// trailing lone backslash.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view commandLine);

// Splits `commandLine` and starts its first word with the rest as arguments.
std::optional<pid_t> startCommandLine(std::string_view commandLine, std::string* error = nullptr);

} // namespace platform
