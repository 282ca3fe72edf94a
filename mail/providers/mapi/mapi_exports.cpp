// The Simple MAPI entry points of libzmapi.so over the provider's profile, its
// windows and the SMTP sender.

#include "mapi_dialogs.h"
#include "mapi_profile.h"
#include "mime_message.h"
#include "simple_mapi.h"
#include "smtp_sender.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "base/file_io.h"

#define ZMAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace zmapi {
namespace {

// Largest attachment we read into memory to send.
constexpr std::size_t kMaxAttachmentSize = 256u << 20;
constexpr std::size_t kMaxSessions = 64;

struct Session {
    Account account;
    std::string password; // kept in memory only, for the life of the session
};

std::map<LHANDLE, Session>& sessions() {
    static std::map<LHANDLE, Session> table;
    return table;
}
LHANDLE g_nextHandle = 1;
LHANDLE g_sharedSession = 0; // the first session a logon opened without MAPI_NEW_SESSION
std::set<void*>& buffers() {
    static std::set<void*> set;
    return set;
}

QWidget* parentOf(ULONG_PTR uiParam) {
    return reinterpret_cast<QWidget*>(uiParam);
}

// Opens a session from the stored account, asking for what is missing when allowed.
ULONG openSession(ULONG_PTR uiParam, const char* password, bool allowUi, LHANDLE* handle) {
    if (sessions().size() >= kMaxSessions)
        return MAPI_E_TOO_MANY_SESSIONS;
    Session session;
    session.account = loadAccount();
    if (password)
        session.password = password;
    bool needPassword = !session.account.user.empty() && session.password.empty();
    if (!session.account.complete() || needPassword) {
        if (!allowUi || !canShowWindows())
            return MAPI_E_LOGIN_FAILURE;
        auto answer = runLogonDialog(parentOf(uiParam), session.account, session.password);
        if (!answer)
            return MAPI_USER_ABORT;
        session.account = answer->account;
        session.password = answer->password;
        // The account without its password is remembered for the next logon.
        saveAccount(session.account);
    }
    LHANDLE h = g_nextHandle++;
    sessions()[h] = std::move(session);
    *handle = h;
    return SUCCESS_SUCCESS;
}

// A recipient of the message, resolved to an address.
struct Resolved {
    ULONG recipClass = MAPI_TO;
    MailAddress address;
};

// Resolves a recipient record through its address, or its name in the contacts.
ULONG resolveRecipient(const MapiRecipDesc& r, const std::vector<Contact>& contacts,
                       Resolved* out) {
    if (r.ulRecipClass > MAPI_BCC)
        return MAPI_E_BAD_RECIPTYPE;
    out->recipClass = r.ulRecipClass;
    std::string name = r.lpszName ? r.lpszName : "";
    std::string address = r.lpszAddress ? bareAddress(r.lpszAddress) : "";
    if (address.empty()) {
        if (name.empty())
            return MAPI_E_UNKNOWN_RECIPIENT;
        bool ambiguous = false;
        const Contact* c = findContact(contacts, name, &ambiguous);
        if (ambiguous)
            return MAPI_E_AMBIGUOUS_RECIPIENT;
        if (!c) {
            if (name.find('@') == std::string::npos)
                return MAPI_E_UNKNOWN_RECIPIENT;
            address = bareAddress(name);
        } else {
            address = c->address;
        }
    }
    out->address = {name, address};
    return SUCCESS_SUCCESS;
}

// Turns a typed recipient line into addresses; a text for the user when it cannot.
std::string resolveTyped(const std::string& line, const std::vector<Contact>& contacts,
                         std::vector<MailAddress>* out) {
    for (const ListedAddress& entry : splitAddressList(line)) {
        if (!entry.address.empty()) {
            if (entry.address.find('@') == std::string::npos)
                return "\"" + entry.address + "\" is not an e-mail address.";
            out->push_back({entry.name, entry.address});
            continue;
        }
        bool ambiguous = false;
        const Contact* c = findContact(contacts, entry.name, &ambiguous);
        if (ambiguous)
            return "More than one contact is called \"" + entry.name + "\".";
        if (!c)
            return "\"" + entry.name + "\" is not in the address book.";
        out->push_back({c->name, c->address});
    }
    return "";
}

std::string joinForEdit(const std::vector<MailAddress>& list) {
    std::string text;
    for (const MailAddress& a : list) {
        if (!text.empty())
            text += ", ";
        if (a.name.empty() || a.name == a.address)
            text += a.address;
        else
            text += formatAddress(a);
    }
    return text;
}

ULONG deliver(const Session& session, const MailMessage& message,
              const std::vector<MailAddress>& bcc) {
    std::vector<std::string> rcpt;
    for (const auto* list : {&message.to, &message.cc, &bcc})
        for (const MailAddress& a : *list)
            rcpt.push_back(a.address);
    if (rcpt.empty())
        return MAPI_E_INVALID_RECIPS;
    SmtpResult result = sendSmtp(session.account, session.password, message.from.address, rcpt,
                                 buildMimeMessage(message));
    return result.code;
}

ULONG sendMail(LHANDLE handle, ULONG_PTR uiParam, const MapiMessage& in, FLAGS flags) {
    const bool dialog = (flags & MAPI_DIALOG) != 0;
    if (in.nRecipCount > 0 && !in.lpRecips)
        return MAPI_E_INVALID_MESSAGE;
    if (in.nFileCount > 0 && !in.lpFiles)
        return MAPI_E_INVALID_MESSAGE;
    if (in.nFileCount > 1000)
        return MAPI_E_TOO_MANY_FILES;
    if (in.nRecipCount > 1000)
        return MAPI_E_TOO_MANY_RECIPIENTS;

    // Attachments are read before any window opens, so a missing file is reported at
    // once and the message never goes out without it.
    MailMessage message;
    for (ULONG i = 0; i < in.nFileCount; ++i) {
        const MapiFileDesc& f = in.lpFiles[i];
        if (!f.lpszPathName || !*f.lpszPathName)
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        struct stat st {};
        if (::stat(f.lpszPathName, &st) != 0 || !S_ISREG(st.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        base::FileBytes read = base::readFile(f.lpszPathName, kMaxAttachmentSize);
        if (!read.ok())
            return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        MailAttachment attachment;
        std::string path = f.lpszPathName;
        attachment.fileName = (f.lpszFileName && *f.lpszFileName)
                                  ? f.lpszFileName
                                  : path.substr(path.find_last_of('/') + 1);
        attachment.data = std::move(read.bytes);
        message.attachments.push_back(std::move(attachment));
    }

    std::vector<Contact> contacts = loadContacts();
    std::vector<MailAddress> bcc;
    for (ULONG i = 0; i < in.nRecipCount; ++i) {
        if (in.lpRecips[i].ulRecipClass == MAPI_ORIG)
            continue;
        Resolved r;
        ULONG code = resolveRecipient(in.lpRecips[i], contacts, &r);
        if (code != SUCCESS_SUCCESS && !dialog)
            return code;
        if (code != SUCCESS_SUCCESS) {
            // The user can put it right in the compose window.
            std::string typed = in.lpRecips[i].lpszName ? in.lpRecips[i].lpszName : "";
            if (!typed.empty())
                message.to.push_back({typed, ""});
            continue;
        }
        (r.recipClass == MAPI_CC    ? message.cc
         : r.recipClass == MAPI_BCC ? bcc
                                    : message.to)
            .push_back(r.address);
    }

    auto found = sessions().find(handle);
    if (found == sessions().end())
        return MAPI_E_INVALID_SESSION;
    const Session& session = found->second;
    std::string fromText = session.account.from;
    message.from.address = bareAddress(fromText);
    if (auto lt = fromText.find('<'); lt != std::string::npos)
        message.from.name = std::string(base::trimBlanks(std::string_view(fromText).substr(0, lt)));
    if (message.from.name.size() >= 2 && message.from.name.front() == '"' &&
        message.from.name.back() == '"')
        message.from.name = message.from.name.substr(1, message.from.name.size() - 2);
    message.subject = in.lpszSubject ? in.lpszSubject : "";
    message.body = in.lpszNoteText ? in.lpszNoteText : "";
    message.date = std::time(nullptr);

    if (!dialog)
        return deliver(session, message, bcc);

    if (!canShowWindows())
        return MAPI_E_FAILURE;
    ComposeFields fields;
    auto listText = [](const std::vector<MailAddress>& list) {
        std::string text;
        for (const MailAddress& a : list) {
            if (!text.empty())
                text += ", ";
            text += a.address.empty() ? a.name : joinForEdit({a});
        }
        return text;
    };
    fields.to = listText(message.to);
    fields.cc = listText(message.cc);
    fields.subject = message.subject;
    fields.body = message.body;
    for (const MailAttachment& a : message.attachments)
        fields.attachmentNames.push_back(a.fileName);

    ULONG result = MAPI_USER_ABORT;
    bool sent = runComposeWindow(parentOf(uiParam), fields, [&](const ComposeFields& edited) {
        MailMessage final = message;
        final.to.clear();
        final.cc.clear();
        if (std::string problem = resolveTyped(edited.to, contacts, &final.to); !problem.empty())
            return problem;
        if (std::string problem = resolveTyped(edited.cc, contacts, &final.cc); !problem.empty())
            return problem;
        if (final.to.empty() && final.cc.empty() && bcc.empty())
            return std::string("Please enter a recipient.");
        final.subject = edited.subject;
        final.body = edited.body;
        final.date = std::time(nullptr);
        result = deliver(session, final, bcc);
        return std::string();
    });
    return sent ? result : MAPI_USER_ABORT;
}

} // namespace
} // namespace zmapi

using namespace zmapi;

ZMAPI_EXPORT ULONG MAPILogon(ULONG_PTR ulUIParam, char* lpszProfileName, char* lpszPassword,
                             FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession) {
    (void)lpszProfileName; // one profile: the account of the provider's folder
    (void)ulReserved;
    if (!lplhSession)
        return MAPI_E_FAILURE;
    if (!(flFlags & MAPI_NEW_SESSION) && g_sharedSession && sessions().count(g_sharedSession)) {
        *lplhSession = g_sharedSession;
        return SUCCESS_SUCCESS;
    }
    LHANDLE handle = 0;
    ULONG code = openSession(ulUIParam, lpszPassword && *lpszPassword ? lpszPassword : nullptr,
                             (flFlags & MAPI_LOGON_UI) != 0, &handle);
    if (code != SUCCESS_SUCCESS)
        return code;
    if (!(flFlags & MAPI_NEW_SESSION))
        g_sharedSession = handle;
    *lplhSession = handle;
    return SUCCESS_SUCCESS;
}

ZMAPI_EXPORT ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags,
                              ULONG ulReserved) {
    (void)ulUIParam;
    (void)flFlags;
    (void)ulReserved;
    if (sessions().erase(lhSession) == 0)
        return MAPI_E_INVALID_SESSION;
    if (g_sharedSession == lhSession)
        g_sharedSession = 0;
    return SUCCESS_SUCCESS;
}

ZMAPI_EXPORT ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, char* lpszCaption,
                               ULONG nEditFields, char* lpszLabels, ULONG nRecips,
                               lpMapiRecipDesc lpRecips, FLAGS flFlags, ULONG ulReserved,
                               ULONG* lpnNewRecips, lpMapiRecipDesc* lppNewRecips) {
    (void)lpszLabels;
    (void)ulReserved;
    if (!lpnNewRecips || !lppNewRecips)
        return MAPI_E_FAILURE;
    *lpnNewRecips = 0;
    *lppNewRecips = nullptr;
    if (nEditFields > 4)
        return MAPI_E_INVALID_EDITFIELDS;
    if (nRecips > 0 && !lpRecips)
        return MAPI_E_INVALID_RECIPS;
    LHANDLE temporary = 0;
    if (lhSession == 0) {
        // No session given: a temporary one, as the caller allows.
        ULONG code = openSession(ulUIParam, nullptr, (flFlags & MAPI_LOGON_UI) != 0, &temporary);
        if (code != SUCCESS_SUCCESS)
            return code;
    } else if (!sessions().count(lhSession)) {
        return MAPI_E_INVALID_SESSION;
    }
    struct Cleanup {
        LHANDLE h;
        ~Cleanup() {
            if (h)
                sessions().erase(h);
        }
    } cleanup{temporary};

    if (!canShowWindows())
        return MAPI_E_FAILURE;
    std::vector<Contact> preset;
    for (ULONG i = 0; i < nRecips && i < 1000; ++i)
        if (lpRecips[i].lpszAddress)
            preset.push_back({lpRecips[i].lpszName ? lpRecips[i].lpszName : "",
                              bareAddress(lpRecips[i].lpszAddress)});
    auto chosen = runAddressDialog(parentOf(ulUIParam), lpszCaption ? lpszCaption : "", preset,
                                   nEditFields > 0);
    if (!chosen)
        return MAPI_USER_ABORT;
    if (chosen->empty())
        return SUCCESS_SUCCESS;

    // One block: the records, then their texts; released by MAPIFreeBuffer.
    std::size_t size = chosen->size() * sizeof(MapiRecipDesc);
    for (const Contact& c : *chosen)
        size += c.name.size() + c.address.size() + 2;
    auto* block = static_cast<char*>(std::calloc(1, size));
    if (!block)
        return MAPI_E_INSUFFICIENT_MEMORY;
    auto* records = reinterpret_cast<MapiRecipDesc*>(block);
    char* text = block + chosen->size() * sizeof(MapiRecipDesc);
    for (std::size_t i = 0; i < chosen->size(); ++i) {
        const Contact& c = (*chosen)[i];
        records[i].ulRecipClass = MAPI_TO;
        records[i].lpszName = text;
        std::memcpy(text, c.name.c_str(), c.name.size() + 1);
        text += c.name.size() + 1;
        records[i].lpszAddress = text;
        std::memcpy(text, c.address.c_str(), c.address.size() + 1);
        text += c.address.size() + 1;
    }
    buffers().insert(block);
    *lpnNewRecips = static_cast<ULONG>(chosen->size());
    *lppNewRecips = records;
    return SUCCESS_SUCCESS;
}

ZMAPI_EXPORT ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                FLAGS flFlags, ULONG ulReserved) {
    (void)ulReserved;
    if (!lpMessage)
        return MAPI_E_INVALID_MESSAGE;
    LHANDLE handle = lhSession;
    LHANDLE temporary = 0;
    if (handle == 0) {
        // The shared session when one is open, else a temporary logon.
        if (g_sharedSession && sessions().count(g_sharedSession)) {
            handle = g_sharedSession;
        } else {
            bool ui = (flFlags & (MAPI_LOGON_UI | MAPI_DIALOG)) != 0;
            ULONG code = openSession(ulUIParam, nullptr, ui, &temporary);
            if (code != SUCCESS_SUCCESS)
                return code;
            handle = temporary;
        }
    } else if (!sessions().count(handle)) {
        return MAPI_E_INVALID_SESSION;
    }
    ULONG code = sendMail(handle, ulUIParam, *lpMessage, flFlags);
    if (temporary)
        sessions().erase(temporary);
    return code;
}

ZMAPI_EXPORT ULONG MAPIFreeBuffer(void* pv) {
    if (!pv)
        return SUCCESS_SUCCESS;
    if (buffers().erase(pv) == 0)
        return MAPI_E_FAILURE;
    std::free(pv);
    return SUCCESS_SUCCESS;
}
