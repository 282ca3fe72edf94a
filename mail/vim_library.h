#pragma once

// The VIM provider library (our libzvim.so) loaded at run time from the cc:Mail
// folder: its 21 entry points and the session of the user logged on, one for the
// whole mail library.

#include <mail/providers/vim/vim_api.h>

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace mail {

struct VimApi {
    void* handle = nullptr;
    vimSession session = nullptr;

    decltype(&VIMInitialize) Initialize = nullptr;
    decltype(&VIMTerminate) Terminate = nullptr;
    decltype(&VIMOpenSession) OpenSession = nullptr;
    decltype(&VIMCloseSession) CloseSession = nullptr;
    decltype(&VIMGetDefaultSessionInfo) GetDefaultSessionInfo = nullptr;
    decltype(&VIMQueryCapability) QueryCapability = nullptr;
    decltype(&VIMCreateMessage) CreateMessage = nullptr;
    decltype(&VIMSetMessageRecipient) SetMessageRecipient = nullptr;
    decltype(&VIMSetMessageItem) SetMessageItem = nullptr;
    decltype(&VIMSetMessageHeader) SetMessageHeader = nullptr;
    decltype(&VIMSendMessage) SendMessage = nullptr;
    decltype(&VIMOpenAddressBook) OpenAddressBook = nullptr;
    decltype(&VIMEnumerateAddressBookEntries) EnumerateAddressBookEntries = nullptr;
    decltype(&VIMEnumerateAddressBooks) EnumerateAddressBooks = nullptr;
    decltype(&VIMEnumerateGroupMembers) EnumerateGroupMembers = nullptr;
    decltype(&VIMCloseAddressBook) CloseAddressBook = nullptr;
    decltype(&VIMCreateAddressBookEntry) CreateAddressBookEntry = nullptr;
    decltype(&VIMRemoveAddressBookEntry) RemoveAddressBookEntry = nullptr;
    decltype(&VIMMatchAddressBook) MatchAddressBook = nullptr;
    decltype(&VIMAddGroupMember) AddGroupMember = nullptr;
    decltype(&VIMRemoveGroupMember) RemoveGroupMember = nullptr;

    bool loaded() const { return handle != nullptr; }

    // Loads the library at `path`; false (with the errno of the attempt in `error`,
    // and the loader's own words on stderr) when it cannot be loaded.
    bool open(const std::string& path, int& error);

    // Resolves every entry point; false when one is missing.
    bool resolve() {
        bool ok = true;
        auto get = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
            ok = ok && slot != nullptr;
        };
        get(Initialize, "VIMInitialize");
        get(Terminate, "VIMTerminate");
        get(OpenSession, "VIMOpenSession");
        get(CloseSession, "VIMCloseSession");
        get(GetDefaultSessionInfo, "VIMGetDefaultSessionInfo");
        get(QueryCapability, "VIMQueryCapability");
        get(CreateMessage, "VIMCreateMessage");
        get(SetMessageRecipient, "VIMSetMessageRecipient");
        get(SetMessageItem, "VIMSetMessageItem");
        get(SetMessageHeader, "VIMSetMessageHeader");
        get(SendMessage, "VIMSendMessage");
        get(OpenAddressBook, "VIMOpenAddressBook");
        get(EnumerateAddressBookEntries, "VIMEnumerateAddressBookEntries");
        get(EnumerateAddressBooks, "VIMEnumerateAddressBooks");
        get(EnumerateGroupMembers, "VIMEnumerateGroupMembers");
        get(CloseAddressBook, "VIMCloseAddressBook");
        get(CreateAddressBookEntry, "VIMCreateAddressBookEntry");
        get(RemoveAddressBookEntry, "VIMRemoveAddressBookEntry");
        get(MatchAddressBook, "VIMMatchAddressBook");
        get(AddGroupMember, "VIMAddGroupMember");
        get(RemoveGroupMember, "VIMRemoveGroupMember");
        return ok;
    }

    void unload() {
        if (handle)
            ::dlclose(handle);
        *this = VimApi{};
    }
};

// The library and session the VIM back-end and its dialogs share.
VimApi& vim();

// Whether a VIM status reports a failure (its low 16 bits are not 0).
bool vimFailed(VIMSTATUS status);

// `text` followed by the status as the user is shown it: "\nError code = n".
std::string withVimCode(const std::string& text, VIMSTATUS status);

} // namespace mail
