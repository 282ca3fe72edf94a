#pragma once

// The mail back-end interface: what the dispatcher (TAllMail) calls for each mail
// system. One back-end object exists per mail instance for the types that need one
// (Simple MAPI for types 2 and 3, VIM for type 4); Eudora, Netscape and the manual
// save are built into the dispatcher and the nickname address book.
//
// Threading: every call comes from the host's user-interface thread.
// uiParam: the caller's main window, a QWidget* cast to an integer (0 for none).
//          It is passed on as the parent of the mail system's own dialogs; use
//          mail::parentWidget(uiParam) to turn it back.

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace mail {

using UiParam = std::uintptr_t;

// The mail system types (low byte of the EmailType registry value).
enum class MailType : std::uint8_t {
    Manual = 0,
    Eudora = 1,
    Mapi = 2,
    Mapi2 = 3,
    Vim = 4,
    Netscape = 5,
    // 6 to 255: no mail system, sends as Manual
};

// Codes shared by every back-end (see Mail_ErrorMsg for the texts). Codes 0 to 26
// are the Simple MAPI result codes and are passed through unchanged.
namespace code {
constexpr int kSuccess = 0;
constexpr int kUserAbort = 1;    // a dialog was cancelled; MAPI library missing
constexpr int kFailure = 2;      // general failure (Eudora could not be run)
constexpr int kLogonFailure = 3; // logon failed (also every cc:Mail failure)
constexpr int kAttachmentNotFound = 11;
constexpr int kNetworkFailure = 23;
constexpr int kDatabaseError = 198;
constexpr int kNoInstance = 199;
constexpr int kSendPlayer = -1;
constexpr int kSendNoPlayer = -2;
constexpr int kCancelled = -3; // cc:Mail login cancelled, recommendation cancelled
constexpr int kVimLibraryMissing = -10;
} // namespace code

// The abstract back-end. The base class does nothing in any slot and returns 0.
class TMail {
public:
    TMail() = default;
    TMail(const TMail&) = delete;
    TMail& operator=(const TMail&) = delete;
    virtual ~TMail() = default;

    // The four operations, in slot order.
    virtual int Logon(UiParam uiParam);
    virtual int Logoff(UiParam uiParam);
    // note: message body (only MAPI uses it); path: full path of the file to send;
    // name: the file name the recipient sees.
    virtual int Send(const std::string& note, const std::string& path, const std::string& name);
    // Lets the user choose the recipient. MAPI: MAPIAddress, returns its code.
    // VIM: shows TVIMAddrBook modally; returns 0 when it closed through its send
    // button with a recipient chosen, otherwise 1.
    virtual int AddressBook(UiParam uiParam);

    // The current recipient texts after AddressBook (address, display name); empty
    // while none has been chosen.
    virtual std::string recipientAddress() const;
    virtual std::string recipientName() const;

    // VIM only: the dispatcher copies the current recipient texts in before Send.
    virtual void setRecipient(const std::string& address, const std::string& name);
};

// Which back-end a factory builds.
enum class BackendKind { Mapi, Vim };

using BackendFactory = std::unique_ptr<TMail> (*)();

// Installs the factory for a kind and returns the one it replaces (null if none).
// The MAPI and VIM back-end sources register themselves with a static
// BackendRegistration; tests install fakes with setBackendFactory. Without a
// factory, the dispatcher uses a plain TMail (every call returns 0).
BackendFactory setBackendFactory(BackendKind kind, BackendFactory factory);
BackendFactory backendFactory(BackendKind kind);

struct BackendRegistration {
    BackendRegistration(BackendKind kind, BackendFactory factory) {
        setBackendFactory(kind, factory);
    }
};

// The widget behind a uiParam (null for 0).
QWidget* parentWidget(UiParam uiParam);

} // namespace mail
