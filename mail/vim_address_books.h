#pragma once

// The address-book calls of the VIM back-end, made through the loaded provider and
// the open session (vim_library.h). The address-book dialogs ask these for what to
// show and for each change the user makes; they make no provider call themselves. A
// failure comes back as the text the user is shown, with the provider's status where
// the user is told it.

#include <optional>
#include <string>
#include <vector>

namespace mail {

// An address book and the names of its mailing lists.
struct VimBook {
    std::string name;
    std::vector<std::string> lists;
};

// A row of an address book or a mailing list.
struct VimEntry {
    std::string name;
    std::string address;
    std::string comment;
};

// The texts of the failures met on the way, in the order they happened.
using VimErrors = std::vector<std::string>;

class VimAddressBooks {
public:
    // The provider library is loaded; and a session is open as well.
    bool loaded() const;
    bool loggedOn() const;

    // Every address book of the session with its mailing lists. A book that cannot be
    // opened is listed without lists.
    std::vector<VimBook> books(VimErrors& errors) const;
    // The people of address book `book` (entry name and address).
    std::vector<VimEntry> bookEntries(const std::string& book, VimErrors& errors) const;
    // The members of mailing list `list` of `book` (name and address).
    std::vector<VimEntry> listMembers(const std::string& book, const std::string& list,
                                      VimErrors& errors) const;
    // The people of the session's directory (the default book): name, address, comment.
    std::vector<VimEntry> directory(VimErrors& errors) const;
    // The member names of mailing list `list` of `book`; none when that cannot be read.
    std::vector<std::string> memberNames(const std::string& book, const std::string& list) const;

    // Changes: nothing, or the text of the failure.
    std::optional<std::string> addMember(const std::string& book, const std::string& list,
                                         const std::string& member) const;
    std::optional<std::string> removeMember(const std::string& book, const std::string& list,
                                            const std::string& member) const;
    // A new mailing list in the book "Private Mailing Lists".
    std::optional<std::string> createList(const std::string& name) const;
    std::optional<std::string> removeList(const std::string& book, const std::string& list) const;
};

} // namespace mail
