#pragma once

// The nickname list and its text file (one record per line):
//
//   alias "Zinga info" info@example.com      quoted nickname (it holds a space)
//   note Send e-mail to this address ...     the note of the entry above
//   alias bob bob@example.com                 nickname without spaces
//
// "alias" and "note" are recognised in any letter case; other lines are ignored
// when reading and not written back. Qt-free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct NicknameEntry {
    std::string nickname;
    std::string address;
    std::string note;

    bool operator==(const NicknameEntry&) const = default;
};

// The nickname list with its growth rule: capacity starts at 50 and grows by 50
// whenever the count reaches capacity - 1 (there is no fixed limit).
class NicknameList {
public:
    static constexpr std::size_t kMaxFileSize = 8u << 20; // a sane bound for a text file

    std::vector<NicknameEntry>& entries() { return m_entries; }
    const std::vector<NicknameEntry>& entries() const { return m_entries; }
    std::size_t count() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }

    void add(NicknameEntry entry);
    void clear();

    // Parses the file's text, replacing the entries.
    void parse(std::string_view text);
    // The file's text as the address book writes it ("\n" line ends).
    std::string serialize() const;

    // The accepted selection: the joined address and nickname texts.
    std::string acceptedAddresses;
    std::string acceptedNicknames;

private:
    void grow();

    std::vector<NicknameEntry> m_entries;
    std::size_t m_capacity = 50;
};

// Splits the text after "alias " into nickname and address.
NicknameEntry parseAliasText(std::string_view text);
std::string aliasLine(const NicknameEntry& entry);

enum class NicknameFileStatus { Ok, Missing, TooLarge, ReadError };

NicknameFileStatus readNicknameFile(const std::string& path, NicknameList& list);
// Replaces the file through a temporary file in the same folder.
bool writeNicknameFile(const std::string& path, const NicknameList& list,
                       std::string* error = nullptr);

// The maker's addresses used by the default nickname file and the default
// recipient record.
struct MakerAddresses {
    std::string info = "info@korvane.com";
    std::string support = "support@korvane.com";
    std::string sales = "sales@korvane.com";
};
// The configured addresses: the registry values InfoAddress, SupportAddress and
// SalesAddress under the product key, each defaulting to the above.
MakerAddresses makerAddresses();

// The list a missing nickname file starts with.
NicknameList defaultNicknameList(const MakerAddresses& addresses);

// Joins folder and name with "/" and removes doubled separators.
std::string joinPath(const std::string& folder, const std::string& name);
// Removes every doubled "/" (and "\\").
std::string removeDoubledSeparators(std::string path);

} // namespace mail
