#pragma once

// TAllMail: the one mail instance and its dispatch by mail system type.

#include "mail_backend.h"
#include "recipient_database.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mail {

class TIDD_AddrBook;
class TIDD_NewNN;
class TSaveAtt;

// The keys of the text table, in their fixed order.
extern const std::array<const char*, 99> kGlobalStringKeys;

// The text for a result code.
const char* errorText(int code);

class TAllMail {
public:
    // Reads the type, opens the recipient database and makes the back-ends.
    // Returns null with the code in *result (198) when the database can be
    // neither opened nor created.
    static std::unique_ptr<TAllMail> create(int* result);
    ~TAllMail();

    int Logon(UiParam uiParam);
    int Logoff(UiParam uiParam);
    int AddrBook(UiParam uiParam);
    int checkRecipient();
    int AutoAddress(UiParam uiParam);
    int SendMail(const std::string& note);
    int UpdateRecip(std::int32_t flag);
    void SetGlobalStrings(const char* (*lookup)(const char*));

    std::string recipientAddress() const;
    std::string recipientName() const;

    std::uint8_t type() const { return m_type; }
    bool loggedOn() const { return m_loggedOn != 0; }
    std::string attachmentPath;
    std::string attachmentName;
    const std::vector<std::string>& globalStrings() const { return m_globalStrings; }
    TRecip& recipients() { return *m_recip; }
    TMail* backend() const { return m_backend.get(); }
    // The dialogs (made on first use when no QApplication existed at creation).
    TIDD_AddrBook& addressBook();
    TIDD_NewNN& newNicknameDialog();
    TSaveAtt& saveDialog();

private:
    TAllMail() = default;
    bool isMapi() const { return m_type == 2 || m_type == 3; }
    bool isVim() const { return m_type == 4; }
    bool usesNicknameBook() const { return m_type == 0 || m_type == 1 || m_type == 5; }
    bool ensureDialogs();

    std::uint8_t m_type = 0;
    std::uint16_t m_loggedOn = 0;
    std::unique_ptr<TMail> m_backend; // MAPI (types 2, 3) or VIM (type 4)
    std::unique_ptr<TRecip> m_recip;
    std::vector<std::string> m_globalStrings;
    std::unique_ptr<TIDD_NewNN> m_newNN;
    std::unique_ptr<TIDD_AddrBook> m_addrBook;
    std::unique_ptr<TSaveAtt> m_saveAtt;
};

// The current instance, or null.
TAllMail* instance();

} // namespace mail
