#pragma once

// The Simple MAPI calling interface as our provider library (libzmapi.so) exports
// it and the mail library's MAPI back-end calls it: the four session, address and
// send functions, the buffer release function, their records, flags and result
// codes. Texts are NUL-terminated 8-bit strings (UTF-8 here).
//
// Ownership: every record the caller passes in stays the caller's; the recipient
// array MAPIAddress returns belongs to the provider until MAPIFreeBuffer.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ULONG;
typedef uint32_t FLAGS;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t LHANDLE;
typedef LHANDLE* LPLHANDLE;

// Result codes.
#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGIN_FAILURE 3
#define MAPI_E_DISK_FULL 4
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_ACCESS_DENIED 6
#define MAPI_E_TOO_MANY_SESSIONS 8
#define MAPI_E_TOO_MANY_FILES 9
#define MAPI_E_TOO_MANY_RECIPIENTS 10
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12
#define MAPI_E_ATTACHMENT_WRITE_FAILURE 13
#define MAPI_E_UNKNOWN_RECIPIENT 14
#define MAPI_E_BAD_RECIPTYPE 15
#define MAPI_E_NO_MESSAGES 16
#define MAPI_E_INVALID_MESSAGE 17
#define MAPI_E_TEXT_TOO_LARGE 18
#define MAPI_E_INVALID_SESSION 19
#define MAPI_E_TYPE_NOT_SUPPORTED 20
#define MAPI_E_AMBIGUOUS_RECIPIENT 21
#define MAPI_E_MESSAGE_IN_USE 22
#define MAPI_E_NETWORK_FAILURE 23
#define MAPI_E_INVALID_EDITFIELDS 24
#define MAPI_E_INVALID_RECIPS 25
#define MAPI_E_NOT_SUPPORTED 26

// Flags.
#define MAPI_LOGON_UI 0x00000001u
#define MAPI_NEW_SESSION 0x00000002u
#define MAPI_DIALOG 0x00000008u
#define MAPI_FORCE_DOWNLOAD 0x00001000u

// Recipient classes.
#define MAPI_ORIG 0u
#define MAPI_TO 1u
#define MAPI_CC 2u
#define MAPI_BCC 3u

// nPosition of an attachment that is not placed inside the body text.
#define MAPI_NO_POSITION 0xFFFFFFFFu

typedef struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass; // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    char* lpszName;     // display name
    char* lpszAddress;  // "SMTP:someone@example.com" or a bare address
    ULONG ulEIDSize;
    void* lpEntryID;
} MapiRecipDesc, *lpMapiRecipDesc;

typedef struct MapiFileTagExt {
    ULONG ulReserved;
    ULONG cbTag;
    unsigned char* lpTag;
    ULONG cbEncoding;
    unsigned char* lpEncoding;
} MapiFileTagExt, *lpMapiFileTagExt;

typedef struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;    // MAPI_NO_POSITION: not inside the body text
    char* lpszPathName; // the file to read
    char* lpszFileName; // the name the recipient sees; null: the path's file name
    void* lpFileType;
} MapiFileDesc, *lpMapiFileDesc;

typedef struct MapiMessage {
    ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
} MapiMessage, *lpMapiMessage;

// ulUIParam: the parent window of the provider's dialogs (a QWidget* as an integer,
// 0 for none).
ULONG MAPILogon(ULONG_PTR ulUIParam, char* lpszProfileName, char* lpszPassword, FLAGS flFlags,
                ULONG ulReserved, LPLHANDLE lplhSession);
ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                   ULONG ulReserved);
ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, char* lpszCaption, ULONG nEditFields,
                  char* lpszLabels, ULONG nRecips, lpMapiRecipDesc lpRecips, FLAGS flFlags,
                  ULONG ulReserved, ULONG* lpnNewRecips, lpMapiRecipDesc* lppNewRecips);
ULONG MAPIFreeBuffer(void* pv);

typedef ULONG (*LPMAPILOGON)(ULONG_PTR, char*, char*, FLAGS, ULONG, LPLHANDLE);
typedef ULONG (*LPMAPILOGOFF)(LHANDLE, ULONG_PTR, FLAGS, ULONG);
typedef ULONG (*LPMAPISENDMAIL)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);
typedef ULONG (*LPMAPIADDRESS)(LHANDLE, ULONG_PTR, char*, ULONG, char*, ULONG, lpMapiRecipDesc,
                               FLAGS, ULONG, ULONG*, lpMapiRecipDesc*);
typedef ULONG (*LPMAPIFREEBUFFER)(void*);

#ifdef __cplusplus
} // extern "C"
#endif
