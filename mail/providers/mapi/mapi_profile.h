#pragma once

// Where the Simple MAPI provider keeps its profile and how it reads and writes it.
//
// Folder: $ZMAPI_HOME when set, else $XDG_CONFIG_HOME/zinga/mapi, else
// ~/.config/zinga/mapi. It holds account.conf and contacts.txt (see
// mapi_profile_format.h). Writes go to a temporary file in the folder that is
// renamed into place.

#include "mapi_profile_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zmapi {

std::filesystem::path profileFolder();

enum class ProfileStatus { Ok, Missing, Damaged, IoError };

// A missing file gives an empty account (status Missing); a damaged one is left on
// disk untouched and reported.
Account loadAccount(ProfileStatus* status = nullptr);
ProfileStatus saveAccount(const Account& account);

std::vector<Contact> loadContacts(ProfileStatus* status = nullptr);
ProfileStatus saveContacts(const std::vector<Contact>& contacts);

// "Jane Doe <jane@example.com>" -> "jane@example.com"; "SMTP:jane@example.com" ->
// "jane@example.com"; a bare address is returned trimmed.
std::string bareAddress(const std::string& text);

} // namespace zmapi

namespace zmapi {

struct ListedAddress {
    std::string name;    // display name ("" when only an address was written)
    std::string address; // bare address; empty when the entry is only a name
};

// Splits "Jane <jane@example.com>, bob@example.com, Carol" at the commas that are not
// inside quotes or angle brackets.
std::vector<ListedAddress> splitAddressList(const std::string& text);

// Finds a contact by display name or address, ignoring ASCII case. Sets *ambiguous
// when more than one contact has that display name.
const Contact* findContact(const std::vector<Contact>& contacts, const std::string& nameOrAddress,
                           bool* ambiguous = nullptr);

} // namespace zmapi
