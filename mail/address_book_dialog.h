#pragma once

// The nickname address book (types 0, 1 and 5) and its companion dialog.
//
// TIDD_AddrBook, caption "Address Book":
//   IDC_LIST (multi-select list, "NickName :")   IDC_AddrMemo ("Address[es]:")
//   IDC_NoteMemo (read-only, "Notes:")
//   IDC_New "&New"  IDC_DELETE "&Delete"  IDC_SEND "&OK"  IDC_CANCEL "&Cancel"
// TIDD_NewNN, caption "New E-mail Address":
//   IDC_NewText ("Enter New NickName:")  IDC_NewAddr ("Enter New E-mail Address")
//   IDC_OK "&OK" (default)  IDC_CANCEL "&Cancel"
//
// Both are created once per mail instance and reused. Every showing of the address
// book makes a fresh TELMail (registry texts and nickname list); the accepted
// selection lives in it until the next showing.

#include "eudora_backend.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace mail {

class TIDD_NewNN final : public QDialog {
    Q_OBJECT
public:
    explicit TIDD_NewNN(QWidget* parent = nullptr);
    QString nickname() const;
    QString address() const;

private:
    QLineEdit* m_newText;
    QLineEdit* m_newAddr;
};

class TIDD_AddrBook final : public QDialog {
    Q_OBJECT
public:
    TIDD_AddrBook(TIDD_NewNN& newDialog, QWidget* parent = nullptr);
    ~TIDD_AddrBook() override;

    // Shows the book modally; true when it closed through IDC_SEND with an
    // accepted selection.
    bool execute(QWidget* owner);

    // The TELMail of the last showing (null before the first).
    TELMail* mailObject() const { return m_mail.get(); }
    // The TELMail of the last showing, made (with its registry texts) if none yet.
    TELMail& ensureMailObject();

    std::string acceptedAddresses() const;
    std::string acceptedNicknames() const;

protected:
    void done(int result) override;

private:
    void prepare();
    void refill();
    void showEntry(int row);
    void newClicked();
    void deleteClicked();
    void sendClicked();
    void addressEdited();

    TIDD_NewNN& m_newDialog;
    std::unique_ptr<TELMail> m_mail;
    QListWidget* m_list;
    QPlainTextEdit* m_addrMemo;
    QPlainTextEdit* m_noteMemo;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_send;
    QPushButton* m_cancel;
    QWidget* m_owner = nullptr; // the caller's window during a showing
    bool m_filling = false;     // the memos are being set by the program, not the user
};

} // namespace mail
