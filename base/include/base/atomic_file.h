#pragma once

// Replacing a file so that a reader sees either the old content or the new, never a
// mixture, and a failed write leaves the old file as it was:
//
//   folder/.name.Ab3xYz   written, fsync'd, given its mode, then renamed over
//   folder/name
//
// The temporary file is made like mkstemp (six random characters, O_CREAT|O_EXCL,
// close-on-exec) in the target's own folder, so the rename never crosses a file
// system. Each caller names one permission policy.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/io_status.h"

namespace base {

class FileMode {
public:
    // The replaced file keeps its mode (permission bits, set-id and sticky bits). A new
    // file gets what any new file gets: 0666 less the umask (or the folder's default
    // ACL). The temporary file is created with mode 0666, so the kernel applies the
    // umask; the process umask is never read or changed (umask(2) would race with
    // other threads).
    static FileMode keepExisting() { return FileMode(Kind::KeepExisting, 0); }
    // 0600 whatever was there: files holding passwords or private addresses.
    static FileMode ownerOnly() { return FileMode(Kind::Exactly, 0600); }
    // Exactly `mode` whatever was there (a program: 0755).
    static FileMode exactly(mode_t mode) { return FileMode(Kind::Exactly, mode & 07777); }

    bool keepsExisting() const { return m_kind == Kind::KeepExisting; }
    mode_t mode() const { return m_mode; }

private:
    enum class Kind { KeepExisting, Exactly };
    FileMode(Kind kind, mode_t mode) : m_kind(kind), m_mode(mode) {}
    Kind m_kind;
    mode_t m_mode;
};

// A replacement being written. Construction makes the temporary file; write to fd()
// (or through write()), then commit(). Destroying an uncommitted file removes the
// temporary file and leaves the target untouched. Move-only.
class AtomicFile {
public:
    AtomicFile(std::filesystem::path target, FileMode mode);
    ~AtomicFile();
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Whether the temporary file could be made; status() says why not.
    bool isOpen() const { return m_fd >= 0; }
    const IoStatus& status() const { return m_status; }
    // The temporary file's descriptor (-1 when it could not be made). It stays ours:
    // a library that closes what it is given must get a dup() of it.
    int fd() const { return m_fd; }
    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporaryPath() const { return m_temporary; }

    // Appends bytes; a failure sticks and is reported by commit().
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view bytes);

    // fsync, mode, close, rename over the target. On failure the temporary file is
    // removed and the target is as it was. Callable once.
    IoStatus commit();
    // Removes the temporary file now (as the destructor would).
    void discard();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    FileMode m_mode;
    int m_fd = -1;
    IoStatus m_status;
};

// Writes `bytes` as the new content of `target` through an AtomicFile.
IoStatus replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                     FileMode mode);
IoStatus replaceFile(const std::filesystem::path& target, std::string_view bytes, FileMode mode);

} // namespace base
