#include "vim_address_books.h"

#include "vim_library.h"

#include <cstring>
#include <functional>
#include <utility>

namespace mail {

namespace {

// Runs a whole enumeration, ten entries a call, and returns the rows: one text per
// requested attribute. `call` makes one VIM enumeration call.
using EnumerateCall =
    std::function<VIMSTATUS(vimEnumRef*, uint16_t, const vimAttribDesc*, uint16_t*, vimBool*)>;
VIMSTATUS enumerateAll(const std::vector<std::pair<uint32_t, uint32_t>>& attributes,
                       const EnumerateCall& call, std::vector<std::vector<std::string>>& rows) {
    constexpr uint16_t kPerCall = 10;
    std::vector<std::vector<char>> buffers;
    std::vector<vimAttribDesc> descriptors;
    for (const auto& [attribute, size] : attributes) {
        buffers.emplace_back(static_cast<std::size_t>(size) * kPerCall, '\0');
    }
    for (std::size_t i = 0; i < attributes.size(); ++i)
        descriptors.push_back({attributes[i].first, attributes[i].second, buffers[i].data()});
    vimEnumRef position = 0;
    vimBool more = 1;
    // A provider that keeps saying "more" without giving anything would loop forever.
    for (int guard = 0; more && guard < 100000; ++guard) {
        uint16_t count = kPerCall;
        more = 0;
        VIMSTATUS status = call(&position, static_cast<uint16_t>(descriptors.size()),
                                descriptors.data(), &count, &more);
        if (vimFailed(status))
            return status;
        if (count > kPerCall)
            count = kPerCall;
        for (uint16_t e = 0; e < count; ++e) {
            std::vector<std::string> row;
            for (std::size_t a = 0; a < attributes.size(); ++a) {
                const char* value =
                    buffers[a].data() + static_cast<std::size_t>(e) * attributes[a].second;
                row.emplace_back(value, strnlen(value, attributes[a].second));
            }
            rows.push_back(std::move(row));
        }
        if (count == 0)
            break;
    }
    return VIMSTS_SUCCESS;
}

// An open address book, closed again when it goes out of scope.
class OpenBook {
public:
    OpenBook(const std::string& name, VIMSTATUS* status) {
        *status = vim().OpenAddressBook
                      ? vim().OpenAddressBook(vim().session, name.c_str(), &m_book)
                      : VIMSTS_FATAL;
        if (vimFailed(*status))
            m_book = nullptr;
    }
    ~OpenBook() {
        if (m_book && vim().CloseAddressBook)
            vim().CloseAddressBook(m_book);
    }
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;
    vimAddressBook get() const { return m_book; }

private:
    vimAddressBook m_book = nullptr;
};

constexpr const char* kCannotOpen = "Unable to open address book!";
constexpr const char* kCannotEnumerateEntries = "Unable to enumerate address book entries!";
constexpr const char* kCannotRemoveParticipant = "Unable to remove mail list participant!";

using Rows = std::vector<std::vector<std::string>>;
using Attributes = std::vector<std::pair<uint32_t, uint32_t>>;
// Reads rows from an open address book.
using BookReader = std::function<VIMSTATUS(vimAddressBook, Rows&)>;

// The entries of one type (entities or groups) of a book.
BookReader entries(uint16_t type, Attributes attributes) {
    return [type, attributes = std::move(attributes)](vimAddressBook book, Rows& rows) {
        return enumerateAll(
            attributes,
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateAddressBookEntries(book, pos, 1, type, n, a, count, more);
            },
            rows);
    };
}

// The members of mailing list `list` of a book.
BookReader members(std::string list, Attributes attributes) {
    return [list = std::move(list), attributes = std::move(attributes)](vimAddressBook book,
                                                                        Rows& rows) {
        return enumerateAll(
            attributes,
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateGroupMembers(book, pos, list.c_str(), 1, n, a, count, more);
            },
            rows);
    };
}

// Opens book `name` and reads from it. A book that cannot be opened gives no rows; the
// failures (to open, or `readFailure` to read) are added to `errors` when given.
Rows readBook(const std::string& name, const BookReader& read, const char* readFailure,
              VimErrors* errors) {
    VIMSTATUS status = VIMSTS_SUCCESS;
    OpenBook book(name, &status);
    Rows rows;
    if (vimFailed(status)) {
        if (errors)
            errors->push_back(withVimCode(kCannotOpen, status));
        return rows;
    }
    status = read(book.get(), rows);
    if (vimFailed(status) && errors)
        errors->push_back(withVimCode(readFailure, status));
    return rows;
}

} // namespace

bool VimAddressBooks::loaded() const {
    return vim().loaded();
}

bool VimAddressBooks::loggedOn() const {
    return vim().loaded() && vim().session;
}

std::vector<VimBook> VimAddressBooks::books(VimErrors& errors) const {
    Rows names;
    const VIMSTATUS status = enumerateAll(
        {{VIMSEL_NAME, 1024}},
        [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count, vimBool* more) {
            return vim().EnumerateAddressBooks(vim().session, pos, 1, n, a, count, more);
        },
        names);
    if (vimFailed(status))
        errors.push_back(withVimCode("Unable to enumerate address books!", status));
    std::vector<VimBook> result;
    for (const auto& row : names) {
        VimBook& entry = result.emplace_back();
        entry.name = row[0];
        for (const auto& list :
             readBook(entry.name, entries(VIMSEL_GROUP, {{VIMSEL_ENTRY_NAME, 1024}}),
                      kCannotEnumerateEntries, &errors))
            entry.lists.push_back(list[0]);
    }
    return result;
}

std::vector<VimEntry> VimAddressBooks::bookEntries(const std::string& book,
                                                   VimErrors& errors) const {
    std::vector<VimEntry> result;
    for (const auto& row :
         readBook(book, entries(VIMSEL_ENTITY, {{VIMSEL_ENTRY_NAME, 1024}, {VIMSEL_ADDRESS, 1028}}),
                  kCannotEnumerateEntries, &errors))
        result.push_back({row[0], row[1], {}});
    return result;
}

std::vector<VimEntry> VimAddressBooks::listMembers(const std::string& book, const std::string& list,
                                                   VimErrors& errors) const {
    std::vector<VimEntry> result;
    for (const auto& row :
         readBook(book, members(list, {{VIMSEL_NAME, 1284}, {VIMSEL_ADDRESS, 1028}}),
                  "Unable to enumerate group members!", &errors))
        result.push_back({row[0], row[1], {}});
    return result;
}

std::vector<VimEntry> VimAddressBooks::directory(VimErrors& errors) const {
    std::vector<VimEntry> result;
    for (const auto& row :
         readBook("",
                  entries(VIMSEL_ENTITY,
                          {{VIMSEL_NAME, 1024}, {VIMSEL_ADDRESS, 1028}, {VIMSEL_COMMENTS, 256}}),
                  kCannotEnumerateEntries, &errors))
        result.push_back({row[0], row[1], row[2]});
    return result;
}

std::vector<std::string> VimAddressBooks::memberNames(const std::string& book,
                                                      const std::string& list) const {
    std::vector<std::string> result;
    for (const auto& row : readBook(book, members(list, {{VIMSEL_NAME, 1284}}), "", nullptr))
        result.push_back(row[0]);
    return result;
}

std::optional<std::string> VimAddressBooks::addMember(const std::string& bookName,
                                                      const std::string& list,
                                                      const std::string& member) const {
    VIMSTATUS status = VIMSTS_SUCCESS;
    OpenBook book(bookName, &status);
    if (vimFailed(status))
        return withVimCode(kCannotOpen, status);
    vimRef group = 0;
    status = vim().MatchAddressBook(book.get(), VIMSEL_ENTRY_NAME, list.c_str(), VIMSEL_EXACT_MATCH,
                                    &group);
    if (vimFailed(status))
        return "Cannot find name of group in\nthe specified address book!";
    status = vim().AddGroupMember(book.get(), group, member.c_str());
    if (vimFailed(status))
        return "Unable to add member to the specified group!";
    return std::nullopt;
}

std::optional<std::string> VimAddressBooks::removeMember(const std::string& bookName,
                                                         const std::string& list,
                                                         const std::string& member) const {
    VIMSTATUS status = VIMSTS_SUCCESS;
    {
        OpenBook book(bookName, &status);
        if (!vimFailed(status))
            status = vim().RemoveGroupMember(book.get(), list.c_str(), member.c_str());
    }
    if (vimFailed(status))
        return kCannotRemoveParticipant;
    return std::nullopt;
}

std::optional<std::string> VimAddressBooks::createList(const std::string& name) const {
    VIMSTATUS status = VIMSTS_SUCCESS;
    {
        OpenBook book("Private Mailing Lists", &status);
        if (!vimFailed(status)) {
            std::vector<char> buffer(1024, '\0');
            std::strncpy(buffer.data(), name.c_str(), buffer.size() - 1);
            vimAttribDesc attribute{VIMSEL_NAME, 1024, buffer.data()};
            status = vim().CreateAddressBookEntry(book.get(), VIMSEL_GROUP, 1, &attribute);
        }
    }
    if (vimFailed(status))
        return "Unable to create new mailing list!";
    return std::nullopt;
}

std::optional<std::string> VimAddressBooks::removeList(const std::string& bookName,
                                                       const std::string& list) const {
    VIMSTATUS status = VIMSTS_SUCCESS;
    {
        OpenBook book(bookName, &status);
        if (!vimFailed(status))
            status = vim().RemoveAddressBookEntry(book.get(), list.c_str());
    }
    if (vimFailed(status))
        return "Unable to remove mail list!";
    return std::nullopt;
}

} // namespace mail
