// The VIM entry points of libzvim.so over a post-office folder (post_office.h).
//
// Defaults for the logon come from the settings file: $ZVIM_CONFIG when set, else
// $XDG_CONFIG_HOME/zinga/ccmail.conf (~/.config/zinga/ccmail.conf).

#include "mime_message.h"
#include "post_office.h"
#include "vim_api.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"

#define ZVIM_EXPORT extern "C" __attribute__((visibility("default")))

struct vimSessionRec {
    zvim::PostOffice office;
    std::string user; // as the user list spells it
    std::string officeName;
};

struct vimMessageRec {
    vimSessionRec* session = nullptr;
    std::vector<std::string> recipients; // post-office user names
    struct Attachment {
        std::string name;
        std::string path;
    };
    std::vector<Attachment> attachments;
    std::string subject;
};

struct vimAddressBookRec {
    vimSessionRec* session = nullptr;
    std::string name;                    // as the book list spells it
    std::vector<std::string> references; // names handed out by VIMMatchAddressBook
};

namespace {

using zvim::Status;

constexpr std::size_t kMaxAttachmentSize = 256u << 20;
constexpr std::size_t kMaxRecipients = 1000;
constexpr std::size_t kMaxAttachments = 100;

int g_initialized = 0;
std::set<std::unique_ptr<vimSessionRec>>& sessions() {
    static std::set<std::unique_ptr<vimSessionRec>> set;
    return set;
}
std::set<std::unique_ptr<vimMessageRec>>& messages() {
    static std::set<std::unique_ptr<vimMessageRec>> set;
    return set;
}
std::set<std::unique_ptr<vimAddressBookRec>>& books() {
    static std::set<std::unique_ptr<vimAddressBookRec>> set;
    return set;
}

template <typename T> bool known(const std::set<std::unique_ptr<T>>& set, const T* p) {
    for (const auto& item : set)
        if (item.get() == p)
            return true;
    return false;
}

template <typename T> void forget(std::set<std::unique_ptr<T>>& set, const T* p) {
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (it->get() == p) {
            set.erase(it);
            return;
        }
    }
}

zvim::Settings settings() {
    std::string file;
    if (const char* c = std::getenv("ZVIM_CONFIG"); c && *c)
        file = c;
    else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        file = std::string(x) + "/zinga/ccmail.conf";
    else if (const char* h = std::getenv("HOME"); h && *h)
        file = std::string(h) + "/.config/zinga/ccmail.conf";
    if (file.empty())
        return {};
    const base::FileBytes read = base::readFile(file, 65536);
    if (!read.ok())
        return {};
    auto parsed = zvim::parseSettings(read.bytes);
    return parsed ? *parsed : zvim::Settings{};
}

// A text the caller gave in a buffer of `size` bytes, possibly without a NUL.
std::string boundedText(const void* buffer, std::size_t size) {
    const char* p = static_cast<const char*>(buffer);
    return std::string(p, strnlen(p, size));
}

Status putText(const vimAttribDesc& d, std::size_t index, const std::string& value) {
    if (!d.buffer || d.size == 0)
        return VIMSTS_BAD_PARAM;
    char* out = static_cast<char*>(d.buffer) + index * d.size;
    std::size_t n = std::min<std::size_t>(value.size(), d.size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return VIMSTS_SUCCESS;
}

struct Row {
    std::string name, address, comment;
};

// One step of an enumeration over `rows` (see vim_api.h for the cursor).
Status enumerate(const std::vector<Row>& rows, vimEnumRef* position, int32_t skipCount,
                 uint16_t attributeCount, const vimAttribDesc* attributes, uint16_t* count,
                 vimBool* more) {
    if (!position || !count || !more || skipCount < 1 || (attributeCount && !attributes))
        return VIMSTS_BAD_PARAM;
    for (uint16_t a = 0; a < attributeCount; ++a) {
        uint32_t at = attributes[a].attribute;
        if (at != VIMSEL_NAME && at != VIMSEL_ENTRY_NAME && at != VIMSEL_ADDRESS &&
            at != VIMSEL_COMMENTS)
            return VIMSTS_INVALID_SELECTOR;
        if (!attributes[a].buffer || attributes[a].size == 0)
            return VIMSTS_BAD_PARAM;
    }
    std::size_t cursor = std::min<std::size_t>(*position, rows.size());
    std::size_t start = cursor + static_cast<std::size_t>(skipCount) - 1;
    std::size_t n = 0;
    if (start < rows.size())
        n = std::min<std::size_t>(*count, rows.size() - start);
    for (std::size_t i = 0; i < n; ++i) {
        const Row& row = rows[start + i];
        for (uint16_t a = 0; a < attributeCount; ++a) {
            uint32_t at = attributes[a].attribute;
            const std::string& value = at == VIMSEL_ADDRESS    ? row.address
                                       : at == VIMSEL_COMMENTS ? row.comment
                                                               : row.name;
            putText(attributes[a], i, value);
        }
    }
    *position = static_cast<vimEnumRef>(n ? start + n : std::min(start, rows.size()));
    *count = static_cast<uint16_t>(n);
    *more = *position < rows.size() ? 1 : 0;
    return VIMSTS_SUCCESS;
}

// The book a handle stands for, read afresh.
Status loadBook(const vimAddressBookRec* handle, zvim::PoBook& book, zvim::PoBook* directory) {
    std::vector<zvim::PoBook> all;
    if (Status s = handle->session->office.books(handle->session->user, all))
        return s;
    if (directory)
        *directory = all.front();
    for (zvim::PoBook& b : all) {
        if (zvim::sameName(b.name, handle->name)) {
            book = std::move(b);
            return VIMSTS_SUCCESS;
        }
    }
    return VIMSTS_NAME_NOT_FOUND; // removed since it was opened
}

// The address a member name stands for: an entry of its book, else of the directory.
std::string memberAddress(const zvim::PoBook& book, const zvim::PoBook& directory,
                          const std::string& member) {
    for (const zvim::PoBook* b : {&book, &directory})
        for (const zvim::PoEntry& e : b->entries)
            if (zvim::sameName(e.name, member))
                return e.address.empty() ? e.name : e.address;
    return "";
}

std::string mailAddressOf(const std::string& user, const std::string& officeName) {
    std::string domain;
    for (char c : officeName) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')
            domain += c;
        else if (c >= 'A' && c <= 'Z')
            domain += static_cast<char>(c + 32);
        else
            domain += '-';
    }
    if (domain.empty())
        domain = "postoffice";
    std::string local = zvim::folderNameForUser(user);
    for (char& c : local)
        if (c == '%')
            c = '=';
    return local + "@" + domain + ".zvim";
}

std::string officeNameOf(const std::filesystem::path& root) {
    int fd = ::open((root / "postoffice.txt").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    char buffer[1024];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return "";
    std::string_view text(buffer, static_cast<std::size_t>(n));
    auto pos = text.find("\nName=");
    if (pos == std::string_view::npos)
        return "";
    text.remove_prefix(pos + 6);
    return std::string(text.substr(0, text.find('\n')));
}

} // namespace

ZVIM_EXPORT VIMSTATUS VIMInitialize(void) {
    ++g_initialized;
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMTerminate(void) {
    if (g_initialized == 0)
        return VIMSTS_FAILURE;
    if (--g_initialized == 0) {
        messages().clear();
        books().clear();
        sessions().clear();
    }
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMGetDefaultSessionInfo(uint16_t pathSize, char* path, uint16_t nameSize,
                                               char* name) {
    if (!path || !name || pathSize == 0 || nameSize == 0)
        return VIMSTS_BAD_PARAM;
    zvim::Settings s = settings();
    if (s.postOffice.size() >= pathSize || s.user.size() >= nameSize)
        return VIMSTS_BUF_TOO_SMALL;
    std::memcpy(path, s.postOffice.c_str(), s.postOffice.size() + 1);
    std::memcpy(name, s.user.c_str(), s.user.size() + 1);
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMQueryCapability(uint16_t selector, uint16_t size, void* value) {
    if (!value || size < 2)
        return VIMSTS_BAD_PARAM;
    zvim::Settings s = settings();
    uint16_t flag = 0;
    switch (selector) {
    case VIMSEL_PATH_REQUIRED: flag = s.postOffice.empty(); break;
    case VIMSEL_NAME_REQUIRED: flag = s.user.empty(); break;
    case VIMSEL_PASSWORD_REQUIRED: {
        // Only a known user without a password can log on without being asked.
        flag = 1;
        if (!s.postOffice.empty() && !s.user.empty()) {
            std::vector<zvim::PoUser> users;
            zvim::PostOffice office(s.postOffice);
            if (office.exists() && office.users(users) == VIMSTS_SUCCESS)
                for (const zvim::PoUser& u : users)
                    if (zvim::sameName(u.name, s.user) && u.password.empty())
                        flag = 0;
        }
        break;
    }
    default: return VIMSTS_INVALID_SELECTOR;
    }
    std::memcpy(value, &flag, sizeof flag);
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMOpenSession(const char* path, const char* name, const char* password,
                                     uint16_t version, uint16_t charSet, vimSession* session) {
    (void)charSet; // texts are passed through as they are
    if (!session)
        return VIMSTS_BAD_PARAM;
    *session = nullptr;
    if (!g_initialized)
        return VIMSTS_FATAL;
    if (version < VIM_VERSION)
        return VIMSTS_UNSUP_VERSION;
    if (!path || !*path || !name || !*name)
        return VIMSTS_ALL_PARAMS_REQUIRED;
    zvim::PostOffice office{std::filesystem::path(path)};
    if (!office.exists())
        return VIMSTS_OPEN_FAILURE;
    std::string canonical;
    if (Status s = office.checkLogin(name, password ? password : "", &canonical))
        return s;
    auto rec =
        std::make_unique<vimSessionRec>(vimSessionRec{office, canonical, officeNameOf(path)});
    *session = rec.get();
    sessions().insert(std::move(rec));
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMCloseSession(vimSession session) {
    if (!known(sessions(), session))
        return VIMSTS_INVALID_OBJECT;
    std::erase_if(messages(), [&](const auto& m) { return m->session == session; });
    std::erase_if(books(), [&](const auto& b) { return b->session == session; });
    forget(sessions(), session);
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMCreateMessage(vimSession session, const char* type, vimMessage* message) {
    if (!message)
        return VIMSTS_BAD_PARAM;
    *message = nullptr;
    if (!known(sessions(), session))
        return VIMSTS_INVALID_OBJECT;
    if (type && *type && std::strcmp(type, "VIM_MAIL") != 0)
        return VIMSTS_UNSUP_TYPE;
    auto rec = std::make_unique<vimMessageRec>();
    rec->session = session;
    *message = rec.get();
    messages().insert(std::move(rec));
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMSetMessageRecipient(vimMessage message, uint16_t recipientClass,
                                             const vimRecipient* recipient) {
    if (!known(messages(), message))
        return VIMSTS_INVALID_OBJECT;
    if (!recipient || recipientClass != VIMSEL_TO)
        return VIMSTS_BAD_PARAM;
    if (recipient->type != VIMSEL_TYPE_ENTITY)
        return VIMSTS_UNSUP_TYPE;
    std::string book = boundedText(recipient->addressBook, sizeof recipient->addressBook);
    std::string name = boundedText(recipient->name, sizeof recipient->name);
    std::string address = boundedText(recipient->address, sizeof recipient->address);
    if (name.empty() && address.empty())
        return VIMSTS_ALL_PARAMS_REQUIRED;
    std::vector<std::string> users = message->recipients;
    vimSessionRec* s = message->session;
    if (Status st = s->office.resolve(s->user, book, name, address, users))
        return st;
    if (users.size() > kMaxRecipients)
        return VIMSTS_INSUFFICIENT_MEMORY;
    message->recipients = std::move(users);
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMSetMessageItem(vimMessage message, uint16_t itemClass,
                                        const char* itemType, uint16_t dataKind,
                                        const char* itemName, const void* data) {
    (void)itemType; // the file's own type travels with its name
    if (!known(messages(), message))
        return VIMSTS_INVALID_OBJECT;
    if (itemClass != VIMSEL_ATTACH || dataKind != VIMSEL_NATIVE_FILE)
        return VIMSTS_NOT_SUPPORTED;
    if (!data)
        return VIMSTS_BAD_PARAM;
    std::string path = static_cast<const char*>(data);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(path.c_str(), R_OK) != 0)
        return VIMSTS_ATTACHMENT_NOT_FOUND;
    if (message->attachments.size() >= kMaxAttachments)
        return VIMSTS_INSUFFICIENT_MEMORY;
    std::string name = itemName && *itemName ? itemName : path.substr(path.find_last_of('/') + 1);
    message->attachments.push_back({name, path});
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMSetMessageHeader(vimMessage message, uint16_t selector, uint32_t size,
                                          const void* value) {
    if (!known(messages(), message))
        return VIMSTS_INVALID_OBJECT;
    if (selector != VIMSEL_SUBJECT)
        return VIMSTS_INVALID_SELECTOR;
    if (!value && size)
        return VIMSTS_BAD_PARAM;
    message->subject = size ? boundedText(value, std::min<uint32_t>(size, 4096)) : "";
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMSendMessage(vimMessage message, const void* reserved, uint32_t flags) {
    (void)reserved;
    (void)flags;
    if (!known(messages(), message))
        return VIMSTS_INVALID_OBJECT;
    // The message is used up whatever happens.
    struct Consume {
        vimMessageRec* m;
        ~Consume() { forget(messages(), m); }
    } consume{message};
    if (message->recipients.empty())
        return VIMSTS_ALL_PARAMS_REQUIRED;
    vimSessionRec* s = message->session;

    zmapi::MailMessage mail;
    mail.from = {s->user, mailAddressOf(s->user, s->officeName)};
    for (const std::string& r : message->recipients)
        mail.to.push_back({r, mailAddressOf(r, s->officeName)});
    mail.subject = message->subject;
    mail.date = std::time(nullptr);
    for (const auto& a : message->attachments) {
        int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return VIMSTS_ATTACHMENT_NOT_FOUND;
        base::FileBytes read = base::readAll(fd, kMaxAttachmentSize);
        ::close(fd);
        if (!read.ok())
            return VIMSTS_READ_FAILURE;
        mail.attachments.push_back(zmapi::MailAttachment{a.name, std::move(read.bytes)});
    }
    std::string text = zmapi::buildMimeMessage(mail);
    Status result = VIMSTS_SUCCESS;
    for (const std::string& r : message->recipients)
        if (Status st = s->office.deliver(r, text))
            result = st;
    return result;
}

ZVIM_EXPORT VIMSTATUS VIMOpenAddressBook(vimSession session, const char* name,
                                         vimAddressBook* book) {
    if (!book)
        return VIMSTS_BAD_PARAM;
    *book = nullptr;
    if (!known(sessions(), session))
        return VIMSTS_INVALID_OBJECT;
    std::vector<zvim::PoBook> all;
    if (Status s = session->office.books(session->user, all))
        return s;
    std::string wanted = name ? name : "";
    const zvim::PoBook* found = wanted.empty() ? &all.front() : nullptr;
    for (const zvim::PoBook& b : all)
        if (!found && zvim::sameName(b.name, wanted))
            found = &b;
    if (!found)
        return VIMSTS_NAME_NOT_FOUND;
    auto rec = std::make_unique<vimAddressBookRec>();
    rec->session = session;
    rec->name = found->name;
    *book = rec.get();
    books().insert(std::move(rec));
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMCloseAddressBook(vimAddressBook book) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    forget(books(), book);
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMEnumerateAddressBooks(vimSession session, vimEnumRef* position,
                                               int32_t skipCount, uint16_t attributeCount,
                                               const vimAttribDesc* attributes, uint16_t* count,
                                               vimBool* more) {
    if (!known(sessions(), session))
        return VIMSTS_INVALID_OBJECT;
    std::vector<zvim::PoBook> all;
    if (Status s = session->office.books(session->user, all))
        return s;
    std::vector<Row> rows;
    for (const zvim::PoBook& b : all)
        rows.push_back({b.name, "", ""});
    return enumerate(rows, position, skipCount, attributeCount, attributes, count, more);
}

ZVIM_EXPORT VIMSTATUS VIMEnumerateAddressBookEntries(vimAddressBook book, vimEnumRef* position,
                                                     int32_t skipCount, uint16_t entryType,
                                                     uint16_t attributeCount,
                                                     const vimAttribDesc* attributes,
                                                     uint16_t* count, vimBool* more) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (entryType != 0 && entryType != VIMSEL_ENTITY && entryType != VIMSEL_GROUP)
        return VIMSTS_UNSUP_TYPE;
    zvim::PoBook b;
    if (Status s = loadBook(book, b, nullptr))
        return s;
    std::vector<Row> rows;
    if (entryType != VIMSEL_GROUP)
        for (const zvim::PoEntry& e : b.entries)
            rows.push_back({e.name, e.address, e.comment});
    if (entryType != VIMSEL_ENTITY)
        for (const zvim::PoList& l : b.lists)
            rows.push_back({l.name, "", ""});
    return enumerate(rows, position, skipCount, attributeCount, attributes, count, more);
}

ZVIM_EXPORT VIMSTATUS VIMEnumerateGroupMembers(vimAddressBook book, vimEnumRef* position,
                                               const char* groupName, int32_t skipCount,
                                               uint16_t attributeCount,
                                               const vimAttribDesc* attributes, uint16_t* count,
                                               vimBool* more) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (!groupName)
        return VIMSTS_BAD_PARAM;
    zvim::PoBook b, directory;
    if (Status s = loadBook(book, b, &directory))
        return s;
    for (const zvim::PoList& l : b.lists) {
        if (!zvim::sameName(l.name, groupName))
            continue;
        std::vector<Row> rows;
        for (const std::string& m : l.members)
            rows.push_back({m, memberAddress(b, directory, m), ""});
        return enumerate(rows, position, skipCount, attributeCount, attributes, count, more);
    }
    return VIMSTS_NAME_NOT_FOUND;
}

ZVIM_EXPORT VIMSTATUS VIMCreateAddressBookEntry(vimAddressBook book, uint16_t entryType,
                                                uint16_t attributeCount,
                                                const vimAttribDesc* attributes) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (attributeCount && !attributes)
        return VIMSTS_BAD_PARAM;
    std::string name, address, comment;
    for (uint16_t a = 0; a < attributeCount; ++a) {
        const vimAttribDesc& d = attributes[a];
        if (!d.buffer)
            return VIMSTS_BAD_PARAM;
        std::string value = boundedText(d.buffer, std::min<uint32_t>(d.size, 4096));
        switch (d.attribute) {
        case VIMSEL_NAME:
        case VIMSEL_ENTRY_NAME: name = value; break;
        case VIMSEL_ADDRESS: address = value; break;
        case VIMSEL_COMMENTS: comment = value; break;
        default: return VIMSTS_INVALID_SELECTOR;
        }
    }
    if (!zvim::validName(name) || !zvim::validText(address, zvim::kMaxNameLength) ||
        !zvim::validText(comment, zvim::kMaxCommentLength))
        return VIMSTS_BAD_PARAM;
    if (entryType != VIMSEL_ENTITY && entryType != VIMSEL_GROUP)
        return VIMSTS_UNSUP_TYPE;
    if (entryType == VIMSEL_ENTITY && zvim::sameName(book->name, zvim::kPrivateBook))
        return VIMSTS_UNSUP_TYPE; // the private book holds mailing lists only
    vimSessionRec* s = book->session;
    return s->office.modifyBook(s->user, book->name, [&](zvim::PoBook& b) -> Status {
        if (zvim::bookHasName(b, name))
            return VIMSTS_NAME_EXISTS;
        if (b.entries.size() + b.lists.size() >= zvim::kMaxEntries)
            return VIMSTS_INSUFFICIENT_MEMORY;
        if (entryType == VIMSEL_GROUP)
            b.lists.push_back({name, {}});
        else
            b.entries.push_back({name, address, comment});
        return VIMSTS_SUCCESS;
    });
}

ZVIM_EXPORT VIMSTATUS VIMRemoveAddressBookEntry(vimAddressBook book, const char* entryName) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (!entryName)
        return VIMSTS_BAD_PARAM;
    vimSessionRec* s = book->session;
    return s->office.modifyBook(s->user, book->name, [&](zvim::PoBook& b) -> Status {
        auto matches = [&](const auto& x) { return zvim::sameName(x.name, entryName); };
        if (std::erase_if(b.entries, matches) + std::erase_if(b.lists, matches) == 0)
            return VIMSTS_NAME_NOT_FOUND;
        return VIMSTS_SUCCESS;
    });
}

ZVIM_EXPORT VIMSTATUS VIMMatchAddressBook(vimAddressBook book, uint16_t nameType, const char* name,
                                          uint16_t matchType, vimRef* entry) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (!name || !entry)
        return VIMSTS_BAD_PARAM;
    if (nameType != VIMSEL_ENTRY_NAME && nameType != VIMSEL_NAME)
        return VIMSTS_INVALID_SELECTOR;
    if (matchType != VIMSEL_EXACT_MATCH)
        return VIMSTS_NOT_SUPPORTED;
    zvim::PoBook b;
    if (Status s = loadBook(book, b, nullptr))
        return s;
    if (!zvim::bookHasName(b, name))
        return VIMSTS_NO_MATCH;
    if (book->references.size() >= 100000)
        return VIMSTS_INSUFFICIENT_MEMORY;
    book->references.push_back(name);
    *entry = static_cast<vimRef>(book->references.size());
    return VIMSTS_SUCCESS;
}

ZVIM_EXPORT VIMSTATUS VIMAddGroupMember(vimAddressBook book, vimRef group, const char* memberName) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (!memberName || group == 0 || group > book->references.size())
        return VIMSTS_BAD_PARAM;
    std::string member = memberName;
    if (!zvim::validName(member))
        return VIMSTS_BAD_PARAM;
    std::string listName = book->references[group - 1];
    vimSessionRec* s = book->session;
    zvim::PoBook current, directory;
    if (Status st = loadBook(book, current, &directory))
        return st;
    // A member must be somebody mail can reach: an entry of the book or the directory.
    if (memberAddress(current, directory, member).empty() && !zvim::bookHasName(current, member))
        return VIMSTS_NAME_NOT_FOUND;
    return s->office.modifyBook(s->user, book->name, [&](zvim::PoBook& b) -> Status {
        for (zvim::PoList& l : b.lists) {
            if (!zvim::sameName(l.name, listName))
                continue;
            for (const std::string& m : l.members)
                if (zvim::sameName(m, member))
                    return VIMSTS_NAME_EXISTS;
            if (l.members.size() >= zvim::kMaxMembers)
                return VIMSTS_INSUFFICIENT_MEMORY;
            l.members.push_back(member);
            return VIMSTS_SUCCESS;
        }
        return VIMSTS_NAME_NOT_FOUND;
    });
}

ZVIM_EXPORT VIMSTATUS VIMRemoveGroupMember(vimAddressBook book, const char* groupName,
                                           const char* memberName) {
    if (!known(books(), book))
        return VIMSTS_INVALID_OBJECT;
    if (!groupName || !memberName)
        return VIMSTS_BAD_PARAM;
    vimSessionRec* s = book->session;
    return s->office.modifyBook(s->user, book->name, [&](zvim::PoBook& b) -> Status {
        for (zvim::PoList& l : b.lists) {
            if (!zvim::sameName(l.name, groupName))
                continue;
            if (std::erase_if(l.members, [&](const std::string& m) {
                    return zvim::sameName(m, memberName);
                }) == 0)
                return VIMSTS_NAME_NOT_FOUND;
            return VIMSTS_SUCCESS;
        }
        return VIMSTS_NAME_NOT_FOUND;
    });
}
