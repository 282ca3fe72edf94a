#include "all_mail.h"

#include "address_book_dialog.h"
#include "dialog_support.h"
#include "manual_send.h"
#include "nickname_book.h"
#include "registry_values.h"
#include "save_attachment_dialog.h"
#include "send_player_dialog.h"

#include <platform/registry.h>

#include <QApplication>

#include <cstdio>

namespace mail {

const std::array<const char*, 99> kGlobalStringKeys = {
    "AddrBookCaption",
    "AddrBookNickname",
    "AddrBookAddress",
    "AddrBookNotes",
    "NewButton",
    "SendButton",
    "CancelButton",
    "OKButton",
    "RecipientHasPlayer",
    "RecipientHasNoPlayer",
    "SendWithPlayer",
    "SendWithoutPlayer",
    "SendPlayerDlgCaption",
    "SendPlayerCheckBox",
    "NewNNDlgCaption",
    "EnterNewNickName",
    "EnterNewEMailAddress",
    "SelectOneRecipient",
    "SelectARecipient",
    "OnlyOneRecipient",
    "DeleteButton",
    "Recipient",
    "NickName",
    "Address",
    "UserName",
    "Password",
    "Path",
    "MailingList",
    "MLParticipant",
    "SubjLabel",
    "NameLabel",
    "AddrBookLabel",
    "EntitiesLabel",
    "SendTo",
    "AddMailList",
    "AddNew",
    "Delete",
    "MailLogin",
    "Subject",
    "NullError",
    "DatabaseError",
    "PlayerIncluded",
    "PlayerNotIncluded",
    "CancelRequested",
    "Successful",
    "AbortByUser",
    "GeneralFailure",
    "LogonFailed",
    "DiskFull",
    "LowMemory",
    "AccessDenied",
    "TooManySessions",
    "TooManyFiles",
    "TooManyRecip",
    "AttachFileNotFound",
    "AttachFileOpenError",
    "AttachFileWriteError",
    "RecipNotFound",
    "BadRecipType",
    "NoMessageFound",
    "InvalidMsg",
    "TextTooLarge",
    "InvalidSession",
    "TypeNotSupported",
    "AmbiguousRecip",
    "MessageInUse",
    "NetworkFailure",
    "InvalidEditFields",
    "InvalidRecip",
    "NotSupported",
    "UnknownError",
    "AnimationSavedAs",
    "SendAttachment",
    "NetscapeError",
    "EmailRegistryError",
    "NickNameDBMissing",
    "EudoraMailError",
    "CannotFindEudoraLite",
    "ConfirmABDelete",
    "CannotCreateDir",
    "NewUserCaption",
    "Comment",
    "AddButton",
    "NewUserDeleteButton",
    "NewUserName",
    "DoneButton",
    "AddMemberError",
    "Retry",
    "Ignore",
    "ccMailDirectoryError",
    "VIM32DLLError",
    "VIMInitializeError",
    "VIMDefaultsError",
    "OpenMailSessionError",
    "CreateMessageError",
    "RecipInfoError",
    "AttachAnimationError",
    "SendMailError",
    "AnimationSent",
};

const char* errorText(int code) {
    if (code < 0) {
        if (code == -1)
            return "Send Player";
        if (code == -2)
            return "Send No Player";
        return "UNKNOWN ERROR";
    }
    switch (code) {
    case 0: return "Successful";
    case 1: return "Abort by User";
    case 2: return "General Failure";
    case 3: return "Logon Failed";
    case 4: return "Disk Full";
    case 5: return "Insufficient Memory";
    case 6: return "Access Denied";
    case 8: return "Too Many Sessions";
    case 9: return "Too Many Files Opened";
    case 10: return "Too Many Recipients";
    case 11: return "Attachment file not found";
    case 12: return "Can not open Attachment file";
    case 13: return "Can not write to Attachment file";
    case 14: return "Recipient not found";
    case 15: return "Bad Recipient Type";
    case 16: return "No message found";
    case 17: return "Invalid message";
    case 18: return "Text too large";
    case 19: return "Invalid Session";
    case 20: return "Type not supported";
    case 21: return "Ambiguous Recipient";
    case 22: return "Message in use";
    case 23: return "Network Failure";
    case 24: return "Invalid Editfields";
    case 25: return "Invalid Recipients";
    case 26: return "Not supported";
    case 198: return "Database error";
    case 199: return "Null Error";
    default: return "Unknown error";
    }
}

namespace {

bool haveApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// The back-end used when the MAPI or VIM sources are not part of this build: it
// answers as a missing mail system library would.
class UnavailableBackend final : public TMail {
public:
    explicit UnavailableBackend(int failure) : m_failure(failure) {}
    int Logon(UiParam) override { return m_failure; }
    int Send(const std::string&, const std::string&, const std::string&) override {
        return m_failure;
    }
    int AddressBook(UiParam) override { return m_failure; }

private:
    int m_failure;
};

std::vector<std::string> splitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

std::unique_ptr<TAllMail> TAllMail::create(int* result) {
    std::unique_ptr<TAllMail> mail(new TAllMail());
    platform::Registry registry;

    // The type is the first byte of EmailType read into a 4-byte buffer.
    if (auto value = registry.readValue(platform::kEmailSystemKey, "EmailType")) {
        std::vector<std::uint8_t> raw = value->rawBytes();
        if (!raw.empty() && raw.size() <= 4)
            mail->m_type = raw[0];
    }

    if (haveApplication())
        mail->ensureDialogs();

    // Each is read into a 100-byte buffer; a value that cannot be read stays empty.
    const std::string folder =
        queryString(registry, platform::kRecipientDatabaseKey, "Recip", 100).value_or("");
    const std::string fileName =
        queryString(registry, platform::kRecipientDatabaseKey, "Recipient DataBase", 100)
            .value_or("");
    mail->m_recip = std::make_unique<TRecip>(folder, fileName, makerAddresses().info);
    switch (mail->m_recip->open()) {
    case TRecip::OpenStatus::Opened:
    case TRecip::OpenStatus::Created: break;
    case TRecip::OpenStatus::Damaged:
        showMessage(platform::MessageType::Error,
                    mail->m_recip->error() +
                        "\nThe file is left unchanged; recipients are not recorded until it is "
                        "repaired or removed.");
        break;
    case TRecip::OpenStatus::Failed:
        showMessage(platform::MessageType::Error, mail->m_recip->error());
        if (result)
            *result = code::kDatabaseError;
        return nullptr;
    }

    if (mail->isMapi()) {
        BackendFactory factory = backendFactory(BackendKind::Mapi);
        mail->m_backend =
            factory ? factory() : std::make_unique<UnavailableBackend>(code::kUserAbort);
    } else if (mail->isVim()) {
        BackendFactory factory = backendFactory(BackendKind::Vim);
        mail->m_backend =
            factory ? factory() : std::make_unique<UnavailableBackend>(code::kVimLibraryMissing);
    }
    if (result)
        *result = code::kSuccess;
    return mail;
}

TAllMail::~TAllMail() = default;

bool TAllMail::ensureDialogs() {
    if (m_addrBook)
        return true;
    if (!haveApplication()) {
        std::fprintf(stderr, "mail: dialogs need a running QApplication\n");
        return false;
    }
    m_newNN = std::make_unique<TIDD_NewNN>();
    m_addrBook = std::make_unique<TIDD_AddrBook>(*m_newNN);
    m_saveAtt = std::make_unique<TSaveAtt>();
    return true;
}

TIDD_AddrBook& TAllMail::addressBook() {
    ensureDialogs();
    return *m_addrBook;
}

TIDD_NewNN& TAllMail::newNicknameDialog() {
    ensureDialogs();
    return *m_newNN;
}

TSaveAtt& TAllMail::saveDialog() {
    ensureDialogs();
    return *m_saveAtt;
}

int TAllMail::Logon(UiParam uiParam) {
    if (!(isMapi() || isVim()) || !m_backend)
        return code::kSuccess;
    if (m_loggedOn)
        return code::kSuccess;
    int result = m_backend->Logon(uiParam);
    // Only a successful logon counts: a failed one is tried again next time, and
    // Logoff never closes a session that was never opened.
    if (result == code::kSuccess)
        m_loggedOn = 1;
    return result;
}

int TAllMail::Logoff(UiParam uiParam) {
    if (!(isMapi() || isVim()) || !m_backend || !m_loggedOn)
        return code::kSuccess;
    int result = m_backend->Logoff(uiParam);
    m_loggedOn = 0;
    return result;
}

int TAllMail::AddrBook(UiParam uiParam) {
    if (usesNicknameBook()) {
        if (!ensureDialogs())
            return code::kUserAbort;
        return m_addrBook->execute(parentWidget(uiParam)) ? code::kSuccess : code::kUserAbort;
    }
    if ((isMapi() || isVim()) && m_backend)
        return m_backend->AddressBook(uiParam);
    return code::kSuccess;
}

std::string TAllMail::recipientAddress() const {
    if (usesNicknameBook())
        return m_addrBook ? m_addrBook->acceptedAddresses() : std::string();
    if ((isMapi() || isVim()) && m_backend)
        return m_backend->recipientAddress();
    return {};
}

std::string TAllMail::recipientName() const {
    if (usesNicknameBook())
        return m_addrBook ? m_addrBook->acceptedNicknames() : std::string();
    if ((isMapi() || isVim()) && m_backend)
        return m_backend->recipientName();
    return {};
}

int TAllMail::checkRecipient() {
    const std::string addressText = recipientAddress();
    const std::string nameText = recipientName();
    const std::vector<std::string> addresses = splitAtComma(addressText);
    const std::vector<std::string> names = splitAtComma(nameText);

    // The recipients are walked by their names: with no name there is nobody to
    // warn about.
    const std::string* warned = nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string address = i < addresses.size() ? addresses[i] : std::string();
        if (!m_recip->HasPlayer(address)) {
            warned = &names[i];
            break;
        }
    }

    if (!haveApplication()) {
        std::fprintf(stderr, "mail: the recommendation dialog needs a running QApplication\n");
        return code::kCancelled;
    }
    TIDD_SENDPLAYER dialog;
    if (warned) {
        dialog.setRecommendation(true,
                                 QString::fromLocal8Bit((*warned + " has NO player!").c_str()));
    } else {
        const std::string first = nameText.substr(0, nameText.find(','));
        dialog.setRecommendation(
            false, QString::fromLocal8Bit((first + " has the player already!").c_str()));
    }
    if (runDialog(dialog) != QDialog::Accepted)
        return code::kCancelled;
    if (dialog.includePlayer()) {
        m_recip->SetHasPlayer(addressText, 1);
        return code::kSendPlayer;
    }
    return code::kSendNoPlayer;
}

int TAllMail::AutoAddress(UiParam uiParam) {
    int result = Logon(uiParam);
    if (result != code::kSuccess) {
        showMessage(platform::MessageType::Plain, errorText(result), platform::buttons::kOK,
                    parentWidget(uiParam));
        return result;
    }
    result = AddrBook(uiParam);
    if (result != code::kSuccess)
        return result;
    return checkRecipient();
}

int TAllMail::SendMail(const std::string& note) {
    switch (m_type) {
    case 1:
        if (!ensureDialogs())
            return code::kFailure;
        // The Eudora object of the last address-book showing; one is made (with its
        // registry texts) if the address book never ran.
        return m_addrBook->ensureMailObject().Send(note, attachmentPath, attachmentName);
    case 2:
    case 3:
        return m_backend ? m_backend->Send(note, attachmentPath, attachmentName) : code::kUserAbort;
    case 4:
        if (!m_backend)
            return code::kLogonFailure;
        m_backend->setRecipient(m_backend->recipientAddress(), m_backend->recipientName());
        return m_backend->Send(note, attachmentPath, attachmentName);
    case 5: {
        if (!ensureDialogs())
            return code::kFailure;
        int result = manualSend(*m_saveAtt, attachmentPath);
        if (result == code::kSuccess)
            startNetscape(recipientAddress());
        return result;
    }
    default:
        if (!ensureDialogs())
            return code::kFailure;
        return manualSend(*m_saveAtt, attachmentPath);
    }
}

int TAllMail::UpdateRecip(std::int32_t flag) {
    const std::string address = recipientAddress();
    if (m_recip->FindRecipient(address) < 0)
        m_recip->AddRecipient(address);
    m_recip->SetHasPlayer(address, static_cast<std::uint8_t>(flag & 0xFF));
    return code::kSuccess;
}

void TAllMail::SetGlobalStrings(const char* (*lookup)(const char*)) {
    if (!lookup)
        return;
    m_globalStrings.clear();
    for (const char* key : kGlobalStringKeys) {
        const std::string copy(key); // the lookup gets a fresh copy it may not keep
        const char* text = lookup(copy.c_str());
        m_globalStrings.push_back(std::string(key) + "=" + (text ? text : ""));
    }
}

} // namespace mail
