#pragma once

// A post office: a folder shared by its users, which holds
//   postoffice.txt      the marker ("ZVIM-POSTOFFICE 1") and the post office's name
//   users.txt           the user list with hashed passwords (postoffice_format.h)
//   addressbooks.txt    the shared address books
//   mail/<user>/Maildir            each user's incoming mail (tmp, new, cur)
//   mail/<user>/private-lists.txt  the user's own book "Private Mailing Lists"
//   .lock               taken (flock) around every change
// <user> is the user name in lower case with every byte outside [a-z0-9-] written
// as %XX, so that names differing only in case share one folder.
//
// Every user sees the books "Directory" (the post office's users; read-only),
// the shared books in file order, then "Private Mailing Lists". A user's address is
// the user's name. Results are VIMSTS_ codes (vim_api.h).

#include "postoffice_format.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zvim {

inline constexpr const char* kDirectoryBook = "Directory";
inline constexpr const char* kPrivateBook = "Private Mailing Lists";

using Status = std::uint16_t;

// "pbkdf2-sha256$ROUNDS$SALT$HASH" for a password; "" for an empty one.
std::string hashPassword(const std::string& password);
bool passwordMatches(const std::string& stored, const std::string& password);

// Lower case, %XX for anything outside [a-z0-9-].
std::string folderNameForUser(const std::string& user);

class PostOffice {
public:
    explicit PostOffice(std::filesystem::path root);

    // Creates the folder and its files; an existing post office is left as it is.
    static Status create(const std::filesystem::path& root, const std::string& name);

    const std::filesystem::path& root() const { return m_root; }
    bool exists() const;

    Status users(std::vector<PoUser>& out) const;
    Status addUser(const std::string& name, const std::string& password,
                   const std::string& comment);
    Status removeUser(const std::string& name);
    Status setPassword(const std::string& name, const std::string& password);
    // VIMSTS_NAME_NOT_FOUND for an unknown user, VIMSTS_INVALID_PASSWORD for a wrong
    // password. *canonical receives the name as the user list spells it.
    Status checkLogin(const std::string& name, const std::string& password,
                      std::string* canonical) const;

    // The books `user` sees, in order (see above).
    Status books(const std::string& user, std::vector<PoBook>& out) const;
    // Changes one book under the lock and writes it back when `change` returns
    // success. The directory cannot be changed this way (VIMSTS_NOT_SUPPORTED).
    Status modifyBook(const std::string& user, const std::string& bookName,
                      const std::function<Status(PoBook&)>& change);
    // Adds a shared book (no effect when it exists).
    Status addSharedBook(const std::string& bookName);

    // The users a recipient stands for: an address, or a name looked up in `bookName`
    // (then in the directory); mailing lists are expanded.
    Status resolve(const std::string& user, const std::string& bookName, const std::string& name,
                   const std::string& address, std::vector<std::string>& recipients) const;

    // Puts a message into the user's Maildir (tmp, then new).
    Status deliver(const std::string& user, const std::string& message) const;
    std::filesystem::path maildir(const std::string& user) const;

private:
    std::filesystem::path m_root;
};

} // namespace zvim
