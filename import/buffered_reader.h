#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zipict {

// Where a reader's bytes come from: a file of fixed size or a memory range. Reads
// never go past size().
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to out.size() bytes starting at `offset`; returns how many arrived
    // (fewer only at the end of the data or on a read error).
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    virtual std::uint64_t size() const = 0;
};

// A bounded memory range (not copied: it must outlive the source).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
    std::uint64_t size() const override { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

// A regular file opened for reading. Its size is taken once at opening.
class FileSource final : public ByteSource {
public:
    // Null when the path cannot be opened for reading or is not a regular file
    // (a directory or a pipe could not be read as a picture and might block).
    static std::unique_ptr<FileSource> open(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
    std::uint64_t size() const override { return m_size; }

private:
    FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    int m_fd;
    std::uint64_t m_size;
};

enum class SeekFrom { Start, Current, End };

// Reads a source through a 4096-byte buffer: one byte, n bytes, or a seek relative
// to the start, the current position or the end. Every failure is a return value.
class BufferedReader {
public:
    static constexpr std::size_t kBufferSize = 4096;

    explicit BufferedReader(ByteSource& source) : m_source(source) {}

    // False at the end of the data.
    bool readByte(std::uint8_t& value) {
        if (m_next < m_end) {
            value = m_buffer[m_next++];
            return true;
        }
        return readByteSlow(value);
    }
    // Returns the number of bytes read; fewer than out.size() only at the end.
    std::size_t read(std::span<std::uint8_t> out);
    // True when all of out.size() bytes arrived.
    bool readExact(std::span<std::uint8_t> out) { return read(out) == out.size(); }
    bool skip(std::uint64_t count) { return seek(std::int64_t(count), SeekFrom::Current); }

    // Moves to a position inside 0 ... size(); a target outside leaves the position
    // unchanged and returns false.
    bool seek(std::int64_t offset, SeekFrom from);
    std::uint64_t position() const { return m_bufferStart + m_next; }
    std::uint64_t size() const { return m_source.size(); }
    std::uint64_t remaining() const { return size() - position(); }
    // Forgets the buffered bytes (the next read goes to the source again).
    void discardBuffer();

private:
    bool readByteSlow(std::uint8_t& value);
    void refill();

    ByteSource& m_source;
    std::array<std::uint8_t, kBufferSize> m_buffer{};
    std::uint64_t m_bufferStart = 0; // source offset of m_buffer[0]
    std::size_t m_next = 0;          // next byte in the buffer
    std::size_t m_end = 0;           // valid bytes in the buffer
};

} // namespace zipict
