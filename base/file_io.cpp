/*
 * Loops over the POSIX read and write calls that keep going until every byte has moved. Each loop
 * retries EINTR. A call that moves nothing becomes EIO for writes and end of file for reads.
 * readAll bounds memory by a caller's limit, and readFile opens a path and hands the descriptor to
 * it. IoStatus::failure builds the messages the other base files report.
 */
#include "base/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

IoStatus IoStatus::failure(const std::string& what, int code) {
    IoStatus status;
    status.code = code;
    // The message is never empty, even for code 0, so ok() is false for every status made here.
    status.message = what + ": " + std::strerror(code);
    return status;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // Each call asks only for the rest: after 100 of 250 bytes the next write starts at byte
        // 100 and asks for 150.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO; // nothing taken: retrying would loop for ever
            }
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    return writeAll(fd,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // The offset advances with progress: from offset 4096 with 100 bytes written, the next
        // pwrite goes to 4196.
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, offset + off_t(written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

std::size_t readAt(int fd, std::span<std::uint8_t> out, off_t offset) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // Clearing errno lets a caller with a short count tell end of file (0) from a read
                // error (nonzero).
                errno = 0; // the file ends here
            }
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

bool readExactlyAt(int fd, std::span<std::uint8_t> out, off_t offset) {
    // Relies on readAt's errno for the reason: 0 when the file was shorter, otherwise the read
    // error.
    return readAt(fd, out, offset) == out.size();
}

FileBytes readAll(int fd, std::size_t limit) {
    FileBytes result;
    // The most we keep: the limit and one byte to show there is more.
    const std::size_t keep = limit == SIZE_MAX ? limit : limit + 1;
    try {
        struct stat info {};
        // Only a regular file with a positive size gets a reservation; pipes and empty-looking
        // files grow as they are read.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            // A regular file's size is a hint (it may change while we read), never trusted
            // beyond the limit.
            result.bytes.reserve(std::min<std::size_t>(std::size_t(info.st_size), keep));
        }
        std::uint8_t buffer[65536];
        for (;;) {
            // room is never 0 here: the loop returns as soon as the size passes limit, which is
            // below keep.
            const std::size_t room = keep - result.bytes.size();
            const ssize_t n = ::read(fd, buffer, std::min(room, sizeof buffer));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // The status stays Failed, its default, and any partial data is dropped.
            if (n < 0) {
                result.code = errno;
                result.bytes.clear();
                return result;
            }
            if (n == 0) {
                break;
            }
            result.bytes.insert(result.bytes.end(), buffer, buffer + n);
            // Example: limit 1000 and a 5000-byte file stop after the first 1001 bytes, which are
            // returned with TooLarge.
            if (result.bytes.size() > limit) {
                result.status = ReadStatus::TooLarge;
                return result;
            }
        }
    } catch (const std::bad_alloc&) {
        result.bytes = {};
        result.code = ENOMEM;
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

FileBytes readFile(const std::filesystem::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileBytes result;
        result.code = errno;
        // Only ENOENT counts as Missing; a permission or other open error is Failed.
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    FileBytes result = readAll(fd, limit);
    ::close(fd);
    return result;
}

} // namespace base
