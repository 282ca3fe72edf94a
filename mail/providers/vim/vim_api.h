#pragma once

// The Vendor Independent Messaging calls as our post-office provider (libzvim.so)
// exports them and the mail library's VIM back-end calls them: sessions, messages
// with recipients and attached files, address books with entries and groups
// (mailing lists). Texts are NUL-terminated 8-bit strings (UTF-8 here).
//
// Every call returns a VIMSTATUS whose low 16 bits are a VIMSTS_ code (0 success).
//
// Enumerations: `position` is the caller's cursor (0 before the first call); each
// call first moves it by `skipCount` (1 = on to the next entry), then returns up to
// *count entries (the caller's maximum in, the number returned out) and sets *more
// when entries remain. Each attribute descriptor's buffer receives one value per
// returned entry, `size` bytes apart: entry i's text starts at buffer + i * size and
// is cut to size - 1 bytes and NUL-terminated.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t VIMSTATUS;
typedef uint16_t vimBool;
typedef uint32_t vimEnumRef;
typedef uint32_t vimRef;
typedef struct vimSessionRec* vimSession;
typedef struct vimMessageRec* vimMessage;
typedef struct vimAddressBookRec* vimAddressBook;

// Status codes (low 16 bits).
#define VIMSTS_SUCCESS 0
#define VIMSTS_FAILURE 1
#define VIMSTS_FATAL 2
#define VIMSTS_ALL_PARAMS_REQUIRED 3
#define VIMSTS_ATTACHMENT_NOT_FOUND 4
#define VIMSTS_BAD_PARAM 5
#define VIMSTS_BUF_TOO_SMALL 6
#define VIMSTS_CONV_NOT_SUPPORTED 7
#define VIMSTS_INSUFFICIENT_MEMORY 8
#define VIMSTS_INVALID_CONFIGURATION 9
#define VIMSTS_INVALID_OBJECT 10
#define VIMSTS_INVALID_PASSWORD 11
#define VIMSTS_INVALID_SELECTOR 12
#define VIMSTS_INVALID_SIGNATURE 13
#define VIMSTS_NAME_EXISTS 14
#define VIMSTS_NAME_NOT_FOUND 15
#define VIMSTS_NOT_SUPPORTED 16
#define VIMSTS_NO_COMMON_CERTIFICATES 17
#define VIMSTS_NO_MATCH 18
#define VIMSTS_NO_SIGNATURE 19
#define VIMSTS_OPEN_FAILURE 20
#define VIMSTS_PASS_REQUIRED 21
#define VIMSTS_READ_FAILURE 22
#define VIMSTS_UNSUP_TYPE 23
#define VIMSTS_UNSUP_VERSION 24
#define VIMSTS_WRITE_FAILURE 25

// VIMQueryCapability selectors; the value is a 16-bit flag.
#define VIMSEL_NAME_REQUIRED 54
#define VIMSEL_PASSWORD_REQUIRED 68
#define VIMSEL_PATH_REQUIRED 69

// Attributes of address-book entries and group members.
#define VIMSEL_ADDRESS 1 // native address (a post-office user name here)
#define VIMSEL_COMMENTS 14
#define VIMSEL_NAME 53       // the entry's (or member's) name
#define VIMSEL_ENTRY_NAME 73 // the name under which the entry is listed

// Entry types.
#define VIMSEL_ENTITY 26 // a person
#define VIMSEL_GROUP 38  // a mailing list

// Recipients and items.
#define VIMSEL_TYPE_ENTITY 101 // recipient given by address book and entry name
#define VIMSEL_TO 97           // recipient class "To"
#define VIMSEL_ATTACH 6        // item class: an attached file
#define VIMSEL_NATIVE_FILE 55  // item data: a path to a file to attach
#define VIMSEL_EXACT_MATCH 36  // match type of VIMMatchAddressBook

#define VIM_VERSION 100
#define VIMSEL_CHARSET_IBMPC 16

// Message headers for VIMSetMessageHeader.
#define VIMSEL_SUBJECT 2

#define VIM_MAX_BOOK_NAME 256
#define VIM_MAX_ENTRY_NAME 1028
#define VIM_MAX_ADDRESS 1028

typedef struct vimAttribDesc {
    uint32_t attribute; // VIMSEL_NAME, VIMSEL_ADDRESS, ...
    uint32_t size;      // bytes per value in buffer
    void* buffer;
} vimAttribDesc;

typedef struct vimRecipient {
    uint16_t type;                           // VIMSEL_TYPE_ENTITY
    char addressBook[VIM_MAX_BOOK_NAME + 1]; // "" = the post-office directory
    char name[VIM_MAX_ENTRY_NAME + 1];       // an entry or a mailing list of the book
    char address[VIM_MAX_ADDRESS + 1];       // native address; "" = look the name up
} vimRecipient;

VIMSTATUS VIMInitialize(void);
VIMSTATUS VIMTerminate(void);
// Defaults for the logon: the post-office folder and the user name.
VIMSTATUS VIMGetDefaultSessionInfo(uint16_t pathSize, char* path, uint16_t nameSize, char* name);
VIMSTATUS VIMQueryCapability(uint16_t selector, uint16_t size, void* value);
VIMSTATUS VIMOpenSession(const char* path, const char* name, const char* password, uint16_t version,
                         uint16_t charSet, vimSession* session);
VIMSTATUS VIMCloseSession(vimSession session);

// A message lives until VIMSendMessage (which consumes it, sent or not) or until its
// session closes.
VIMSTATUS VIMCreateMessage(vimSession session, const char* type, vimMessage* message);
VIMSTATUS VIMSetMessageRecipient(vimMessage message, uint16_t recipientClass,
                                 const vimRecipient* recipient);
// Attaches a file: itemClass VIMSEL_ATTACH, dataKind VIMSEL_NATIVE_FILE, itemName the
// name the recipient sees, data the path (a NUL-terminated text).
VIMSTATUS VIMSetMessageItem(vimMessage message, uint16_t itemClass, const char* itemType,
                            uint16_t dataKind, const char* itemName, const void* data);
VIMSTATUS VIMSetMessageHeader(vimMessage message, uint16_t selector, uint32_t size,
                              const void* value);
VIMSTATUS VIMSendMessage(vimMessage message, const void* reserved, uint32_t flags);

// name "" or null opens the post-office directory.
VIMSTATUS VIMOpenAddressBook(vimSession session, const char* name, vimAddressBook* book);
VIMSTATUS VIMCloseAddressBook(vimAddressBook book);
VIMSTATUS VIMEnumerateAddressBooks(vimSession session, vimEnumRef* position, int32_t skipCount,
                                   uint16_t attributeCount, const vimAttribDesc* attributes,
                                   uint16_t* count, vimBool* more);
VIMSTATUS VIMEnumerateAddressBookEntries(vimAddressBook book, vimEnumRef* position,
                                         int32_t skipCount, uint16_t entryType,
                                         uint16_t attributeCount, const vimAttribDesc* attributes,
                                         uint16_t* count, vimBool* more);
VIMSTATUS VIMEnumerateGroupMembers(vimAddressBook book, vimEnumRef* position, const char* groupName,
                                   int32_t skipCount, uint16_t attributeCount,
                                   const vimAttribDesc* attributes, uint16_t* count, vimBool* more);
VIMSTATUS VIMCreateAddressBookEntry(vimAddressBook book, uint16_t entryType,
                                    uint16_t attributeCount, const vimAttribDesc* attributes);
VIMSTATUS VIMRemoveAddressBookEntry(vimAddressBook book, const char* entryName);
VIMSTATUS VIMMatchAddressBook(vimAddressBook book, uint16_t nameType, const char* name,
                              uint16_t matchType, vimRef* entry);
VIMSTATUS VIMAddGroupMember(vimAddressBook book, vimRef group, const char* memberName);
VIMSTATUS VIMRemoveGroupMember(vimAddressBook book, const char* groupName, const char* memberName);

#ifdef __cplusplus
} // extern "C"
#endif
