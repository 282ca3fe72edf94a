#pragma once

// The recipient database: which recipients already have the player.
//
// File layout: no header, a sequence of 114-byte records numbered from 1.
//
//   offset  size  field
//        0     1  address length n, 0 to 100
//        1   100  address characters; the first n count, the rest are 0
//      101     1  has-player flag: 1 the recipient has the player, 0 not
//      102    12  reserved, 0
//
// The key of a record is the address cut to its first 100 characters; keys
// compare exactly, letter case included. Qt-free.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mail {

inline constexpr std::size_t kRecordSize = 114;
inline constexpr std::size_t kMaxKeyLength = 100;

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

struct RecipientRecord {
    std::string key; // at most 100 characters
    bool hasPlayer = false;
};

// The record for an address (cut to its key), and back. decodeRecord refuses a
// record whose length byte exceeds 100.
RecordBytes encodeRecord(std::string_view address, std::uint8_t hasPlayer);
std::optional<RecipientRecord> decodeRecord(std::span<const std::uint8_t> bytes);
std::string recipientKey(std::string_view address);

// A file of fixed-size records (TRecordStream). Failures are returned as false
// with the reason in error().
class TRecordStream {
public:
    TRecordStream() = default;
    ~TRecordStream();
    TRecordStream(const TRecordStream&) = delete;
    TRecordStream& operator=(const TRecordStream&) = delete;

    bool openExisting(const std::string& path, bool writable);
    bool create(const std::string& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    long recordCount() const; // file size / 114 (a partial tail is not counted)
    std::uint64_t fileSize() const;
    long currentRecord() const { return static_cast<long>(m_position / kRecordSize) + 1; }
    bool seekRecord(long n);                     // n <= 0: "Cannot go beyond beginning of file."
    bool readRecord(RecordBytes& out);           // the position does not move
    bool writeRecord(const RecordBytes& record); // at the position, flushed to disk
    bool appendRecord(const RecordBytes& record);
    void first() { m_position = 0; }
    bool next(); // at the last record: "Cannot read beyond end of file"
    bool atLastRecord() const;

    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_writable = false;
    std::uint64_t m_position = 0;
    std::string m_error;
};

// The recipient database (TRecip).
class TRecip {
public:
    enum class OpenStatus {
        Opened,  // an existing, sound file
        Created, // a new file with the default record
        Damaged, // its size is not a whole number of records: read only, never written
        Failed,  // neither opened nor created
    };

    // folder and fileName are joined as they stand (the folder ends with its separator).
    TRecip(std::string folder, std::string fileName, std::string infoAddress);

    OpenStatus open();
    std::string path() const { return m_folder + m_fileName; }
    const std::string& error() const { return m_error; }
    bool writable() const { return m_writable; }

    int HasPlayer(std::string_view address);
    void AddRecipient(std::string_view address);
    void SetHasPlayer(std::string_view address, std::uint8_t flag);
    long FindRecipient(std::string_view key); // record number or -1

private:
    TRecordStream m_stream;
    RecordBytes m_record{};
    std::string m_fileName;
    std::string m_folder;
    std::string m_infoAddress;
    std::string m_error;
    bool m_writable = false;
};

} // namespace mail
