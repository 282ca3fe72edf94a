#pragma once

// TVIMMail: the back-end for mail system type 4. It sends through a VIM provider
// library (our libzvim.so over a shared post-office folder) found in the cc:Mail
// folder, the value "ProgramPath" of the profile section "cc:Mail" (kept in the
// registry file under kCcMailProfileKey). It brings the address-book dialog
// TVIMAddrBook, in which the user picks the recipient and keeps private mailing
// lists, with its companions TIDD_VIMAddEntry, TIDD_VIMDeleteEntry and
// TIDD_VIMAddNewUser, and the login dialog TMailLoginDlg.
//
// Dialog components carry the names of the original forms as objectName
// (IDC_AddrBooks, IDC_AddrBookEntities, OKButton, ...), so tests and scripts can
// drive them.

#include "mail_backend.h"
#include "vim_address_books.h"

#include <mail/providers/vim/vim_api.h>

#include <memory>
#include <string>

class QDialog;

namespace mail {

// The profile section that names the cc:Mail folder.
inline constexpr const char* kCcMailProfileKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\Profile\\cc:Mail";
// The file name of our VIM provider library inside that folder.
inline constexpr const char* kVimLibraryName = "libzvim.so";

class TVIMAddrBook;

class TVIMMail final : public TMail {
public:
    TVIMMail();
    ~TVIMMail() override;

    int Logon(UiParam uiParam) override;
    int Logoff(UiParam uiParam) override;
    // 0 when sent ("Your animation has been sent!" is shown); every failure is shown
    // with its VIM status and gives 3.
    int Send(const std::string& note, const std::string& path, const std::string& name) override;
    // Shows TVIMAddrBook: 0 when it closed through "&Send" with a row chosen, else 1.
    int AddressBook(UiParam uiParam) override;

    // The selected row of the address-book dialog: its Address column and caption.
    std::string recipientAddress() const override;
    std::string recipientName() const override;
    void setRecipient(const std::string& address, const std::string& name) override;

    TVIMAddrBook& addressBookDialog();

private:
    VimAddressBooks m_addressBooks; // the provider calls of the dialog below
    std::unique_ptr<TVIMAddrBook> m_addrBook;
    std::string m_address;
    std::string m_name;
};

} // namespace mail
