#pragma once

// The text files of a post office, parsed from a bounded byte range and written
// back. Header-only and Qt-free so that the fuzz target and the tests compile it on
// their own. Lines end in LF (a CR before it is dropped); fields are separated by a
// tab; a line starting with "#" is a comment. Names are unique within their list
// without regard to ASCII case.
//
//   users.txt          name TAB password TAB comment
//                      password: "" (none) or pbkdf2-sha256$ROUNDS$SALTHEX$HASHHEX
//   addressbooks.txt   [Book name]
//   private-lists.txt  E TAB name TAB address TAB comment     an entry (a person)
//                      L TAB list name {TAB member name}       a mailing list

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"

namespace zvim {

inline constexpr std::size_t kMaxFileSize = 8u << 20;
inline constexpr std::size_t kMaxLine = 1u << 20;
inline constexpr std::size_t kMaxNameLength = 1023; // fits the 1024-byte attribute buffers
inline constexpr std::size_t kMaxBookNameLength = 256;
inline constexpr std::size_t kMaxCommentLength = 255;
inline constexpr std::size_t kMaxUsers = 10000;
inline constexpr std::size_t kMaxBooks = 1000;
inline constexpr std::size_t kMaxEntries = 100000; // per book, entries and lists together
inline constexpr std::size_t kMaxMembers = 10000;

struct PoUser {
    std::string name;
    std::string password; // the stored form, see above
    std::string comment;
};

struct PoEntry {
    std::string name;
    std::string address;
    std::string comment;
};

struct PoList {
    std::string name;
    std::vector<std::string> members;
};

struct PoBook {
    std::string name;
    std::vector<PoEntry> entries;
    std::vector<PoList> lists;
};

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A name may hold no control character (tab and line ends included), must not
// begin or end with a space and is at most `limit` bytes long.
inline bool validName(std::string_view s, std::size_t limit = kMaxNameLength) {
    if (s.empty() || s.size() > limit || s.front() == ' ' || s.back() == ' ')
        return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

inline bool validText(std::string_view s, std::size_t limit) {
    if (s.size() > limit)
        return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace detail {

inline std::optional<std::vector<std::string_view>> lines(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxFileSize)
        return std::nullopt;
    std::vector<std::string_view> out = base::splitLines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (std::string_view line : out)
        if (line.size() > kMaxLine)
            return std::nullopt;
    return out;
}

inline std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t tab = line.find('\t', pos);
        if (tab == std::string_view::npos) {
            out.push_back(line.substr(pos));
            return out;
        }
        out.push_back(line.substr(pos, tab - pos));
        pos = tab + 1;
    }
}

inline bool validPassword(std::string_view p) {
    if (p.empty())
        return true;
    if (p.size() > 512)
        return false;
    for (char c : p)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '$' || c == '-'))
            return false;
    return p.substr(0, 14) == "pbkdf2-sha256$";
}

} // namespace detail

inline std::optional<std::vector<PoUser>> parseUsers(std::span<const std::uint8_t> bytes) {
    auto lines = detail::lines(bytes);
    if (!lines)
        return std::nullopt;
    std::vector<PoUser> users;
    for (std::string_view line : *lines) {
        if (line.empty() || line.front() == '#')
            continue;
        auto f = detail::fields(line);
        if (f.size() < 2 || f.size() > 3 || !validName(f[0]) || !detail::validPassword(f[1]))
            return std::nullopt;
        std::string_view comment = f.size() == 3 ? f[2] : std::string_view();
        if (!validText(comment, kMaxCommentLength))
            return std::nullopt;
        for (const PoUser& u : users)
            if (sameName(u.name, f[0]))
                return std::nullopt;
        if (users.size() == kMaxUsers)
            return std::nullopt;
        users.push_back({std::string(f[0]), std::string(f[1]), std::string(comment)});
    }
    return users;
}

inline std::string serializeUsers(const std::vector<PoUser>& users) {
    std::string out = "# Post-office users: name, password (hashed), comment\n";
    for (const PoUser& u : users)
        out += u.name + "\t" + u.password + "\t" + u.comment + "\n";
    return out;
}

// Names within one book (entries and lists together) are unique.
inline bool bookHasName(const PoBook& book, std::string_view name) {
    for (const PoEntry& e : book.entries)
        if (sameName(e.name, name))
            return true;
    for (const PoList& l : book.lists)
        if (sameName(l.name, name))
            return true;
    return false;
}

inline std::optional<std::vector<PoBook>> parseBooks(std::span<const std::uint8_t> bytes) {
    auto lines = detail::lines(bytes);
    if (!lines)
        return std::nullopt;
    std::vector<PoBook> books;
    for (std::string_view line : *lines) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.size() < 3 || line.back() != ']')
                return std::nullopt;
            std::string_view name = line.substr(1, line.size() - 2);
            if (!validName(name, kMaxBookNameLength))
                return std::nullopt;
            for (const PoBook& b : books)
                if (sameName(b.name, name))
                    return std::nullopt;
            if (books.size() == kMaxBooks)
                return std::nullopt;
            books.push_back({std::string(name), {}, {}});
            continue;
        }
        if (books.empty())
            return std::nullopt; // an entry before any book
        PoBook& book = books.back();
        auto f = detail::fields(line);
        if (f.size() < 2 || !validName(f[1]) || bookHasName(book, f[1]) ||
            book.entries.size() + book.lists.size() >= kMaxEntries)
            return std::nullopt;
        if (f[0] == "E") {
            if (f.size() > 4)
                return std::nullopt;
            std::string_view address = f.size() > 2 ? f[2] : std::string_view();
            std::string_view comment = f.size() > 3 ? f[3] : std::string_view();
            if (!validText(address, kMaxNameLength) || !validText(comment, kMaxCommentLength))
                return std::nullopt;
            book.entries.push_back({std::string(f[1]), std::string(address), std::string(comment)});
        } else if (f[0] == "L") {
            if (f.size() - 2 > kMaxMembers)
                return std::nullopt;
            PoList list{std::string(f[1]), {}};
            for (std::size_t i = 2; i < f.size(); ++i) {
                if (!validName(f[i]))
                    return std::nullopt;
                for (const std::string& m : list.members)
                    if (sameName(m, f[i]))
                        return std::nullopt;
                list.members.emplace_back(f[i]);
            }
            book.lists.push_back(std::move(list));
        } else {
            return std::nullopt;
        }
    }
    return books;
}

inline std::string serializeBooks(const std::vector<PoBook>& books) {
    std::string out = "# Address books: [book], E name address comment, L list members...\n";
    for (const PoBook& b : books) {
        out += "[" + b.name + "]\n";
        for (const PoEntry& e : b.entries)
            out += "E\t" + e.name + "\t" + e.address + "\t" + e.comment + "\n";
        for (const PoList& l : b.lists) {
            out += "L\t" + l.name;
            for (const std::string& m : l.members)
                out += "\t" + m;
            out += "\n";
        }
    }
    return out;
}

} // namespace zvim

namespace zvim {

// The provider's settings file (ccmail.conf): key=value lines; "#" starts a comment.
//   PostOffice=/srv/mail/po1    the default post-office folder
//   User=Jane Doe               the default user name
struct Settings {
    std::string postOffice;
    std::string user;
};

inline std::optional<Settings> parseSettings(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > 65536)
        return std::nullopt;
    auto lines = detail::lines(bytes);
    auto pairs = lines ? base::keyValueLines(*lines) : std::nullopt;
    if (!pairs)
        return std::nullopt;
    Settings settings;
    for (const auto& [key, value] : *pairs) {
        if (!validText(value, 4096))
            return std::nullopt;
        if (sameName(key, "PostOffice"))
            settings.postOffice = std::string(value);
        else if (sameName(key, "User"))
            settings.user = std::string(value);
    }
    return settings;
}

} // namespace zvim
