#pragma once

// TSMail: the back-end for mail system types 2 and 3. It drives a Simple MAPI
// provider library: the provider's logon, its address book (exactly one recipient
// is kept) and its compose window, in which the user sends the message with the
// animation attached.
//
// The provider is loaded on first use from the path in the registry value
// "MapiLibrary" under EmailSystem when it is set; otherwise from libzmapi.so beside
// the program, then through the normal library search. Each entry point is looked up on
// its first use and kept; the library stays loaded until the mail library is
// unloaded. Without it every call returns 1 (a user abort, which the editor treats
// as a quiet cancel).

#include "mail_backend.h"

#include <mail/providers/mapi/simple_mapi.h>

#include <string>

namespace mail {

// The file name of our provider library.
inline constexpr const char* kMapiLibraryName = "libzmapi.so";

class TSMail final : public TMail {
public:
    TSMail() = default;
    ~TSMail() override;

    int Logon(UiParam uiParam) override;
    int Logoff(UiParam uiParam) override;
    int Send(const std::string& note, const std::string& path, const std::string& name) override;
    int AddressBook(UiParam uiParam) override;

    std::string recipientAddress() const override { return m_address; }
    std::string recipientName() const override { return m_name; }

    LHANDLE session() const { return m_session; }

private:
    void releaseRecipients();

    LHANDLE m_session = 0;
    MapiRecipDesc* m_recipients = nullptr; // from MAPIAddress; kept for the next Send
    ULONG m_count = 0;
    std::string m_address;
    std::string m_name;
};

// For tests: forgets the loaded provider (closing it) so that the next call loads
// it again from the current configuration.
void resetMapiLibrary();

} // namespace mail
