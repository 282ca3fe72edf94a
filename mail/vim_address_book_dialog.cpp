#include "vim_address_book_dialog.h"

#include "vim_dialog_support.h"

#include <platform/paths.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <optional>
#include <vector>

namespace mail {

// ---------------------------------------------------------------------------
// TIDD_VIMAddEntry ("Add New") and TIDD_VIMDeleteEntry ("Delete").

class EntryChoiceDialog : public QDialog {
public:
    EntryChoiceDialog(const char* objectName, const char* caption, const char* okText) {
        setObjectName(objectName);
        setWindowTitle(caption);
        applyDialogFont(*this);
        m_list = new QRadioButton("Mailing List", this);
        m_list->setObjectName("IDC_RBMailList");
        m_participant = new QRadioButton("Mailing List Participant", this);
        m_participant->setObjectName("IDC_RBParticipant");
        auto* ok = makeVimButton(okText, "OKButton", this);
        ok->setDefault(true);
        auto* cancel = makeVimButton("&Cancel", "CancelButton", this);
        m_list->setGeometry(15, 12, 220, 22);
        m_participant->setGeometry(15, 38, 220, 22);
        ok->setGeometry(70, 72, 80, 26);
        cancel->setGeometry(155, 72, 80, 26);
        setFixedSize(245, 108);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // nullopt: cancelled; true: "Mailing List"; false: "Mailing List Participant".
    std::optional<bool> choose(bool participantEnabled) {
        m_list->setChecked(true);
        m_participant->setEnabled(participantEnabled);
        if (runDialog(*this) != QDialog::Accepted)
            return std::nullopt;
        return !(m_participant->isChecked() && participantEnabled);
    }

private:
    QRadioButton* m_list;
    QRadioButton* m_participant;
};

// ---------------------------------------------------------------------------
// TIDD_VIMAddNewUser, "Participants List".

class TIDD_VIMAddNewUser : public QDialog {
public:
    TIDD_VIMAddNewUser(TVIMAddrBook& owner, const VimAddressBooks& books)
        : m_owner(owner), m_books(books) {
        setObjectName("TIDD_VIMAddNewUser");
        setWindowTitle("Participants List");
        applyDialogFont(*this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName("IDC_Edit");
        m_added = new QListWidget(this);
        m_added->setObjectName("IDC_AddedNames");
        m_added->setAcceptDrops(true);
        m_added->viewport()->setAcceptDrops(true);
        m_directory = new QTreeWidget(this);
        m_directory->setObjectName("IDC_DirEntities");
        m_directory->setColumnCount(3);
        m_directory->setHeaderLabels({"Name", "Address", "Comment"});
        m_directory->setColumnWidth(0, 125);
        m_directory->setColumnWidth(1, 100);
        m_directory->setColumnWidth(2, 100);
        m_directory->setRootIsDecorated(false);
        m_directory->setSortingEnabled(true);
        m_directory->sortByColumn(0, Qt::AscendingOrder);
        m_directory->setDragEnabled(true);
        m_directory->setDragDropMode(QAbstractItemView::DragOnly);
        m_add = makeVimButton("&Add", "AddButton", this);
        m_remove = makeVimButton("D&elete", "DeleteButton", this);
        m_done = makeVimButton("&Done", "DoneButton", this);
        setSizeGripEnabled(true);
        resize(430, 380);
        setMinimumSize(300, 250);

        m_edit->installEventFilter(this);
        m_added->viewport()->installEventFilter(this);
        connect(m_add, &QPushButton::clicked, this, [this] { addChosen(); });
        connect(m_remove, &QPushButton::clicked, this, [this] { removeChosen(); });
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        connect(m_directory, &QTreeWidget::itemClicked, this,
                [this] { m_remove->setEnabled(false); });
        connect(m_added, &QListWidget::itemClicked, this, [this] {
            m_add->setEnabled(false);
            m_remove->setEnabled(m_added->currentItem() != nullptr);
        });
    }

    void execute() {
        fill();
        runDialog(*this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        const int w = width(), h = height();
        m_edit->setGeometry(10, 10, w - 105, 24);
        m_added->setGeometry(10, 40, w - 105, 80);
        m_directory->setGeometry(10, 129, w - 25, h - 139);
        m_add->setGeometry(w - 90, 10, 80, 26);
        m_remove->setGeometry(w - 90, 42, 80, 26);
        m_done->setGeometry(w - 90, 74, 80, 26);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_add->setEnabled(false);
                m_remove->setEnabled(false);
            } else if (event->type() == QEvent::KeyPress) {
                return typed(static_cast<QKeyEvent*>(event));
            }
        } else if (watched == m_added->viewport()) {
            if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
                auto* drag = static_cast<QDropEvent*>(event);
                if (drag->source() == m_directory) {
                    drag->acceptProposedAction();
                    return true;
                }
            } else if (event->type() == QEvent::Drop) {
                auto* drop = static_cast<QDropEvent*>(event);
                if (drop->source() == m_directory) {
                    drop->acceptProposedAction();
                    addChosen();
                    return true;
                }
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    void fill() {
        m_directory->clear();
        m_added->clear();
        m_prefix.clear();
        m_edit->clear();
        VimErrors errors;
        const std::vector<VimEntry> rows = m_books.directory(errors);
        for (const std::string& error : errors)
            report(error, this);
        for (const VimEntry& row : rows)
            new QTreeWidgetItem(m_directory, {q(row.name), q(row.address), q(row.comment)});
        fillMembers();
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
        m_done->setEnabled(true);
    }

    void fillMembers() {
        m_added->clear();
        for (const std::string& name :
             m_books.memberNames(m_owner.selectedBook(), m_owner.selectedList()))
            m_added->addItem(q(name));
    }

    // Incremental completion: each key extends the typed prefix, Backspace shortens
    // it; the first directory row that starts with the prefix (ignoring case) fills
    // the edit with its remainder selected. A key that matches nothing is dropped.
    bool typed(QKeyEvent* key) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            addChosen();
            return true;
        }
        QString prefix = m_prefix;
        if (key->key() == Qt::Key_Backspace) {
            prefix.chop(1);
        } else if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            prefix += key->text();
        } else {
            return false; // cursor keys and the like work as usual
        }
        if (prefix.isEmpty()) {
            m_prefix.clear();
            m_edit->clear();
            m_add->setEnabled(false);
            return true;
        }
        for (int i = 0; i < m_directory->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_directory->topLevelItem(i);
            if (row->text(0).startsWith(prefix, Qt::CaseInsensitive)) {
                m_prefix = prefix;
                m_edit->setText(row->text(0));
                m_edit->setSelection(static_cast<int>(prefix.size()),
                                     static_cast<int>(row->text(0).size() - prefix.size()));
                m_directory->setCurrentItem(row);
                row->setSelected(true);
                m_add->setEnabled(true);
                return true;
            }
        }
        return true; // no row matches: the key is dropped
    }

    void addChosen() {
        QTreeWidgetItem* row = m_directory->currentItem();
        if (!row)
            return;
        std::string member = s(row->text(0));
        if (const auto error =
                m_books.addMember(m_owner.selectedBook(), m_owner.selectedList(), member)) {
            report(*error, this);
            return;
        }
        m_owner.showNode();
        m_added->addItem(q(member));
    }

    void removeChosen() {
        QListWidgetItem* item = m_added->currentItem();
        if (!item)
            return;
        std::string member = s(item->text());
        if (const auto error =
                m_books.removeMember(m_owner.selectedBook(), m_owner.selectedList(), member)) {
            report(*error, this);
            return;
        }
        m_owner.showNode();
        m_remove->setEnabled(false);
        delete m_added->takeItem(m_added->row(item));
    }

    TVIMAddrBook& m_owner;
    const VimAddressBooks& m_books;
    QLineEdit* m_edit;
    QListWidget* m_added;
    QTreeWidget* m_directory;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_done;
    QString m_prefix;
};

TVIMAddrBook::TVIMAddrBook(const VimAddressBooks& addressBooks) : m_addressBooks(addressBooks) {
    setObjectName("TVIMAddrBook");
    setWindowTitle("Send To:");
    applyDialogFont(*this);
    auto* booksLabel = new QLabel("Address Book", this);
    auto* entitiesLabel = new QLabel("Recipient", this);
    m_books = new QTreeWidget(this);
    m_books->setObjectName("IDC_AddrBooks");
    m_books->setHeaderHidden(true);
    m_books->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entities = new QTreeWidget(this);
    m_entities->setObjectName("IDC_AddrBookEntities");
    m_entities->setColumnCount(2);
    m_entities->setHeaderLabels({"Nickname", "Address"});
    m_entities->setColumnWidth(0, 85);
    m_entities->setColumnWidth(1, 143);
    m_entities->setRootIsDecorated(false);
    m_new = makeVimButton("&New", "IDC_NewRecipient", this);
    m_delete = makeVimButton("&Delete", "IDC_DeleteRecipient", this);
    auto* send = makeVimButton("&Send", "OKButton", this);
    send->setDefault(true);
    auto* cancel = makeVimButton("&Cancel", "CancelButton", this);

    booksLabel->setGeometry(10, 8, 180, 18);
    m_books->setGeometry(10, 28, 180, 250);
    entitiesLabel->setGeometry(200, 8, 250, 18);
    m_entities->setGeometry(200, 28, 250, 250);
    m_new->setGeometry(10, 288, 80, 26);
    m_delete->setGeometry(95, 288, 80, 26);
    send->setGeometry(285, 288, 80, 26);
    cancel->setGeometry(370, 288, 80, 26);
    setFixedSize(460, 324);

    // The two icons sit beside the host program.
    QString folder = QString::fromStdString(platform::programDir().string());
    m_normal = QIcon(folder + "/normalmail.ico");
    m_selected = QIcon(folder + "/selectmail.ico");

    m_addEntry = std::make_unique<EntryChoiceDialog>("TIDD_VIMAddEntry", "Add New", "&OK");
    m_deleteEntry = std::make_unique<EntryChoiceDialog>("TIDD_VIMDeleteEntry", "Delete", "&Delete");
    m_addUser = std::make_unique<TIDD_VIMAddNewUser>(*this, m_addressBooks);

    connect(m_books, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_editing)
            showNode();
    });
    connect(m_new, &QPushButton::clicked, this, [this] { newClicked(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(send, &QPushButton::clicked, this, [this] { sendClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_books->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { listEditEnded(); });
}

TVIMAddrBook::~TVIMAddrBook() = default;

bool TVIMAddrBook::execute(QWidget* parent) {
    if (parent != parentWidget()) {
        setParent(parent, windowFlags() | Qt::Dialog);
    }
    refresh();
    return runDialog(*this) == QDialog::Accepted && m_entities->currentItem() != nullptr;
}

void TVIMAddrBook::refresh() {
    m_editing = nullptr;
    QSignalBlocker block(m_books);
    m_books->clear();
    m_entities->clear();
    m_privateIndex = -1;
    if (!m_addressBooks.loggedOn()) {
        m_delete->setEnabled(false);
        return;
    }
    VimErrors errors;
    const std::vector<VimBook> books = m_addressBooks.books(errors);
    for (const std::string& error : errors)
        report(error, this);
    for (std::size_t i = 0; i < books.size(); ++i) {
        auto* node = new QTreeWidgetItem(m_books, {q(books[i].name)});
        node->setIcon(0, m_normal);
        if (books[i].name == "Private Mailing Lists")
            m_privateIndex = static_cast<int>(i);
        for (const std::string& list : books[i].lists) {
            auto* child = new QTreeWidgetItem(node, {q(list)});
            child->setIcon(0, m_normal);
        }
    }
    m_books->expandAll();
    block.unblock();
    selectFirstNode();
}

void TVIMAddrBook::selectFirstNode() {
    QSignalBlocker block(m_books);
    m_books->setCurrentItem(m_books->topLevelItemCount() ? m_books->topLevelItem(0) : nullptr);
    block.unblock();
    showNode();
}

std::string TVIMAddrBook::selectedBook() const {
    QTreeWidgetItem* node = m_books->currentItem();
    if (!node)
        return "";
    return s(node->parent() ? node->parent()->text(0) : node->text(0));
}

std::string TVIMAddrBook::selectedList() const {
    QTreeWidgetItem* node = m_books->currentItem();
    return node && node->parent() ? s(node->text(0)) : "";
}

bool TVIMAddrBook::privateListSelected() const {
    QTreeWidgetItem* node = m_books->currentItem();
    return node && node->parent() && m_privateIndex >= 0 &&
           m_books->indexOfTopLevelItem(node->parent()) == m_privateIndex;
}

std::string TVIMAddrBook::selectedName() const {
    QTreeWidgetItem* row = m_entities->currentItem();
    return row ? s(row->text(0)) : "";
}

std::string TVIMAddrBook::selectedAddress() const {
    QTreeWidgetItem* row = m_entities->currentItem();
    return row ? s(row->text(1)) : "";
}

void TVIMAddrBook::showNode() {
    m_entities->clear();
    for (int i = 0; i < m_books->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_books->topLevelItem(i);
        top->setIcon(0, top == m_books->currentItem() ? m_selected : m_normal);
        for (int c = 0; c < top->childCount(); ++c)
            top->child(c)->setIcon(0,
                                   top->child(c) == m_books->currentItem() ? m_selected : m_normal);
    }
    QTreeWidgetItem* node = m_books->currentItem();
    m_delete->setEnabled(privateListSelected());
    if (!node || !m_addressBooks.loaded())
        return;
    VimErrors errors;
    const std::vector<VimEntry> rows =
        node->parent() ? m_addressBooks.listMembers(selectedBook(), s(node->text(0)), errors)
                       : m_addressBooks.bookEntries(selectedBook(), errors);
    for (const std::string& error : errors)
        report(error, this);
    for (const VimEntry& row : rows)
        new QTreeWidgetItem(m_entities, {q(row.name), q(row.address)});
    if (m_entities->topLevelItemCount())
        m_entities->setCurrentItem(m_entities->topLevelItem(0));
}

void TVIMAddrBook::newClicked() {
    std::optional<bool> choice = m_addEntry->choose(privateListSelected());
    if (!choice)
        return;
    if (!*choice) {
        m_addUser->execute();
        return;
    }
    if (m_privateIndex < 0 || m_privateIndex >= m_books->topLevelItemCount()) {
        report("Unable to create new mailing list!", this);
        return;
    }
    QTreeWidgetItem* privateBook = m_books->topLevelItem(m_privateIndex);
    m_books->setCurrentItem(privateBook);
    m_editing = new QTreeWidgetItem(privateBook, {QString()});
    m_editing->setIcon(0, m_normal);
    m_editing->setFlags(m_editing->flags() | Qt::ItemIsEditable);
    privateBook->setExpanded(true);
    m_books->setCurrentItem(m_editing);
    m_books->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_books->editItem(m_editing, 0);
}

void TVIMAddrBook::listEditEnded() {
    if (!m_editing)
        return;
    QTreeWidgetItem* node = m_editing;
    m_editing = nullptr;
    m_books->setEditTriggers(QAbstractItemView::NoEditTriggers);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    std::string name = s(node->text(0).trimmed());
    if (const auto error = m_addressBooks.createList(name)) {
        report(*error, this);
        delete node;
        selectFirstNode();
        return;
    }
    node->setText(0, q(name));
    m_books->setCurrentItem(node);
    showNode();
}

void TVIMAddrBook::deleteClicked() {
    if (!privateListSelected())
        return;
    bool deleteList = true;
    if (m_entities->topLevelItemCount() > 0) {
        std::optional<bool> choice = m_deleteEntry->choose(true);
        if (!choice)
            return;
        deleteList = *choice;
    }
    std::string list = selectedList();
    std::string bookName = selectedBook();
    if (deleteList) {
        int answer =
            showMessage(platform::MessageType::Confirmation,
                        "Are you sure you want to delete the\nmailing list \"" + list + "\"?",
                        platform::buttons::kOK | platform::buttons::kCancel, this);
        if (answer != platform::answer::kOK)
            return;
        if (const auto error = m_addressBooks.removeList(bookName, list)) {
            report(*error, this);
            return;
        }
        delete m_books->currentItem();
        selectFirstNode();
        return;
    }
    std::string member = selectedName();
    int answer = showMessage(platform::MessageType::Confirmation,
                             "Are you sure you want to delete the\nmail list participant \"" +
                                 member + "\"?",
                             platform::buttons::kOK | platform::buttons::kCancel, this);
    if (answer != platform::answer::kOK)
        return;
    if (const auto error = m_addressBooks.removeMember(bookName, list, member)) {
        report(*error, this);
        return;
    }
    showNode();
}

void TVIMAddrBook::sendClicked() {
    if (!m_entities->currentItem()) {
        report("Please select a recipient!", this);
        return;
    }
    accept();
}

} // namespace mail
