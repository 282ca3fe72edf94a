/*
 * Replaces a file by writing a hidden sibling and renaming it over the target. The constructor
 * settles the final mode and creates the sibling with O_EXCL under a random name. write() appends
 * through writeAll and records the first failure in m_status. commit() runs fsync, fchmod, close
 * and rename in that order and stops at the first failure. discard(), which the destructor also
 * calls, closes the descriptor and unlinks the sibling while m_temporary is still set; a
 * successful commit clears it so the renamed file stays.
 */
#include "base/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"

namespace base {

namespace {

// Six characters from [A-Za-z0-9], as mkstemp uses.
std::string randomSuffix() {
    // sizeof counts the terminating NUL, so the modulus below is 62; a random byte of 200 gives
    // 200 % 62 = 14, the letter 'O'.
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    // With GRND_NONBLOCK the call fails instead of waiting for the entropy pool, and a short count
    // is treated like a failure.
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // No entropy yet (early boot): the clock and address still differ between tries,
        // and O_EXCL keeps a clash harmless.
        static unsigned counter = 0;
        // The static counter goes up on every fallback call, so tries in one process never start
        // from the same seed; each byte is the top 8 bits of the next step.
        unsigned long long seed = (unsigned long long)(::getpid()) * 2654435761u +
                                  (unsigned long long)(std::uintptr_t(&random)) + ++counter;
        for (unsigned char& byte : random) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = (unsigned char)(seed >> 56);
        }
    }
    std::string out;
    for (const unsigned char byte : random) {
        out += kLetters[byte % (sizeof kLetters - 1)];
    }
    return out;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, FileMode mode)
    : m_target(std::move(target)), m_mode(mode) {
    // A bare file name has no parent, so "." makes the temporary file land in the working folder
    // beside it.
    std::filesystem::path folder = m_target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A file that exists keeps its mode; the temporary file is made private and given
    // the mode when it is complete. A new file is created 0666 so that the kernel
    // applies the umask (or the folder's default ACL) exactly as for any new file.
    struct stat old {};
    mode_t createMode = 0600;
    if (m_mode.keepsExisting()) {
        // Any stat failure, not only a missing file, takes the new-file branch; an existing file's
        // bits, set-id and sticky included, become an exact mode for commit's fchmod.
        if (::stat(m_target.c_str(), &old) == 0) {
            m_mode = FileMode::exactly(old.st_mode & 07777);
        } else {
            createMode = 0666;
        }
    }
    // Target "/a/b.zga" gives candidates like "/a/.b.zga.Ab3xYz".
    const std::string stem = "." + m_target.filename().string() + ".";
    int error = EEXIST;
    // Only EEXIST earns another try, at most 100; any other errno stops the loop at once and is
    // the one reported.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::filesystem::path candidate = folder / (stem + randomSuffix());
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (m_fd >= 0) {
            m_temporary = std::move(candidate);
            return;
        }
        error = errno;
    }
    // m_fd is still -1 here, so write() and commit() both refuse and commit returns this status.
    m_status = IoStatus::failure("cannot create a temporary file in " + folder.string(), error);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_mode(other.m_mode), m_fd(other.m_fd), m_status(std::move(other.m_status)) {
    // Leaves the source with nothing to close or unlink when its destructor calls discard().
    other.m_fd = -1;
    other.m_temporary.clear();
}

AtomicFile::~AtomicFile() {
    discard();
}

// Safe to call repeatedly: each step clears what it released.
void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    // Once a write has failed, later writes are refused so the file cannot hold a gap followed by
    // more data.
    if (m_fd < 0 || !m_status.ok()) {
        return false;
    }
    if (!writeAll(m_fd, bytes)) {
        m_status = IoStatus::failure("cannot write " + m_target.string(), errno);
        return false;
    }
    return true;
}

bool AtomicFile::write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

IoStatus AtomicFile::commit() {
    // Also covers a second commit after success: m_fd is -1 and the status ok, so EBADF is
    // returned and discard finds nothing to remove.
    if (m_fd < 0 || !m_status.ok()) {
        IoStatus status = m_status.ok()
                              ? IoStatus::failure("cannot write " + m_target.string(), EBADF)
                              : m_status;
        discard();
        return status;
    }
    IoStatus status;
    // The data must be on disk before the rename makes it the target, or a crash could leave an
    // empty or partial file under the target's name.
    if (::fsync(m_fd) != 0) {
        status = IoStatus::failure("cannot write " + m_target.string(), errno);
    } else if (!m_mode.keepsExisting() && ::fchmod(m_fd, m_mode.mode()) != 0) {
        status = IoStatus::failure("cannot set the permissions of " + m_target.string(), errno);
    }
    const int fd = m_fd;
    // Cleared before close so that discard never closes this number again, even when close fails.
    m_fd = -1;
    // A close error is recorded only if nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && status.ok()) {
        status = IoStatus::failure("cannot write " + m_target.string(), errno);
    }
    // Both names are in one folder, so rename replaces the target in one step.
    if (status.ok() && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        status = IoStatus::failure("cannot replace " + m_target.string(), errno);
    }
    if (status.ok()) {
        m_temporary.clear(); // it is the target now
    } else {
        discard();
    }
    // Stored so that a later commit reports this same failure.
    m_status = status;
    return status;
}

IoStatus replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                     FileMode mode) {
    AtomicFile file(target, mode);
    // The result is ignored: a write failure, or a constructor failure, stays in the status and
    // commit returns it.
    file.write(bytes);
    return file.commit();
}

IoStatus replaceFile(const std::filesystem::path& target, std::string_view bytes, FileMode mode) {
    return replaceFile(
        target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), mode);
}

} // namespace base
