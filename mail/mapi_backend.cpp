#include "mapi_backend.h"

#include "dialog_support.h"

#include <platform/paths.h>
#include <platform/registry.h>

#include <dlfcn.h>

#include <cstdio>

namespace mail {

namespace {

// The provider library and its entry points, loaded on first use.
class MapiLibrary {
public:
    ~MapiLibrary() { unload(); }

    // The entry point `name`, loading the library first when needed; null when
    // either is missing.
    void* entry(const char* name) {
        if (!m_handle && !load())
            return nullptr;
        for (auto& slot : m_entries)
            if (slot.name == name)
                return slot.address;
        void* address = ::dlsym(m_handle, name);
        if (address)
            m_entries.push_back({name, address});
        return address;
    }

    void unload() {
        m_entries.clear();
        if (m_handle)
            ::dlclose(m_handle);
        m_handle = nullptr;
    }

private:
    struct Slot {
        std::string name;
        void* address;
    };

    bool load() {
        std::vector<std::string> candidates;
        platform::Registry registry;
        // A configured library is the only one tried: another one found elsewhere
        // would send through a provider the user did not choose.
        if (auto configured = registry.readString(platform::kEmailSystemKey, "MapiLibrary");
            configured && !configured->empty()) {
            candidates.push_back(*configured);
        } else {
            candidates.push_back((platform::programDir() / kMapiLibraryName).string());
            candidates.push_back(kMapiLibraryName);
        }
        for (const std::string& candidate : candidates) {
            m_handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (m_handle)
                return true;
        }
        if (const char* error = ::dlerror())
            std::fprintf(stderr, "mail: Simple MAPI library not loaded: %s\n", error);
        return false;
    }

    void* m_handle = nullptr;
    std::vector<Slot> m_entries;
};

MapiLibrary& library() {
    static MapiLibrary lib;
    return lib;
}

template <typename Function> Function entry(const char* name) {
    return reinterpret_cast<Function>(library().entry(name));
}

std::string text(const char* s) {
    return s ? s : "";
}

const BackendRegistration registration(BackendKind::Mapi,
                                       [] { return std::unique_ptr<TMail>(new TSMail); });

} // namespace

void resetMapiLibrary() {
    library().unload();
}

TSMail::~TSMail() {
    releaseRecipients();
}

void TSMail::releaseRecipients() {
    if (m_recipients) {
        if (auto freeBuffer = entry<LPMAPIFREEBUFFER>("MAPIFreeBuffer"))
            freeBuffer(m_recipients);
    }
    m_recipients = nullptr;
    m_count = 0;
}

int TSMail::Logon(UiParam uiParam) {
    auto logon = entry<LPMAPILOGON>("MAPILogon");
    if (!logon)
        return code::kUserAbort;
    LHANDLE session = 0;
    ULONG result = logon(uiParam, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
    m_session = session;
    return static_cast<int>(result);
}

int TSMail::Logoff(UiParam uiParam) {
    auto logoff = entry<LPMAPILOGOFF>("MAPILogoff");
    if (!logoff)
        return code::kUserAbort;
    ULONG result = logoff(m_session, uiParam, 0, 0);
    m_session = 0;
    return static_cast<int>(result);
}

int TSMail::AddressBook(UiParam uiParam) {
    auto address = entry<LPMAPIADDRESS>("MAPIAddress");
    if (!address)
        return code::kUserAbort;
    for (;;) {
        ULONG count = 0;
        MapiRecipDesc* recipients = nullptr;
        ULONG result = address(m_session, uiParam, nullptr, 1, nullptr, 0, nullptr, MAPI_LOGON_UI,
                               0, &count, &recipients);
        if (result != SUCCESS_SUCCESS)
            return static_cast<int>(result);
        if (count == 0 || !recipients) {
            if (recipients) {
                if (auto freeBuffer = entry<LPMAPIFREEBUFFER>("MAPIFreeBuffer"))
                    freeBuffer(recipients);
            }
            showMessage(platform::MessageType::Warning, "Please Select ONE recipient!",
                        platform::buttons::kOK, parentWidget(uiParam));
            continue;
        }
        // The new choice replaces the one the last Send used.
        releaseRecipients();
        m_recipients = recipients;
        m_count = count;
        if (m_count >= 2) {
            showMessage(platform::MessageType::Warning, "Zinga only supports one recipient!",
                        platform::buttons::kOK, parentWidget(uiParam));
            m_count = 1;
        }
        m_address = text(m_recipients[0].lpszAddress);
        m_name = text(m_recipients[0].lpszName);
        return code::kSuccess;
    }
}

int TSMail::Send(const std::string& note, const std::string& path, const std::string& name) {
    auto sendMail = entry<LPMAPISENDMAIL>("MAPISendMail");
    if (!sendMail)
        return code::kUserAbort;
    std::string noteText = note, pathText = path, nameText = name;
    MapiFileDesc file{};
    file.ulReserved = 0;
    file.flFlags = 0;
    file.nPosition = MAPI_NO_POSITION;
    file.lpszPathName = pathText.data();
    file.lpszFileName = nameText.data();
    file.lpFileType = nullptr;

    MapiMessage message{};
    message.lpszSubject = nullptr;
    message.lpszNoteText = noteText.data();
    message.flFlags = 0;
    message.lpOriginator = nullptr;
    // Without an address-book choice the compose window opens with no recipient,
    // for the user to fill in, rather than with a record that does not exist.
    message.nRecipCount = m_recipients ? 1 : 0;
    message.lpRecips = m_recipients;
    message.nFileCount = 1;
    message.lpFiles = &file;
    return static_cast<int>(sendMail(0, 0, &message, MAPI_DIALOG, 0));
}

} // namespace mail
