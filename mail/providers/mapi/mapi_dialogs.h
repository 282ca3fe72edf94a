#pragma once

// The provider's own windows. Each is modal and named (objectName) so that scripts
// and tests can drive it:
//   logon:    "zmapiLogonDialog"  smtpUrlEdit userEdit fromEdit passwordEdit okButton cancelButton
//   address:  "zmapiAddressDialog" contactList nameEdit addressEdit addContactButton
//             okButton cancelButton
//   compose:  "zmapiComposeWindow" toEdit subjectEdit bodyEdit attachmentList statusLabel
//             sendButton cancelButton

#include "mapi_profile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zmapi {

// True when a QApplication exists, so windows can be shown.
bool canShowWindows();

// Asks for the account and the password. nullopt: cancelled. The password is
// returned, never stored.
struct LogonAnswer {
    Account account;
    std::string password;
};
std::optional<LogonAnswer> runLogonDialog(QWidget* parent, const Account& current,
                                          const std::string& password);

// Lets the user pick contacts (and add new ones, which are saved). `preset` are
// selected at the start. nullopt: cancelled. With allowPick false the book is only
// browsed and no one is returned.
std::optional<std::vector<Contact>> runAddressDialog(QWidget* parent, const std::string& caption,
                                                     const std::vector<Contact>& preset,
                                                     bool allowPick);

struct ComposeFields {
    std::string to; // "Name <address>, ..."
    std::string cc;
    std::string subject;
    std::string body;
    std::vector<std::string> attachmentNames;
};
// send: called with the edited fields when the user presses Send; returns "" when the
// fields are acceptable and the message went out (or failed for good, see
// `finished`), or a text to show while the window stays open. The result: true when
// the window closed after a send, false when cancelled.
bool runComposeWindow(QWidget* parent, const ComposeFields& fields,
                      const std::function<std::string(const ComposeFields&)>& send);

} // namespace zmapi
