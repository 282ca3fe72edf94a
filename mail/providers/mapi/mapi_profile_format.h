#pragma once

// The two text files of the Simple MAPI provider's profile, parsed from a bounded
// byte range and written back. Header-only and Qt-free so that the fuzz target and
// the tests compile it on their own.
//
//   account.conf   key=value lines: SmtpUrl, User, From (a "#" line is a comment).
//                  The password is never part of it.
//   contacts.txt   one contact a line: display name, a tab, the address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"

namespace zmapi {

inline constexpr std::size_t kMaxProfileFileSize = 1u << 20;
inline constexpr std::size_t kMaxProfileLine = 4096;
inline constexpr std::size_t kMaxContacts = 10000;

struct Account {
    std::string smtpUrl; // smtp://host:port, smtps://host:port
    std::string user;    // empty: the server takes mail without logging in
    std::string from;    // "Name <address>" or a bare address

    bool complete() const { return !smtpUrl.empty() && !from.empty(); }
};

struct Contact {
    std::string name;
    std::string address;
};

namespace detail {

// Splits into lines (LF or CR LF). Fails on a NUL byte or an over-long line, which a
// text file of ours never holds.
inline std::optional<std::vector<std::string_view>>
splitLines(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxProfileFileSize)
        return std::nullopt;
    std::vector<std::string_view> lines = base::splitLines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (std::string_view line : lines)
        if (line.size() > kMaxProfileLine || line.find('\0') != std::string_view::npos)
            return std::nullopt;
    return lines;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

inline bool hasControl(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return true;
    return false;
}

} // namespace detail

// Unknown keys are skipped so that newer files still load; a line without "=" is an
// error.
inline std::optional<Account> parseAccount(std::span<const std::uint8_t> bytes) {
    auto lines = detail::splitLines(bytes);
    auto pairs = lines ? base::keyValueLines(*lines) : std::nullopt;
    if (!pairs)
        return std::nullopt;
    Account account;
    for (const auto& [key, text] : *pairs) {
        if (detail::hasControl(key) || detail::hasControl(text))
            return std::nullopt;
        std::string value(text);
        if (detail::equalsNoCase(key, "SmtpUrl"))
            account.smtpUrl = std::move(value);
        else if (detail::equalsNoCase(key, "User"))
            account.user = std::move(value);
        else if (detail::equalsNoCase(key, "From"))
            account.from = std::move(value);
    }
    return account;
}

inline std::string serializeAccount(const Account& account) {
    // Line breaks and other control characters would split or end a line; a tab
    // inside a value is read back as it stands, so it is kept.
    auto clean = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        return out;
    };
    return "# Mail account of the Zinga Simple MAPI provider. The password is never stored.\n"
           "SmtpUrl=" +
           clean(account.smtpUrl) + "\nUser=" + clean(account.user) +
           "\nFrom=" + clean(account.from) + "\n";
}

// A line without a tab, an empty address, a control character or more than
// kMaxContacts lines makes the file invalid.
inline std::optional<std::vector<Contact>> parseContacts(std::span<const std::uint8_t> bytes) {
    auto lines = detail::splitLines(bytes);
    if (!lines)
        return std::nullopt;
    std::vector<Contact> contacts;
    for (std::string_view line : *lines) {
        if (base::trimBlanks(line).empty() || line.front() == '#')
            continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        std::string_view name = base::trimBlanks(line.substr(0, tab));
        std::string_view address = base::trimBlanks(line.substr(tab + 1));
        if (address.empty() || detail::hasControl(name) || detail::hasControl(address) ||
            address.find('\t') != std::string_view::npos)
            return std::nullopt;
        if (contacts.size() == kMaxContacts)
            return std::nullopt;
        contacts.push_back({std::string(name), std::string(address)});
    }
    return contacts;
}

inline std::string serializeContacts(const std::vector<Contact>& contacts) {
    std::string out = "# Contacts: display name, a tab, the address.\n";
    for (const Contact& c : contacts) {
        std::string name, address;
        for (char ch : c.name)
            if (static_cast<unsigned char>(ch) >= 0x20)
                name += ch;
        for (char ch : c.address)
            if (static_cast<unsigned char>(ch) >= 0x20)
                address += ch;
        if (address.empty())
            continue;
        // Only a "#" in the first column starts a comment, and names are read trimmed:
        // a space keeps a name that begins with "#" a contact.
        if (!name.empty() && name.front() == '#')
            name.insert(name.begin(), ' ');
        out += name + "\t" + address + "\n";
    }
    return out;
}

} // namespace zmapi
