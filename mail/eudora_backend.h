#pragma once

// TELMail: the Eudora back-end (type 1). It also carries the nickname list that
// the nickname address book shows for types 0, 1 and 5, and the four registry
// texts (Eudora folder, executable name, nickname file name and folder).

#include "mail_backend.h"
#include "nickname_book.h"

#include <optional>
#include <string>

namespace mail {

class TELMail final : public TMail {
public:
    // Reads Path, NNDBName, NNDBPath and ExeName. 0; 2 when the key or any of the
    // values cannot be read (the others are still read).
    int Logon(UiParam uiParam) override;
    int Logoff(UiParam uiParam) override;
    // Starts Eudora with the attachment; 0, or 2 when it cannot be found or started.
    int Send(const std::string& note, const std::string& path, const std::string& name) override;
    // Reads the nickname file into the list; 0, or 2 when the file is missing.
    int AddressBook(UiParam uiParam) override;

    std::string recipientAddress() const override { return list.acceptedAddresses; }
    std::string recipientName() const override { return list.acceptedNicknames; }

    // Nickname folder + "/" + nickname file name, doubled separators removed.
    std::string nicknameFilePath() const;
    // Eudora folder + "/" + executable name, doubled separators removed.
    std::string executablePath() const;

    NicknameList list;
    std::string eudoraFolder;   // ends with exactly one "/"
    std::string executableName; // file-name part of ExeName
    std::string nicknameName;
    std::string nicknameFolder; // ends with exactly one "/"

private:
    // Asks the user for the Eudora program and stores its place; false on cancel.
    bool locateEudora(QWidget* parent);
};

// Appends "/" and removes doubled separators, so a folder ends in exactly one "/".
std::string normaliseFolder(const std::string& folder);

} // namespace mail
