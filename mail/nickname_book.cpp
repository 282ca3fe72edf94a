#include "nickname_book.h"

#include <platform/paths.h>
#include <platform/registry.h>

#include <filesystem>
#include <system_error>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "base/text_lines.h"

namespace mail {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

void NicknameList::grow() {
    if (m_entries.size() + 1 >= m_capacity)
        m_capacity += 50;
}

void NicknameList::add(NicknameEntry entry) {
    m_entries.push_back(std::move(entry));
    grow();
}

void NicknameList::clear() {
    m_entries.clear();
    m_capacity = 50;
    acceptedAddresses.clear();
    acceptedNicknames.clear();
}

NicknameEntry parseAliasText(std::string_view text) {
    NicknameEntry entry;
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) { // no closing quote: all of it is the name
            entry.nickname = std::string(text.substr(1));
            return entry;
        }
        entry.nickname = std::string(text.substr(1, close - 1));
        if (close + 2 <= text.size())
            entry.address = std::string(text.substr(close + 2));
        return entry;
    }
    std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        entry.nickname = std::string(text);
        return entry;
    }
    entry.nickname = std::string(text.substr(0, space));
    entry.address = std::string(text.substr(space + 1));
    return entry;
}

void NicknameList::parse(std::string_view text) {
    m_entries.clear();
    m_capacity = 50;
    for (const std::string_view line : base::splitLines(text)) {
        if (startsWithNoCase(line, "note")) {
            // A note before any alias line has no entry to belong to.
            if (!m_entries.empty()) {
                m_entries.back().note =
                    line.size() > 5 ? std::string(line.substr(5)) : std::string();
            }
        } else if (startsWithNoCase(line, "alias")) {
            add(parseAliasText(line.size() > 6 ? line.substr(6) : std::string_view()));
        }
    }
}

std::string aliasLine(const NicknameEntry& entry) {
    if (entry.nickname.find(' ') != std::string::npos) {
        return "alias \"" + entry.nickname + "\" " + entry.address;
    }
    return "alias " + entry.nickname + " " + entry.address;
}

std::string NicknameList::serialize() const {
    std::string out;
    for (const NicknameEntry& entry : m_entries) {
        out += aliasLine(entry) + "\n";
        if (!entry.note.empty())
            out += "note " + entry.note + "\n";
    }
    return out;
}

NicknameFileStatus readNicknameFile(const std::string& path, NicknameList& list) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return NicknameFileStatus::Missing;
    const base::FileBytes read = base::readFile(path, NicknameList::kMaxFileSize);
    if (read.status == base::ReadStatus::TooLarge)
        return NicknameFileStatus::TooLarge;
    if (!read.ok())
        return NicknameFileStatus::ReadError;
    list.parse(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
    return NicknameFileStatus::Ok;
}

bool writeNicknameFile(const std::string& path, const NicknameList& list, std::string* error) {
    // The list keeps the mode of the file it replaces (the mail program's own file).
    const base::IoStatus status =
        base::replaceFile(path, list.serialize(), base::FileMode::keepExisting());
    if (!status.ok() && error)
        *error = status.message;
    return status.ok();
}

MakerAddresses makerAddresses() {
    MakerAddresses addresses;
    platform::Registry registry;
    if (auto v = registry.readString(platform::kZingaKey, "InfoAddress"); v && !v->empty()) {
        addresses.info = *v;
    }
    if (auto v = registry.readString(platform::kZingaKey, "SupportAddress"); v && !v->empty()) {
        addresses.support = *v;
    }
    if (auto v = registry.readString(platform::kZingaKey, "SalesAddress"); v && !v->empty()) {
        addresses.sales = *v;
    }
    return addresses;
}

NicknameList defaultNicknameList(const MakerAddresses& addresses) {
    NicknameList list;
    list.add({"Zinga info", addresses.info,
              "Send e-mail to this address for any information on Zinga or other Korvane "
              "Products"});
    list.add({"Zinga support", addresses.support,
              "Problem with Zinga? Email us! This is the most efficient way to get the answers "
              "you need"});
    list.add({"Zinga sales", addresses.sales,
              "E-mail us for the latest upgrade or product and buy it on-line!"});
    return list;
}

std::string removeDoubledSeparators(std::string path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if ((c == '/' || c == '\\') && !out.empty() && out.back() == c)
            continue;
        out.push_back(c);
    }
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return removeDoubledSeparators(folder + "/" + name);
}

} // namespace mail
