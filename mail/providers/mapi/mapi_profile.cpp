#include "mapi_profile.h"

#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "base/text_lines.h"

namespace zmapi {

namespace fs = std::filesystem;

fs::path profileFolder() {
    if (const char* home = std::getenv("ZMAPI_HOME"); home && *home)
        return fs::path(home);
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "zinga" / "mapi";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "zinga" / "mapi";
}

namespace {

// Profile files hold the account and the address book: readable by their owner only.
bool saveProfileFile(const fs::path& file, const std::string& contents) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return base::replaceFile(file, contents, base::FileMode::ownerOnly()).ok();
}

template <typename T, typename Parse>
T loadFile(const fs::path& file, Parse parse, ProfileStatus* status) {
    const base::FileBytes read = base::readFile(file, kMaxProfileFileSize);
    if (!read.ok()) {
        if (status)
            *status = read.status == base::ReadStatus::Missing ? ProfileStatus::Missing
                                                               : ProfileStatus::Damaged;
        return T{};
    }
    auto parsed = parse(read.bytes);
    if (!parsed) {
        if (status)
            *status = ProfileStatus::Damaged;
        return T{};
    }
    if (status)
        *status = ProfileStatus::Ok;
    return std::move(*parsed);
}

} // namespace

Account loadAccount(ProfileStatus* status) {
    return loadFile<Account>(profileFolder() / "account.conf", parseAccount, status);
}

ProfileStatus saveAccount(const Account& account) {
    return saveProfileFile(profileFolder() / "account.conf", serializeAccount(account))
               ? ProfileStatus::Ok
               : ProfileStatus::IoError;
}

std::vector<Contact> loadContacts(ProfileStatus* status) {
    return loadFile<std::vector<Contact>>(profileFolder() / "contacts.txt", parseContacts, status);
}

ProfileStatus saveContacts(const std::vector<Contact>& contacts) {
    // Never replace a contacts file we could not read: that would lose the user's list.
    ProfileStatus current = ProfileStatus::Ok;
    loadContacts(&current);
    if (current == ProfileStatus::Damaged)
        return ProfileStatus::Damaged;
    return saveProfileFile(profileFolder() / "contacts.txt", serializeContacts(contacts))
               ? ProfileStatus::Ok
               : ProfileStatus::IoError;
}

std::string bareAddress(const std::string& text) {
    std::string s = text;
    auto lt = s.rfind('<');
    auto gt = s.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        s = s.substr(lt + 1, gt - lt - 1);
    std::string_view v = base::trimBlanks(s);
    if (v.size() >= 5 && detail::equalsNoCase(v.substr(0, 5), "SMTP:"))
        v.remove_prefix(5);
    return std::string(base::trimBlanks(v));
}

} // namespace zmapi

namespace zmapi {

std::vector<ListedAddress> splitAddressList(const std::string& text) {
    std::vector<std::string> pieces;
    std::string current;
    bool quoted = false;
    int angle = 0;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '<' && !quoted)
            ++angle;
        else if (c == '>' && !quoted && angle > 0)
            --angle;
        if ((c == ',' || c == ';') && !quoted && angle == 0) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.push_back(current);

    std::vector<ListedAddress> out;
    for (const std::string& piece : pieces) {
        std::string p(base::trimBlanks(piece));
        if (p.empty())
            continue;
        ListedAddress entry;
        auto lt = p.rfind('<');
        auto gt = p.rfind('>');
        if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
            entry.address = std::string(base::trimBlanks(p.substr(lt + 1, gt - lt - 1)));
            std::string name(base::trimBlanks(p.substr(0, lt)));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            entry.name = name;
        } else if (p.find('@') != std::string::npos && p.find(' ') == std::string::npos) {
            entry.address = bareAddress(p);
        } else {
            entry.name = p;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

const Contact* findContact(const std::vector<Contact>& contacts, const std::string& nameOrAddress,
                           bool* ambiguous) {
    if (ambiguous)
        *ambiguous = false;
    const Contact* found = nullptr;
    for (const Contact& c : contacts) {
        if (detail::equalsNoCase(c.address, nameOrAddress))
            return &c;
    }
    for (const Contact& c : contacts) {
        if (detail::equalsNoCase(c.name, nameOrAddress)) {
            if (found) {
                if (ambiguous)
                    *ambiguous = true;
                return nullptr;
            }
            found = &c;
        }
    }
    return found;
}

} // namespace zmapi
