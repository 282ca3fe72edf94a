// SelfOpenFile, SelfAddFile, SelfCloseFile: the self-playing program builder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "self_bundle_format.h"
#include "zi_self32.h"

using namespace selfplay;

// The program is written through an AtomicFile beside the target: nothing shows
// under the target's name until SelfCloseFile has written the whole program.
struct ZiSelfBuilder {
    explicit ZiSelfBuilder(const std::filesystem::path& target)
        : file(target, base::FileMode::exactly(0755)) {}
    base::AtomicFile file;
    std::uint64_t written = 0;
    std::vector<Entry> entries;
};

namespace {

// Copies `path` to the end of the program; the entry's size and CRC-32 on success.
bool appendFile(ZiSelfBuilder& builder, const std::string& path, Entry& entry) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(in, &status) == 0 && S_ISREG(status.st_mode);
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        crc = crc32Update(crc, std::span(buffer.data(), std::size_t(n)));
        // Not through file.write(): a failed entry is taken back and the program goes on.
        ok = base::writeAll(builder.file.fd(),
                            std::span<const std::uint8_t>(buffer.data(), std::size_t(n)));
        size += std::uint64_t(n);
    }
    ::close(in);
    entry.offset = builder.written;
    entry.size = size;
    entry.crc = crc;
    return ok;
}

void discard(ZiSelfBuilder* builder) {
    delete builder; // the AtomicFile removes what was written
}

} // namespace

extern "C" {

ZiSelfBuilder* SelfOpenFile(const char* programPath, int32_t reserved) {
    if (!programPath || !*programPath || reserved != 0) {
        return nullptr;
    }
    ZiSelfBuilder* builder = nullptr;
    try {
        builder = new ZiSelfBuilder(std::filesystem::path(programPath));
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!builder->file.isOpen()) {
        delete builder;
        return nullptr;
    }
    return builder;
}

int32_t SelfAddFile(ZiSelfBuilder* builder, const char* fileName, int32_t kind, int32_t flag) {
    if (!builder || !fileName || kind < 0 || kind > 3 || flag < 0 || flag > 255) {
        return 0;
    }
    // The runner heads the program: first, and only once.
    if ((kind == int32_t(EntryKind::Runner)) != builder->entries.empty()) {
        return 0;
    }
    Entry entry;
    entry.kind = EntryKind(kind);
    entry.flag = std::uint8_t(flag);
    try {
        entry.name = std::filesystem::path(fileName).filename().string();
    } catch (const std::exception&) {
        return 0;
    }
    if (!isSafeName(entry.name) || builder->entries.size() >= kMaxEntries) {
        return 0;
    }
    for (const Entry& other : builder->entries) {
        if (other.name == entry.name ||
            (entry.kind != EntryKind::Support && other.kind == entry.kind)) {
            return 0;
        }
    }
    if (!appendFile(*builder, fileName, entry)) {
        // Take back what was written of it, so the program stays consistent.
        const int fd = builder->file.fd();
        if (::ftruncate(fd, off_t(builder->written)) != 0 ||
            ::lseek(fd, off_t(builder->written), SEEK_SET) < 0) {
            builder->entries.clear(); // the program cannot be trusted any more
            builder->written = 0;
            ::ftruncate(fd, 0);
            ::lseek(fd, 0, SEEK_SET);
        }
        return 0;
    }
    builder->written += entry.size;
    builder->entries.push_back(std::move(entry));
    return 1;
}

uint16_t SelfCloseFile(ZiSelfBuilder* builder) {
    if (!builder) {
        return 0;
    }
    int players = 0;
    int animations = 0;
    for (const Entry& entry : builder->entries) {
        players += entry.kind == EntryKind::Player;
        animations += entry.kind == EntryKind::Animation;
    }
    if (builder->entries.empty() || players != 1 || animations != 1) {
        discard(builder);
        return 0;
    }
    std::vector<std::uint8_t> directory;
    std::vector<std::uint8_t> footer;
    try {
        directory = encodeDirectory(builder->entries);
        footer = encodeFooter(Footer{
            .entryCount = std::uint32_t(builder->entries.size()),
            .directoryOffset = builder->written,
            .directorySize = std::uint32_t(directory.size()),
            .directoryCrc = crc32Update(0, directory),
        });
    } catch (const std::bad_alloc&) {
        discard(builder);
        return 0;
    }
    // A program is made executable (0755) whatever it replaces.
    const bool ok = directory.size() <= kMaxDirectorySize && builder->file.write(directory) &&
                    builder->file.write(footer) && builder->file.commit().ok();
    delete builder;
    return ok ? 1 : 0;
}

} // extern "C"
