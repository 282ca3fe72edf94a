#include "vim_backend.h"

#include "vim_address_book_dialog.h"
#include "vim_dialog_support.h"
#include "vim_library.h"
#include "vim_login_dialog.h"

#include <platform/registry.h>

#include <QApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mail {

namespace {

std::unique_ptr<TMailLoginDlg>& loginDialog() {
    static std::unique_ptr<TMailLoginDlg> dialog;
    return dialog;
}

} // namespace

// ---------------------------------------------------------------------------
// TVIMMail.

namespace {
const BackendRegistration registration(BackendKind::Vim,
                                       [] { return std::unique_ptr<TMail>(new TVIMMail); });

bool haveApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Undoes a half-done logon so that the next one starts afresh.
void abandonLogon() {
    VimApi& api = vim();
    if (api.session && api.CloseSession)
        api.CloseSession(api.session);
    api.session = nullptr;
    if (api.Terminate)
        api.Terminate();
    loginDialog().reset();
    api.unload();
}
} // namespace

TVIMMail::TVIMMail() {
    if (haveApplication())
        m_addrBook = std::make_unique<TVIMAddrBook>(m_addressBooks);
}

TVIMMail::~TVIMMail() = default;

TVIMAddrBook& TVIMMail::addressBookDialog() {
    if (!m_addrBook)
        m_addrBook = std::make_unique<TVIMAddrBook>(m_addressBooks);
    return *m_addrBook;
}

int TVIMMail::Logon(UiParam uiParam) {
    QWidget* parent = parentWidget(uiParam);
    VimApi& api = vim();
    api.session = nullptr;

    // 1. The cc:Mail folder from the profile.
    platform::Registry registry;
    std::string folder =
        registry.readString(kCcMailProfileKey, "ProgramPath").value_or("No cc:Mail directory");
    // Only a missing value gives the default back; an empty one names no folder and
    // is left to fail at loading the library.
    if (folder == "No cc:Mail directory") {
        report("Unable to locate cc:Mail directory!", parent);
        return code::kLogonFailure;
    }

    // 2. The provider library from that folder (its own companions are found
    // through its run path).
    if (api.loaded())
        abandonLogon(); // a library left from an earlier logon
    std::string libraryPath = folder;
    if (libraryPath.empty() || libraryPath.back() != '/')
        libraryPath += '/';
    libraryPath += kVimLibraryName;
    if (int error = 0; !api.open(libraryPath, error)) {
        report("Unable to load VIM32.DLL\nError code = " + std::to_string(error), parent);
        return code::kVimLibraryMissing;
    }
    // 3. The 21 entry points; a library without them is not one we can use.
    if (!api.resolve()) {
        api.unload();
        report("Unable to load VIM32.DLL\nError code = 127", parent);
        return code::kVimLibraryMissing;
    }

    // 4. to 6.
    VIMSTATUS status = api.Initialize();
    if (vimFailed(status)) {
        report("Unable to initialize VIM!", parent);
        api.unload();
        return code::kLogonFailure;
    }
    // Wider than the 128 characters of old: folders here are often deeper.
    std::vector<char> pathBuffer(4096, '\0'), nameBuffer(1024, '\0');
    status = api.GetDefaultSessionInfo(static_cast<uint16_t>(pathBuffer.size()), pathBuffer.data(),
                                       static_cast<uint16_t>(nameBuffer.size()), nameBuffer.data());
    if (vimFailed(status)) {
        report("Unable to get default settings for VIM session!", parent);
        abandonLogon();
        return code::kLogonFailure;
    }
    std::string path(pathBuffer.data()), name(nameBuffer.data()), password;
    uint16_t needPath = 0, needName = 0, needPassword = 0;
    const std::pair<uint16_t*, std::pair<uint16_t, const char*>> queries[] = {
        {&needPath, {VIMSEL_PATH_REQUIRED, "Unable to determine mail path requirement!"}},
        {&needName, {VIMSEL_NAME_REQUIRED, "Unable to determine mail username requirement!"}},
        {&needPassword,
         {VIMSEL_PASSWORD_REQUIRED, "Unable to determine mail password requirement!"}},
    };
    for (const auto& [flag, query] : queries) {
        if (vimFailed(api.QueryCapability(query.first, 2, flag))) {
            report(query.second, parent);
            abandonLogon();
            return code::kLogonFailure;
        }
    }

    // 7. The login dialog when anything is needed.
    if (needPath || needName || needPassword) {
        if (!haveApplication()) {
            abandonLogon();
            return code::kCancelled;
        }
        if (!loginDialog())
            loginDialog() = std::make_unique<TMailLoginDlg>();
        if (!loginDialog()->ask(needPath, needName, needPassword, path, name, password)) {
            abandonLogon();
            return code::kCancelled;
        }
    }

    // 8.
    vimSession session = nullptr;
    status = api.OpenSession(path.c_str(), name.c_str(), password.c_str(), VIM_VERSION,
                             VIMSEL_CHARSET_IBMPC, &session);
    std::fill(password.begin(), password.end(), '\0');
    if (vimFailed(status)) {
        report(withVimCode("Unable to Open mail session!", status), parent);
        abandonLogon();
        return code::kLogonFailure;
    }
    api.session = session;
    return code::kSuccess;
}

int TVIMMail::Logoff(UiParam) {
    VimApi& api = vim();
    if (api.session && api.CloseSession)
        api.CloseSession(api.session);
    api.session = nullptr;
    if (api.Terminate)
        api.Terminate();
    loginDialog().reset();
    api.unload();
    return code::kSuccess;
}

int TVIMMail::AddressBook(UiParam uiParam) {
    if (!haveApplication())
        return code::kUserAbort;
    return addressBookDialog().execute(parentWidget(uiParam)) ? code::kSuccess : code::kUserAbort;
}

std::string TVIMMail::recipientAddress() const {
    return m_addrBook ? m_addrBook->selectedAddress() : std::string();
}

std::string TVIMMail::recipientName() const {
    return m_addrBook ? m_addrBook->selectedName() : std::string();
}

void TVIMMail::setRecipient(const std::string& address, const std::string& name) {
    m_address = address;
    m_name = name;
}

// A failure is shown at once and also returned as 3 (the cc:Mail failure code), so
// that the host does not record an unsent animation as sent.
int TVIMMail::Send(const std::string&, const std::string& path, const std::string& name) {
    VimApi& api = vim();
    if (!api.loaded() || !api.session) {
        // Nothing to send through: report it as the first step's failure.
        report(withVimCode("Unable to create message!", VIMSTS_INVALID_OBJECT));
        return code::kLogonFailure;
    }
    vimMessage message = nullptr;
    VIMSTATUS status = api.CreateMessage(api.session, "VIM_MAIL", &message);
    if (vimFailed(status)) {
        report(withVimCode("Unable to create message!", status));
        return code::kLogonFailure;
    }

    vimRecipient recipient{};
    recipient.type = VIMSEL_TYPE_ENTITY;
    std::string book = m_addrBook ? m_addrBook->selectedBook() : std::string();
    std::strncpy(recipient.addressBook, book.c_str(), VIM_MAX_BOOK_NAME);
    std::strncpy(recipient.name, m_name.c_str(), VIM_MAX_ENTRY_NAME);
    recipient.address[0] = '\0';
    status = api.SetMessageRecipient(message, VIMSEL_TO, &recipient);
    if (vimFailed(status)) {
        report(withVimCode("Unable to set recipient information!", status));
        return code::kLogonFailure;
    }

    std::string itemName = name.substr(0, 256);
    std::string itemPath = path.substr(0, 4096);
    status = api.SetMessageItem(message, VIMSEL_ATTACH, nullptr, VIMSEL_NATIVE_FILE,
                                itemName.c_str(), itemPath.c_str());
    if (vimFailed(status)) {
        report(withVimCode("Unable to attach animation!", status));
        return code::kLogonFailure;
    }

    status = api.SendMessage(message, nullptr, 0);
    if (vimFailed(status)) {
        report(withVimCode("Unable to send mail message!", status));
        return code::kLogonFailure;
    }
    report("Your animation has been sent!");
    return code::kSuccess;
}

} // namespace mail
