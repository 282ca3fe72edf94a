#pragma once

// TVIMAddrBook, "Send To:": the VIM back-end's address-book dialog, in which the user
// picks the recipient and keeps private mailing lists, with its companions
// TIDD_VIMAddEntry and TIDD_VIMDeleteEntry ("Add New", "Delete": what to add or
// delete) and TIDD_VIMAddNewUser ("Participants List"). The dialogs collect what the
// user chooses; every provider call goes through VimAddressBooks.

#include "vim_address_books.h"

#include <QDialog>
#include <QIcon>

#include <memory>
#include <string>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mail {

class EntryChoiceDialog;
class TIDD_VIMAddNewUser;

class TVIMAddrBook : public QDialog {
public:
    explicit TVIMAddrBook(const VimAddressBooks& addressBooks);
    ~TVIMAddrBook() override;

    // Fills the tree from the address books and shows the first one (activation).
    void refresh();
    bool execute(QWidget* parent);

    // The selected row of IDC_AddrBookEntities: caption (name) and Address column.
    std::string selectedName() const;
    std::string selectedAddress() const;
    // The address book of the current node: its own text, or its parent's for a
    // mailing list.
    std::string selectedBook() const;
    // The mailing list of the current node ("" for a book node).
    std::string selectedList() const;
    bool privateListSelected() const;
    // Shows the contents of the current node again.
    void showNode();

private:
    void newClicked();
    void deleteClicked();
    void sendClicked();
    void listEditEnded();
    void selectFirstNode();

    const VimAddressBooks& m_addressBooks;
    QTreeWidget* m_books;
    QTreeWidget* m_entities;
    QPushButton* m_new;
    QPushButton* m_delete;
    QIcon m_normal;
    QIcon m_selected;
    int m_privateIndex = -1;              // position of "Private Mailing Lists" among the books
    QTreeWidgetItem* m_editing = nullptr; // a new mailing list whose name is being typed
    std::unique_ptr<EntryChoiceDialog> m_addEntry;
    std::unique_ptr<EntryChoiceDialog> m_deleteEntry;
    std::unique_ptr<TIDD_VIMAddNewUser> m_addUser;
};

} // namespace mail
