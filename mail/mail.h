#ifndef ZINGA_MAIL_H
#define ZINGA_MAIL_H

/* The mail library's exports. One mail instance exists at a time; every call
 * comes from the host's user-interface thread. Texts are NUL-terminated 8-bit
 * strings and are copied by the library.
 *
 * uiParam is the caller's main window: a QWidget* cast to an integer, or 0. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The buffers given to Mail_GetRecipAddr and Mail_GetRecipNickName must hold
 * this many bytes; longer texts are cut to fit. */
#define MAIL_RECIPIENT_BUFFER_SIZE 256

typedef const char* (*MailStringLookup)(const char* key);

int32_t Mail_Create(void);
int32_t Mail_Destroy(void);
int32_t Mail_Logon(uintptr_t uiParam);
int32_t Mail_Logoff(uintptr_t uiParam);
int32_t Mail_AddrBook(uintptr_t uiParam);
int32_t Mail_checkRecipient(void);
int32_t Mail_AutoAddress(uintptr_t uiParam);
int32_t Mail_Attachment(const char* path);
void Mail_SetTempName(const char* name);
int32_t Mail_SendMail(const char* note);
int32_t Mail_UpdateRecip(int32_t hasPlayer);
int32_t Mail_GetRecipAddr(char* buffer);
int32_t Mail_GetRecipNickName(char* buffer);
const char* Mail_ErrorMsg(int32_t code);
void Mail_SetGlobalStrings(MailStringLookup lookup);

#ifdef __cplusplus
}
#endif

#endif
