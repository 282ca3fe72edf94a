#include "buffered_reader.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"

namespace zipict {

std::size_t MemorySource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= m_bytes.size()) {
        return 0;
    }
    const std::size_t count = std::min<std::uint64_t>(out.size(), m_bytes.size() - offset);
    std::memcpy(out.data(), m_bytes.data() + offset, count);
    return count;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, std::uint64_t(info.st_size)));
}

FileSource::~FileSource() {
    ::close(m_fd);
}

std::size_t FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= m_size) {
        return 0;
    }
    const std::size_t wanted = std::min<std::uint64_t>(out.size(), m_size - offset);
    // A read error or a file that shrank: the caller sees a short read.
    return base::readAt(m_fd, out.first(wanted), off_t(offset));
}

bool BufferedReader::readByteSlow(std::uint8_t& value) {
    refill();
    if (m_next >= m_end) {
        return false;
    }
    value = m_buffer[m_next++];
    return true;
}

void BufferedReader::refill() {
    m_bufferStart += m_next;
    m_next = 0;
    m_end = m_source.readAt(m_bufferStart, m_buffer);
}

std::size_t BufferedReader::read(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (m_next >= m_end) {
            const std::size_t left = out.size() - done;
            if (left >= kBufferSize) {
                // Large reads go straight to the source.
                const std::uint64_t at = position();
                const std::size_t got = m_source.readAt(at, out.subspan(done));
                m_bufferStart = at + got;
                m_next = m_end = 0;
                return done + got;
            }
            refill();
            if (m_end == 0) {
                break;
            }
        }
        const std::size_t count = std::min(out.size() - done, m_end - m_next);
        std::memcpy(out.data() + done, m_buffer.data() + m_next, count);
        m_next += count;
        done += count;
    }
    return done;
}

bool BufferedReader::seek(std::int64_t offset, SeekFrom from) {
    std::int64_t base = 0;
    switch (from) {
    case SeekFrom::Start: base = 0; break;
    case SeekFrom::Current: base = std::int64_t(position()); break;
    case SeekFrom::End: base = std::int64_t(size()); break;
    }
    // Offsets come from files: keep the sum from overflowing before comparing.
    if ((offset > 0 && base > INT64_MAX - offset)) {
        return false;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || std::uint64_t(target) > size()) {
        return false;
    }
    const auto absolute = std::uint64_t(target);
    if (absolute >= m_bufferStart && absolute <= m_bufferStart + m_end) {
        m_next = std::size_t(absolute - m_bufferStart);
    } else {
        m_bufferStart = absolute;
        m_next = m_end = 0;
    }
    return true;
}

void BufferedReader::discardBuffer() {
    m_bufferStart = position();
    m_next = m_end = 0;
}

} // namespace zipict
