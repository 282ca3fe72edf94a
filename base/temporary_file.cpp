/*
 * Reads TMPDIR and creates uniquely named scratch files with mkstemps, unlinking any file whose
 * write or close fails.
 */
#include "base/temporary_file.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "base/file_io.h"

namespace base {

std::filesystem::path temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path("/tmp");
}

TemporaryFileResult writeTemporaryFile(std::string_view prefix, std::string_view suffix,
                                       std::span<const std::uint8_t> bytes) {
    TemporaryFileResult result;
    // Prefix "song-" and suffix ".mid" give "/tmp/song-XXXXXX.mid"; mkstemps rewrites the six X's
    // in place in path, skipping the suffix length it is told.
    std::string path = (temporaryFolder() / prefix).string();
    path += "XXXXXX";
    path += suffix;
    const int fd = ::mkstemps(path.data(), int(suffix.size()));
    if (fd < 0) {
        result.status = IoStatus::failure(
            "cannot create a temporary file in " + temporaryFolder().string(), errno);
        return result;
    }
    const bool written = writeAll(fd, bytes);
    // Saved before close, which may change errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // A write error takes precedence; after a good write, errno is close's.
        result.status = IoStatus::failure("cannot write " + path, written ? errno : writeError);
        ::unlink(path.c_str());
        return result;
    }
    result.path = std::move(path);
    return result;
}

} // namespace base
