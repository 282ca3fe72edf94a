#pragma once

// Private scratch files in the temporary folder, for libraries that can only open a
// path (a music synthesiser, a movie decoder, an import that reads a file).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/io_status.h"

namespace base {

// $TMPDIR when it is set and not empty, else /tmp.
std::filesystem::path temporaryFolder();

struct TemporaryFileResult {
    IoStatus status;
    std::string path; // the file written ("" on failure)
};

// Writes `bytes` to a new file <temporaryFolder()>/<prefix>XXXXXX<suffix> made by
// mkstemps (mode 0600). On any failure nothing is left behind. The caller owns the
// file and removes it.
TemporaryFileResult writeTemporaryFile(std::string_view prefix, std::string_view suffix,
                                       std::span<const std::uint8_t> bytes);

} // namespace base
