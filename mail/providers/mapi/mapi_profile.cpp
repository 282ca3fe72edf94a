#include "mapi_profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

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

std::optional<std::vector<std::uint8_t>> readSmallFile(const fs::path& file, std::size_t limit,
                                                       bool* missing) {
    if (missing)
        *missing = false;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing)
            *missing = (errno == ENOENT);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const fs::path& file, const std::string& contents) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX"));
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(name.data(), file.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

namespace {

template <typename T, typename Parse>
T loadFile(const fs::path& file, Parse parse, ProfileStatus* status) {
    bool missing = false;
    auto bytes = readSmallFile(file, kMaxProfileFileSize, &missing);
    if (!bytes) {
        if (status)
            *status = missing ? ProfileStatus::Missing : ProfileStatus::Damaged;
        return T{};
    }
    auto parsed = parse(*bytes);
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
    return writeFileAtomically(profileFolder() / "account.conf", serializeAccount(account))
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
    return writeFileAtomically(profileFolder() / "contacts.txt", serializeContacts(contacts))
               ? ProfileStatus::Ok
               : ProfileStatus::IoError;
}

std::string bareAddress(const std::string& text) {
    std::string s = text;
    auto lt = s.rfind('<');
    auto gt = s.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        s = s.substr(lt + 1, gt - lt - 1);
    std::string_view v = detail::trim(s);
    if (v.size() >= 5 && detail::equalsNoCase(v.substr(0, 5), "SMTP:"))
        v.remove_prefix(5);
    return std::string(detail::trim(v));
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
        std::string p(detail::trim(piece));
        if (p.empty())
            continue;
        ListedAddress entry;
        auto lt = p.rfind('<');
        auto gt = p.rfind('>');
        if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
            entry.address = std::string(detail::trim(p.substr(lt + 1, gt - lt - 1)));
            std::string name(detail::trim(p.substr(0, lt)));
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
