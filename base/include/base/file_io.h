#pragma once

// Whole reads and writes on file descriptors and paths: every loop retries EINTR
// and stops at a short transfer that makes no progress.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "base/io_status.h"

namespace base {

// Writes all of `bytes` to `fd` (from its current position). False on failure, with
// errno set (EIO for a write that takes nothing).
bool writeAll(int fd, std::span<const std::uint8_t> bytes);
bool writeAll(int fd, std::string_view bytes);
// The same at a fixed file offset (pwrite); the descriptor's position is not used.
bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);
// Reads up to `out.size()` bytes at `offset` (pread), stopping early only where the
// file ends or a read fails (errno set; 0 at the end). Returns how many were read.
std::size_t readAt(int fd, std::span<std::uint8_t> out, off_t offset);
// Reads exactly `out.size()` bytes at `offset`. False, with errno set, on an error or
// when the file ends first (errno 0 then).
bool readExactlyAt(int fd, std::span<std::uint8_t> out, off_t offset);

enum class ReadStatus {
    Ok,
    Missing,  // the file does not exist (ENOENT)
    TooLarge, // more than the limit
    Failed,   // cannot be opened or read, or no memory for it
};

struct FileBytes {
    ReadStatus status = ReadStatus::Failed;
    // Ok: the whole content. TooLarge: its first limit + 1 bytes, for callers that
    // refuse by size themselves. Otherwise empty.
    std::vector<std::uint8_t> bytes;
    // errno of a Missing or Failed read (ENOMEM when the bytes do not fit in memory).
    int code = 0;

    bool ok() const { return status == ReadStatus::Ok; }
};

// Everything from `fd`'s position to its end, refusing more than `limit` bytes: the
// buffer never grows past limit + 1 bytes whatever the file claims or holds.
FileBytes readAll(int fd, std::size_t limit);
// The whole file at `path` (opened read-only, close-on-exec), as readAll.
FileBytes readFile(const std::filesystem::path& path, std::size_t limit);

} // namespace base
