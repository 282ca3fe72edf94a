// The Mail_ exports: thin functions over the one TAllMail instance.

#include "mail.h"

#include "all_mail.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <utility>

namespace mail {
namespace {
// The one instance. It holds Qt dialogs, so it must not outlive the application:
// Mail_Destroy ends it, or at the latest the QApplication's destructor does (a host
// may leave without Mail_Destroy). It is never left to a static destructor.
TAllMail* g_instance = nullptr;

void destroyInstance() {
    delete std::exchange(g_instance, nullptr);
}

void copyToBuffer(const std::string& text, char* buffer) {
    // The caller's buffer size is not passed; the host gives 256 bytes.
    const std::size_t length = std::min<std::size_t>(text.size(), MAIL_RECIPIENT_BUFFER_SIZE - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
} // namespace

TAllMail* instance() {
    return g_instance;
}
} // namespace mail

using mail::g_instance;

extern "C" {

int32_t Mail_Create(void) {
    if (g_instance)
        return mail::code::kNoInstance;
    int result = mail::code::kSuccess;
    g_instance = mail::TAllMail::create(&result).release();
    if (g_instance)
        qAddPostRoutine(mail::destroyInstance);
    return result;
}

int32_t Mail_Destroy(void) {
    if (!g_instance)
        return mail::code::kNoInstance;
    qRemovePostRoutine(mail::destroyInstance);
    mail::destroyInstance();
    return mail::code::kSuccess;
}

int32_t Mail_Logon(uintptr_t uiParam) {
    return g_instance ? g_instance->Logon(uiParam) : 0;
}

int32_t Mail_Logoff(uintptr_t uiParam) {
    return g_instance ? g_instance->Logoff(uiParam) : mail::code::kNoInstance;
}

int32_t Mail_AddrBook(uintptr_t uiParam) {
    return g_instance ? g_instance->AddrBook(uiParam) : mail::code::kNoInstance;
}

int32_t Mail_checkRecipient(void) {
    return g_instance ? g_instance->checkRecipient() : 0;
}

int32_t Mail_AutoAddress(uintptr_t uiParam) {
    return g_instance ? g_instance->AutoAddress(uiParam) : mail::code::kNoInstance;
}

int32_t Mail_Attachment(const char* path) {
    if (!g_instance)
        return mail::code::kNoInstance;
    g_instance->attachmentPath = path ? path : "";
    return mail::code::kSuccess;
}

void Mail_SetTempName(const char* name) {
    if (g_instance)
        g_instance->attachmentName = name ? name : "";
}

int32_t Mail_SendMail(const char* note) {
    return g_instance ? g_instance->SendMail(note ? note : "") : mail::code::kNoInstance;
}

int32_t Mail_UpdateRecip(int32_t hasPlayer) {
    // Without an instance there is no database to record in.
    return g_instance ? g_instance->UpdateRecip(hasPlayer) : mail::code::kNoInstance;
}

int32_t Mail_GetRecipAddr(char* buffer) {
    if (!g_instance || !buffer)
        return 1;
    mail::copyToBuffer(g_instance->recipientAddress(), buffer);
    return 0;
}

int32_t Mail_GetRecipNickName(char* buffer) {
    if (!g_instance || !buffer)
        return 1;
    mail::copyToBuffer(g_instance->recipientName(), buffer);
    return 0;
}

const char* Mail_ErrorMsg(int32_t code) {
    return mail::errorText(code);
}

void Mail_SetGlobalStrings(MailStringLookup lookup) {
    if (g_instance)
        g_instance->SetGlobalStrings(lookup);
}

} // extern "C"
