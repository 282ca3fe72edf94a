// zvim-admin: sets up a post office for our VIM provider and manages its users.
//
//   zvim-admin create FOLDER NAME            make a post office (kept when it exists)
//   zvim-admin add-user FOLDER USER [COMMENT]
//   zvim-admin set-password FOLDER USER
//   zvim-admin remove-user FOLDER USER
//   zvim-admin add-book FOLDER BOOK          a shared address book
//   zvim-admin users FOLDER                  list the users
//
// add-user and set-password read the password from the first line of standard
// input (an empty line: no password), so that it never shows in a process list.
// Exit status 0 on success, 1 on a failure (explained on standard error), 2 on a
// wrong command line.

#include "post_office.h"
#include "vim_api.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* statusText(zvim::Status status) {
    switch (status) {
    case VIMSTS_SUCCESS: return "done";
    case VIMSTS_BAD_PARAM:
        return "a name or comment that is empty, too long or holds a control character";
    case VIMSTS_NAME_EXISTS: return "the name exists already";
    case VIMSTS_NAME_NOT_FOUND: return "no such user";
    case VIMSTS_OPEN_FAILURE: return "not a post office (create it first)";
    case VIMSTS_READ_FAILURE: return "a file of the post office cannot be read or is damaged";
    case VIMSTS_WRITE_FAILURE: return "a file of the post office cannot be written";
    default: return "failed";
    }
}

int usage() {
    std::fputs("usage: zvim-admin create FOLDER NAME\n"
               "       zvim-admin add-user FOLDER USER [COMMENT]   (password on standard input)\n"
               "       zvim-admin set-password FOLDER USER          (password on standard input)\n"
               "       zvim-admin remove-user FOLDER USER\n"
               "       zvim-admin add-book FOLDER BOOK\n"
               "       zvim-admin users FOLDER\n",
               stderr);
    return 2;
}

std::string readPassword() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int finish(zvim::Status status, const std::string& what) {
    if (status == VIMSTS_SUCCESS)
        return 0;
    std::fprintf(stderr, "zvim-admin: %s: %s (status %u)\n", what.c_str(), statusText(status),
                 static_cast<unsigned>(status));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return usage();
    const std::string& command = args[0];
    const std::string& folder = args[1];
    if (command == "create" && args.size() == 3)
        return finish(zvim::PostOffice::create(folder, args[2]), folder);

    zvim::PostOffice office(folder);
    if (!office.exists())
        return finish(VIMSTS_OPEN_FAILURE, folder);
    if (command == "add-user" && (args.size() == 3 || args.size() == 4))
        return finish(office.addUser(args[2], readPassword(), args.size() == 4 ? args[3] : ""),
                      args[2]);
    if (command == "set-password" && args.size() == 3)
        return finish(office.setPassword(args[2], readPassword()), args[2]);
    if (command == "remove-user" && args.size() == 3)
        return finish(office.removeUser(args[2]), args[2]);
    if (command == "add-book" && args.size() == 3)
        return finish(office.addSharedBook(args[2]), args[2]);
    if (command == "users" && args.size() == 2) {
        std::vector<zvim::PoUser> users;
        if (zvim::Status s = office.users(users))
            return finish(s, folder);
        for (const zvim::PoUser& u : users)
            std::printf("%s\t%s\t%s\n", u.name.c_str(),
                        u.password.empty() ? "no password" : "password", u.comment.c_str());
        return 0;
    }
    return usage();
}
