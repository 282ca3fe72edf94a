#include "post_office.h"

#include "vim_api.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "base/file_io.h"

namespace zvim {

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 20000;
constexpr std::size_t kMaxMessageSize = 300u << 20;

std::string hex(const unsigned char* data, std::size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
    return out;
}

bool unhex(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 2 || text.size() > 256)
        return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool derive(const std::string& password, const std::vector<unsigned char>& salt, int rounds,
            unsigned char (&key)[32]) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), rounds, EVP_sha256(), sizeof key,
                             key) == 1;
}

// The post office's files hold the users' password hashes and their address books:
// readable and writable by the account that runs the post office only.
bool writeAtomically(const fs::path& file, const std::string& contents) {
    return base::replaceFile(file, contents, base::FileMode::ownerOnly()).ok();
}

// The post office's lock, held for the life of the object.
class Lock {
public:
    Lock(const fs::path& root, bool exclusive) {
        m_fd = ::open((root / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        }
    }
    ~Lock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

Status loadUsers(const fs::path& root, std::vector<PoUser>& out) {
    const base::FileBytes read = base::readFile(root / "users.txt", kMaxFileSize);
    if (!read.ok()) {
        out.clear();
        return read.status == base::ReadStatus::Missing ? VIMSTS_SUCCESS : VIMSTS_READ_FAILURE;
    }
    auto users = parseUsers(read.bytes);
    if (!users)
        return VIMSTS_INVALID_CONFIGURATION;
    out = std::move(*users);
    return VIMSTS_SUCCESS;
}

Status loadBooks(const fs::path& file, std::vector<PoBook>& out) {
    const base::FileBytes read = base::readFile(file, kMaxFileSize);
    if (!read.ok()) {
        out.clear();
        return read.status == base::ReadStatus::Missing ? VIMSTS_SUCCESS : VIMSTS_READ_FAILURE;
    }
    auto books = parseBooks(read.bytes);
    if (!books)
        return VIMSTS_INVALID_CONFIGURATION;
    out = std::move(*books);
    return VIMSTS_SUCCESS;
}

const PoUser* findUser(const std::vector<PoUser>& users, const std::string& name) {
    for (const PoUser& u : users)
        if (sameName(u.name, name))
            return &u;
    return nullptr;
}

PoBook directoryBook(const std::vector<PoUser>& users) {
    PoBook book{kDirectoryBook, {}, {}};
    for (const PoUser& u : users)
        book.entries.push_back({u.name, u.name, u.comment});
    return book;
}

} // namespace

std::string hashPassword(const std::string& password) {
    if (password.empty())
        return "";
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return "";
    unsigned char key[32];
    if (!derive(password, salt, kRounds, key))
        return "";
    return "pbkdf2-sha256$" + std::to_string(kRounds) + "$" + hex(salt.data(), salt.size()) + "$" +
           hex(key, sizeof key);
}

bool passwordMatches(const std::string& stored, const std::string& password) {
    if (stored.empty())
        return password.empty();
    // pbkdf2-sha256$ROUNDS$SALT$HASH
    std::vector<std::string_view> parts;
    std::string_view rest(stored);
    for (std::size_t pos; (pos = rest.find('$')) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, pos));
        rest.remove_prefix(pos + 1);
    }
    parts.push_back(rest);
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256" || parts[1].empty() || parts[1].size() > 7)
        return false;
    int rounds = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9')
            return false;
        rounds = rounds * 10 + (c - '0');
    }
    // A stored round count far beyond ours would make a logon hang.
    if (rounds < 1 || rounds > 1000000)
        return false;
    std::vector<unsigned char> salt, expected;
    if (!unhex(parts[2], salt) || !unhex(parts[3], expected) || expected.size() != 32)
        return false;
    unsigned char key[32];
    if (!derive(password, salt, rounds, key))
        return false;
    return CRYPTO_memcmp(key, expected.data(), sizeof key) == 0;
}

std::string folderNameForUser(const std::string& user) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : user) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c + 32);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

PostOffice::PostOffice(fs::path root) : m_root(std::move(root)) {}

bool PostOffice::exists() const {
    const base::FileBytes read = base::readFile(m_root / "postoffice.txt", kMaxFileSize);
    if (!read.ok())
        return false;
    std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    return text.substr(0, 17) == "ZVIM-POSTOFFICE 1";
}

Status PostOffice::create(const fs::path& root, const std::string& name) {
    std::error_code ec;
    fs::create_directories(root / "mail", ec);
    if (ec)
        return VIMSTS_WRITE_FAILURE;
    PostOffice office(root);
    if (office.exists())
        return VIMSTS_SUCCESS;
    if (!validText(name, kMaxBookNameLength))
        return VIMSTS_BAD_PARAM;
    Lock lock(root, true);
    if (!writeAtomically(root / "users.txt", serializeUsers({})) ||
        !writeAtomically(root / "addressbooks.txt", serializeBooks({})) ||
        !writeAtomically(root / "postoffice.txt", "ZVIM-POSTOFFICE 1\nName=" + name + "\n"))
        return VIMSTS_WRITE_FAILURE;
    return VIMSTS_SUCCESS;
}

Status PostOffice::users(std::vector<PoUser>& out) const {
    Lock lock(m_root, false);
    return loadUsers(m_root, out);
}

Status PostOffice::addUser(const std::string& name, const std::string& password,
                           const std::string& comment) {
    if (!validName(name) || !validText(comment, kMaxCommentLength))
        return VIMSTS_BAD_PARAM;
    Lock lock(m_root, true);
    std::vector<PoUser> list;
    if (Status s = loadUsers(m_root, list))
        return s;
    if (findUser(list, name))
        return VIMSTS_NAME_EXISTS;
    if (list.size() >= kMaxUsers)
        return VIMSTS_INSUFFICIENT_MEMORY;
    std::string stored = hashPassword(password);
    if (!password.empty() && stored.empty())
        return VIMSTS_FAILURE;
    list.push_back({name, stored, comment});
    std::error_code ec;
    fs::path box = maildir(name);
    for (const char* sub : {"tmp", "new", "cur"})
        fs::create_directories(box / sub, ec);
    if (ec)
        return VIMSTS_WRITE_FAILURE;
    return writeAtomically(m_root / "users.txt", serializeUsers(list)) ? VIMSTS_SUCCESS
                                                                       : VIMSTS_WRITE_FAILURE;
}

Status PostOffice::removeUser(const std::string& name) {
    Lock lock(m_root, true);
    std::vector<PoUser> list;
    if (Status s = loadUsers(m_root, list))
        return s;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const PoUser& u) { return sameName(u.name, name); });
    if (it == list.end())
        return VIMSTS_NAME_NOT_FOUND;
    list.erase(it);
    // The Maildir stays: its mail is the user's and is not thrown away here.
    return writeAtomically(m_root / "users.txt", serializeUsers(list)) ? VIMSTS_SUCCESS
                                                                       : VIMSTS_WRITE_FAILURE;
}

Status PostOffice::setPassword(const std::string& name, const std::string& password) {
    Lock lock(m_root, true);
    std::vector<PoUser> list;
    if (Status s = loadUsers(m_root, list))
        return s;
    for (PoUser& u : list) {
        if (sameName(u.name, name)) {
            u.password = hashPassword(password);
            if (!password.empty() && u.password.empty())
                return VIMSTS_FAILURE;
            return writeAtomically(m_root / "users.txt", serializeUsers(list))
                       ? VIMSTS_SUCCESS
                       : VIMSTS_WRITE_FAILURE;
        }
    }
    return VIMSTS_NAME_NOT_FOUND;
}

Status PostOffice::checkLogin(const std::string& name, const std::string& password,
                              std::string* canonical) const {
    std::vector<PoUser> list;
    if (Status s = users(list))
        return s;
    const PoUser* u = findUser(list, name);
    if (!u)
        return VIMSTS_NAME_NOT_FOUND;
    if (!passwordMatches(u->password, password))
        return VIMSTS_INVALID_PASSWORD;
    if (canonical)
        *canonical = u->name;
    return VIMSTS_SUCCESS;
}

Status PostOffice::books(const std::string& user, std::vector<PoBook>& out) const {
    Lock lock(m_root, false);
    std::vector<PoUser> list;
    if (Status s = loadUsers(m_root, list))
        return s;
    std::vector<PoBook> shared, own;
    if (Status s = loadBooks(m_root / "addressbooks.txt", shared))
        return s;
    if (Status s = loadBooks(m_root / "mail" / folderNameForUser(user) / "private-lists.txt", own))
        return s;
    out.clear();
    out.push_back(directoryBook(list));
    for (PoBook& b : shared)
        if (!sameName(b.name, kDirectoryBook) && !sameName(b.name, kPrivateBook))
            out.push_back(std::move(b));
    PoBook privateBook{kPrivateBook, {}, {}};
    // Only mailing lists live in the private book.
    for (PoBook& b : own)
        for (PoList& l : b.lists)
            if (!bookHasName(privateBook, l.name))
                privateBook.lists.push_back(std::move(l));
    out.push_back(std::move(privateBook));
    return VIMSTS_SUCCESS;
}

Status PostOffice::modifyBook(const std::string& user, const std::string& bookName,
                              const std::function<Status(PoBook&)>& change) {
    if (sameName(bookName, kDirectoryBook) || bookName.empty())
        return VIMSTS_NOT_SUPPORTED;
    Lock lock(m_root, true);
    const bool isPrivate = sameName(bookName, kPrivateBook);
    fs::path file = isPrivate ? m_root / "mail" / folderNameForUser(user) / "private-lists.txt"
                              : m_root / "addressbooks.txt";
    std::vector<PoBook> list;
    if (Status s = loadBooks(file, list))
        return s;
    PoBook* book = nullptr;
    for (PoBook& b : list)
        if (sameName(b.name, bookName))
            book = &b;
    if (!book) {
        if (!isPrivate)
            return VIMSTS_NAME_NOT_FOUND;
        list.push_back({kPrivateBook, {}, {}});
        book = &list.back();
    }
    if (Status s = change(*book))
        return s;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return writeAtomically(file, serializeBooks(list)) ? VIMSTS_SUCCESS : VIMSTS_WRITE_FAILURE;
}

Status PostOffice::addSharedBook(const std::string& bookName) {
    if (!validName(bookName, kMaxBookNameLength) || sameName(bookName, kDirectoryBook) ||
        sameName(bookName, kPrivateBook))
        return VIMSTS_BAD_PARAM;
    Lock lock(m_root, true);
    std::vector<PoBook> list;
    if (Status s = loadBooks(m_root / "addressbooks.txt", list))
        return s;
    for (const PoBook& b : list)
        if (sameName(b.name, bookName))
            return VIMSTS_SUCCESS;
    if (list.size() >= kMaxBooks)
        return VIMSTS_INSUFFICIENT_MEMORY;
    list.push_back({bookName, {}, {}});
    return writeAtomically(m_root / "addressbooks.txt", serializeBooks(list))
               ? VIMSTS_SUCCESS
               : VIMSTS_WRITE_FAILURE;
}

Status PostOffice::resolve(const std::string& user, const std::string& bookName,
                           const std::string& name, const std::string& address,
                           std::vector<std::string>& recipients) const {
    std::vector<PoBook> all;
    if (Status s = books(user, all))
        return s;
    const PoBook& directory = all.front();
    auto addUser = [&](const std::string& addr) -> Status {
        for (const PoEntry& e : directory.entries) {
            if (sameName(e.name, addr)) {
                for (const std::string& r : recipients)
                    if (sameName(r, e.name))
                        return VIMSTS_SUCCESS;
                recipients.push_back(e.name);
                return VIMSTS_SUCCESS;
            }
        }
        return VIMSTS_NAME_NOT_FOUND; // not a user of this post office
    };
    if (!address.empty())
        return addUser(address);

    const PoBook* book = &directory;
    if (!bookName.empty()) {
        book = nullptr;
        for (const PoBook& b : all)
            if (sameName(b.name, bookName))
                book = &b;
        if (!book)
            return VIMSTS_NAME_NOT_FOUND;
    }
    // Depth-bounded expansion: a list may name lists, and lists may name each other.
    std::function<Status(const PoBook&, const std::string&, int)> expand =
        [&](const PoBook& in, const std::string& entryName, int depth) -> Status {
        if (depth > 8)
            return VIMSTS_SUCCESS;
        for (const PoEntry& e : in.entries)
            if (sameName(e.name, entryName))
                return addUser(e.address.empty() ? e.name : e.address);
        for (const PoList& l : in.lists) {
            if (sameName(l.name, entryName)) {
                for (const std::string& m : l.members)
                    if (Status s = expand(in, m, depth + 1))
                        return s;
                return VIMSTS_SUCCESS;
            }
        }
        if (&in != &directory)
            return expand(directory, entryName, depth);
        return VIMSTS_NAME_NOT_FOUND;
    };
    return expand(*book, name, 0);
}

fs::path PostOffice::maildir(const std::string& user) const {
    return m_root / "mail" / folderNameForUser(user) / "Maildir";
}

Status PostOffice::deliver(const std::string& user, const std::string& message) const {
    if (message.size() > kMaxMessageSize)
        return VIMSTS_INSUFFICIENT_MEMORY;
    fs::path box = maildir(user);
    std::error_code ec;
    for (const char* sub : {"tmp", "new", "cur"})
        fs::create_directories(box / sub, ec);
    if (ec)
        return VIMSTS_WRITE_FAILURE;
    static std::atomic<unsigned> counter{0};
    unsigned char random[8];
    RAND_bytes(random, sizeof random);
    char host[256] = "localhost";
    ::gethostname(host, sizeof host - 1);
    for (char* p = host; *p; ++p)
        if (*p == '/' || *p == ':')
            *p = '_';
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string unique =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + ".P" +
        std::to_string(::getpid()) + "Q" + std::to_string(counter++) + "R" + hex(random, 8) + "." +
        host;
    fs::path tmp = box / "tmp" / unique;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0)
        return VIMSTS_WRITE_FAILURE;
    bool ok = base::writeAll(fd, message) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), (box / "new" / unique).c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return VIMSTS_WRITE_FAILURE;
    }
    return VIMSTS_SUCCESS;
}

} // namespace zvim
