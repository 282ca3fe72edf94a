#include "recipient_database.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"

namespace mail {

std::string recipientKey(std::string_view address) {
    return std::string(address.substr(0, std::min(address.size(), kMaxKeyLength)));
}

RecordBytes encodeRecord(std::string_view address, std::uint8_t hasPlayer) {
    RecordBytes bytes{};
    const std::string key = recipientKey(address);
    bytes[0] = static_cast<std::uint8_t>(key.size());
    std::memcpy(bytes.data() + 1, key.data(), key.size());
    bytes[101] = hasPlayer;
    return bytes;
}

std::optional<RecipientRecord> decodeRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kRecordSize)
        return std::nullopt;
    const std::size_t length = bytes[0];
    if (length > kMaxKeyLength)
        return std::nullopt; // a length byte past the field
    RecipientRecord record;
    record.key.assign(reinterpret_cast<const char*>(bytes.data() + 1), length);
    record.hasPlayer = bytes[101] != 0;
    return record;
}

// --- TRecordStream

TRecordStream::~TRecordStream() {
    close();
}

void TRecordStream::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_position = 0;
}

bool TRecordStream::openExisting(const std::string& path, bool writable) {
    close();
    m_fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = "Cannot open file " + path + ": " + std::strerror(errno);
        return false;
    }
    m_writable = writable;
    return true;
}

bool TRecordStream::create(const std::string& path) {
    close();
    // O_EXCL: never truncate a file that appeared meanwhile.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = "Cannot create file " + path + ": " + std::strerror(errno);
        return false;
    }
    m_writable = true;
    return true;
}

std::uint64_t TRecordStream::fileSize() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

long TRecordStream::recordCount() const {
    return static_cast<long>(fileSize() / kRecordSize);
}

bool TRecordStream::seekRecord(long n) {
    if (n <= 0) {
        m_error = "Cannot go beyond beginning of file.";
        return false;
    }
    m_position = kRecordSize * static_cast<std::uint64_t>(n - 1);
    return true;
}

bool TRecordStream::readRecord(RecordBytes& out) {
    if (m_fd < 0)
        return false;
    if (!base::readExactlyAt(m_fd, out, static_cast<off_t>(m_position))) {
        m_error = "Stream read error";
        return false;
    }
    return true;
}

bool TRecordStream::writeRecord(const RecordBytes& record) {
    if (m_fd < 0 || !m_writable) {
        m_error = "Stream write error";
        return false;
    }
    if (!base::writeAllAt(m_fd, record, static_cast<off_t>(m_position))) {
        m_error = "Stream write error";
        return false;
    }
    m_position += kRecordSize;
    if (::fdatasync(m_fd) != 0) {
        m_error = "Stream write error";
        return false;
    }
    return true;
}

bool TRecordStream::appendRecord(const RecordBytes& record) {
    m_position = fileSize();
    return writeRecord(record);
}

bool TRecordStream::next() {
    if (atLastRecord()) {
        m_error = "Cannot read beyond end of file";
        return false;
    }
    m_position += kRecordSize;
    return true;
}

bool TRecordStream::atLastRecord() const {
    return static_cast<long>((m_position + kRecordSize) / kRecordSize) == recordCount();
}

// --- TRecip

TRecip::TRecip(std::string folder, std::string fileName, std::string infoAddress)
    : m_fileName(std::move(fileName)), m_folder(std::move(folder)),
      m_infoAddress(std::move(infoAddress)) {}

TRecip::OpenStatus TRecip::open() {
    const std::string file = path();
    struct stat info {};
    if (!file.empty() && ::stat(file.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            m_error = "Cannot open file " + file + ": not a regular file";
            return OpenStatus::Failed;
        }
        if (info.st_size % static_cast<off_t>(kRecordSize) != 0) {
            // A torn or foreign file: keep it exactly as it is and only read it.
            m_writable = false;
            if (!m_stream.openExisting(file, false)) {
                m_error = m_stream.error();
                return OpenStatus::Failed;
            }
            m_error = "The recipient database " + file + " is damaged: its size (" +
                      std::to_string(info.st_size) + " bytes) is not a multiple of " +
                      std::to_string(kRecordSize) + ".";
            return OpenStatus::Damaged;
        }
        if (!m_stream.openExisting(file, true)) {
            m_error = m_stream.error();
            return OpenStatus::Failed;
        }
        m_writable = true;
        return OpenStatus::Opened;
    }
    if (file.empty() || !m_stream.create(file)) {
        m_error = file.empty() ? "Cannot create file (no recipient database configured)"
                               : m_stream.error();
        return OpenStatus::Failed;
    }
    m_writable = true;
    AddRecipient(m_infoAddress);
    SetHasPlayer(m_infoAddress, 1);
    return OpenStatus::Created;
}

long TRecip::FindRecipient(std::string_view key) {
    if (!m_stream.isOpen())
        return -1;
    const long saved = m_stream.currentRecord();
    const std::string wanted = recipientKey(key);
    long found = -1;
    const long count = m_stream.recordCount();
    for (long n = 1; n <= count; ++n) {
        m_stream.seekRecord(n);
        if (!m_stream.readRecord(m_record))
            break;
        auto record = decodeRecord(m_record);
        if (record && record->key == wanted) {
            found = n;
            break;
        }
    }
    m_stream.seekRecord(saved);
    return found;
}

int TRecip::HasPlayer(std::string_view address) {
    const long n = FindRecipient(address);
    if (n < 0)
        return 0;
    m_stream.seekRecord(n);
    if (!m_stream.readRecord(m_record))
        return 0;
    auto record = decodeRecord(m_record);
    return record && record->hasPlayer ? 1 : 0;
}

void TRecip::AddRecipient(std::string_view address) {
    if (!m_writable)
        return; // a damaged file is never written
    m_record = encodeRecord(address, 0);
    m_stream.appendRecord(m_record);
    m_stream.first();
}

void TRecip::SetHasPlayer(std::string_view address, std::uint8_t flag) {
    if (!m_writable)
        return;
    const long n = FindRecipient(address);
    if (n < 0)
        return;
    m_stream.seekRecord(n);
    if (!m_stream.readRecord(m_record))
        return;
    m_record[101] = flag;
    m_stream.writeRecord(m_record);
}

} // namespace mail
