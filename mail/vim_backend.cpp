#include "vim_backend.h"

#include "dialog_support.h"

#include <platform/paths.h>
#include <platform/registry.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace mail {

namespace {

// ---------------------------------------------------------------------------
// The provider library, its 21 entry points and the session: library-global.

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

VimApi& vim() {
    static VimApi api;
    return api;
}

bool failed(VIMSTATUS status) {
    return (status & 0xFFFF) != 0;
}

std::string withCode(const std::string& text, VIMSTATUS status) {
    return text + "\nError code = " + std::to_string(status & 0xFFFF);
}

// Every VIM failure is shown at once in a plain box.
void report(const std::string& text, QWidget* parent = nullptr) {
    showPlain(text, parent);
}

QString q(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<int>(s.size()));
}
std::string s(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Runs a whole enumeration, ten entries a call, and returns the rows: one text per
// requested attribute. `call` makes one VIM enumeration call.
using EnumerateCall =
    std::function<VIMSTATUS(vimEnumRef*, uint16_t, const vimAttribDesc*, uint16_t*, vimBool*)>;
VIMSTATUS enumerateAll(const std::vector<std::pair<uint32_t, uint32_t>>& attributes,
                       const EnumerateCall& call, std::vector<std::vector<std::string>>& rows) {
    constexpr uint16_t kPerCall = 10;
    std::vector<std::vector<char>> buffers;
    std::vector<vimAttribDesc> descriptors;
    for (const auto& [attribute, size] : attributes) {
        buffers.emplace_back(static_cast<std::size_t>(size) * kPerCall, '\0');
    }
    for (std::size_t i = 0; i < attributes.size(); ++i)
        descriptors.push_back({attributes[i].first, attributes[i].second, buffers[i].data()});
    vimEnumRef position = 0;
    vimBool more = 1;
    // A provider that keeps saying "more" without giving anything would loop forever.
    for (int guard = 0; more && guard < 100000; ++guard) {
        uint16_t count = kPerCall;
        more = 0;
        VIMSTATUS status = call(&position, static_cast<uint16_t>(descriptors.size()),
                                descriptors.data(), &count, &more);
        if (failed(status))
            return status;
        if (count > kPerCall)
            count = kPerCall;
        for (uint16_t e = 0; e < count; ++e) {
            std::vector<std::string> row;
            for (std::size_t a = 0; a < attributes.size(); ++a) {
                const char* value =
                    buffers[a].data() + static_cast<std::size_t>(e) * attributes[a].second;
                row.emplace_back(value, strnlen(value, attributes[a].second));
            }
            rows.push_back(std::move(row));
        }
        if (count == 0)
            break;
    }
    return VIMSTS_SUCCESS;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// ---------------------------------------------------------------------------
// TMailLoginDlg, "Mail Login".

class TMailLoginDlg : public QDialog {
public:
    TMailLoginDlg() {
        setObjectName("TMailLoginDlg");
        setWindowTitle("Mail Login");
        applyDialogFont(*this);
        m_nameLabel = new QLabel("Log-in Name", this);
        m_passwordLabel = new QLabel("Password", this);
        m_pathLabel = new QLabel("P.O. Path", this);
        m_name = new QLineEdit(this);
        m_name->setObjectName("IDC_USERNAME");
        m_password = new QLineEdit(this);
        m_password->setObjectName("IDC_PASSWORD");
        m_password->setEchoMode(QLineEdit::Password);
        m_path = new QLineEdit(this);
        m_path->setObjectName("IDC_MailPath");
        auto* ok = makeButton("&OK", "OKButton", this);
        ok->setDefault(true);
        auto* cancel = makeButton("&Cancel", "CancelButton", this);
        int y = 12;
        for (auto [label, edit] :
             {std::pair{m_nameLabel, m_name}, std::pair{m_passwordLabel, m_password},
              std::pair{m_pathLabel, m_path}}) {
            label->setGeometry(10, y + 3, 80, 20);
            edit->setGeometry(95, y, 220, 24);
            y += 32;
        }
        ok->setGeometry(150, y + 4, 80, 26);
        cancel->setGeometry(235, y + 4, 80, 26);
        setFixedSize(325, y + 40);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Shows the dialog; false on "&Cancel". Only the fields whose flag is set are
    // enabled, and only their texts are taken.
    bool ask(bool needPath, bool needName, bool needPassword, std::string& path, std::string& name,
             std::string& password) {
        m_name->setText(q(name));
        m_path->setText(q(path));
        m_password->clear();
        m_name->setEnabled(needName);
        m_nameLabel->setEnabled(needName);
        m_password->setEnabled(needPassword);
        m_passwordLabel->setEnabled(needPassword);
        m_path->setEnabled(needPath);
        m_pathLabel->setEnabled(needPath);
        m_password->setFocus();
        if (runDialog(*this) != QDialog::Accepted)
            return false;
        if (needName)
            name = s(m_name->text());
        if (needPassword)
            password = s(m_password->text());
        if (needPath)
            path = s(m_path->text());
        return true;
    }

private:
    QLabel* m_nameLabel;
    QLabel* m_passwordLabel;
    QLabel* m_pathLabel;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_path;
};

std::unique_ptr<TMailLoginDlg>& loginDialog() {
    static std::unique_ptr<TMailLoginDlg> dialog;
    return dialog;
}

// An open address book, closed again when it goes out of scope.
class OpenBook {
public:
    OpenBook(const std::string& name, VIMSTATUS* status) {
        *status = vim().OpenAddressBook
                      ? vim().OpenAddressBook(vim().session, name.c_str(), &m_book)
                      : VIMSTS_FATAL;
        if (failed(*status))
            m_book = nullptr;
    }
    ~OpenBook() {
        if (m_book && vim().CloseAddressBook)
            vim().CloseAddressBook(m_book);
    }
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;
    vimAddressBook get() const { return m_book; }

private:
    vimAddressBook m_book = nullptr;
};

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
        auto* ok = makeButton(okText, "OKButton", this);
        ok->setDefault(true);
        auto* cancel = makeButton("&Cancel", "CancelButton", this);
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

} // namespace

// ---------------------------------------------------------------------------
// TVIMAddrBook, "Send To:".

class TIDD_VIMAddNewUser;

class TVIMAddrBook : public QDialog {
public:
    TVIMAddrBook();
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

// ---------------------------------------------------------------------------
// TIDD_VIMAddNewUser, "Participants List".

class TIDD_VIMAddNewUser : public QDialog {
public:
    explicit TIDD_VIMAddNewUser(TVIMAddrBook& owner) : m_owner(owner) {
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
        m_add = makeButton("&Add", "AddButton", this);
        m_remove = makeButton("D&elete", "DeleteButton", this);
        m_done = makeButton("&Done", "DoneButton", this);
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
        VIMSTATUS status = VIMSTS_SUCCESS;
        {
            OpenBook book("", &status);
            if (failed(status)) {
                report(withCode("Unable to open address book!", status), this);
            } else {
                std::vector<std::vector<std::string>> rows;
                status = enumerateAll(
                    {{VIMSEL_NAME, 1024}, {VIMSEL_ADDRESS, 1028}, {VIMSEL_COMMENTS, 256}},
                    [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                        vimBool* more) {
                        return vim().EnumerateAddressBookEntries(book.get(), pos, 1, VIMSEL_ENTITY,
                                                                 n, a, count, more);
                    },
                    rows);
                if (failed(status))
                    report(withCode("Unable to enumerate address book entries!", status), this);
                for (const auto& row : rows)
                    new QTreeWidgetItem(m_directory, {q(row[0]), q(row[1]), q(row[2])});
            }
        }
        fillMembers();
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
        m_done->setEnabled(true);
    }

    void fillMembers() {
        m_added->clear();
        VIMSTATUS status = VIMSTS_SUCCESS;
        OpenBook book(m_owner.selectedBook(), &status);
        if (failed(status))
            return;
        std::string list = m_owner.selectedList();
        std::vector<std::vector<std::string>> rows;
        status = enumerateAll(
            {{VIMSEL_NAME, 1284}},
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateGroupMembers(book.get(), pos, list.c_str(), 1, n, a, count,
                                                   more);
            },
            rows);
        for (const auto& row : rows)
            m_added->addItem(q(row[0]));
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
        std::string list = m_owner.selectedList();
        VIMSTATUS status = VIMSTS_SUCCESS;
        {
            OpenBook book(m_owner.selectedBook(), &status);
            if (failed(status)) {
                report(withCode("Unable to open address book!", status), this);
                return;
            }
            vimRef group = 0;
            status = vim().MatchAddressBook(book.get(), VIMSEL_ENTRY_NAME, list.c_str(),
                                            VIMSEL_EXACT_MATCH, &group);
            if (failed(status)) {
                report("Cannot find name of group in\nthe specified address book!", this);
                return;
            }
            status = vim().AddGroupMember(book.get(), group, member.c_str());
            if (failed(status)) {
                report("Unable to add member to the specified group!", this);
                return;
            }
        }
        m_owner.showNode();
        m_added->addItem(q(member));
    }

    void removeChosen() {
        QListWidgetItem* item = m_added->currentItem();
        if (!item)
            return;
        std::string member = s(item->text());
        std::string list = m_owner.selectedList();
        VIMSTATUS status = VIMSTS_SUCCESS;
        {
            OpenBook book(m_owner.selectedBook(), &status);
            if (!failed(status))
                status = vim().RemoveGroupMember(book.get(), list.c_str(), member.c_str());
        }
        if (failed(status)) {
            report("Unable to remove mail list participant!", this);
            return;
        }
        m_owner.showNode();
        m_remove->setEnabled(false);
        delete m_added->takeItem(m_added->row(item));
    }

    TVIMAddrBook& m_owner;
    QLineEdit* m_edit;
    QListWidget* m_added;
    QTreeWidget* m_directory;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_done;
    QString m_prefix;
};

TVIMAddrBook::TVIMAddrBook() {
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
    m_new = makeButton("&New", "IDC_NewRecipient", this);
    m_delete = makeButton("&Delete", "IDC_DeleteRecipient", this);
    auto* send = makeButton("&Send", "OKButton", this);
    send->setDefault(true);
    auto* cancel = makeButton("&Cancel", "CancelButton", this);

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
    m_addUser = std::make_unique<TIDD_VIMAddNewUser>(*this);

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
    if (!vim().loaded() || !vim().session) {
        m_delete->setEnabled(false);
        return;
    }
    std::vector<std::vector<std::string>> books;
    VIMSTATUS status = enumerateAll(
        {{VIMSEL_NAME, 1024}},
        [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count, vimBool* more) {
            return vim().EnumerateAddressBooks(vim().session, pos, 1, n, a, count, more);
        },
        books);
    if (failed(status))
        report(withCode("Unable to enumerate address books!", status), this);
    for (std::size_t i = 0; i < books.size(); ++i) {
        const std::string& name = books[i][0];
        auto* node = new QTreeWidgetItem(m_books, {q(name)});
        node->setIcon(0, m_normal);
        if (name == "Private Mailing Lists")
            m_privateIndex = static_cast<int>(i);
        OpenBook book(name, &status);
        if (failed(status)) {
            report(withCode("Unable to open address book!", status), this);
            continue;
        }
        std::vector<std::vector<std::string>> lists;
        status = enumerateAll(
            {{VIMSEL_ENTRY_NAME, 1024}},
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateAddressBookEntries(book.get(), pos, 1, VIMSEL_GROUP, n, a,
                                                         count, more);
            },
            lists);
        if (failed(status))
            report(withCode("Unable to enumerate address book entries!", status), this);
        for (const auto& list : lists) {
            auto* child = new QTreeWidgetItem(node, {q(list[0])});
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
    if (!node || !vim().loaded())
        return;
    VIMSTATUS status = VIMSTS_SUCCESS;
    OpenBook book(selectedBook(), &status);
    if (failed(status)) {
        report(withCode("Unable to open address book!", status), this);
        return;
    }
    std::vector<std::vector<std::string>> rows;
    if (!node->parent()) {
        status = enumerateAll(
            {{VIMSEL_ENTRY_NAME, 1024}, {VIMSEL_ADDRESS, 1028}},
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateAddressBookEntries(book.get(), pos, 1, VIMSEL_ENTITY, n, a,
                                                         count, more);
            },
            rows);
        if (failed(status))
            report(withCode("Unable to enumerate address book entries!", status), this);
    } else {
        std::string list = s(node->text(0));
        status = enumerateAll(
            {{VIMSEL_NAME, 1284}, {VIMSEL_ADDRESS, 1028}},
            [&](vimEnumRef* pos, uint16_t n, const vimAttribDesc* a, uint16_t* count,
                vimBool* more) {
                return vim().EnumerateGroupMembers(book.get(), pos, list.c_str(), 1, n, a, count,
                                                   more);
            },
            rows);
        if (failed(status))
            report(withCode("Unable to enumerate group members!", status), this);
    }
    for (const auto& row : rows)
        new QTreeWidgetItem(m_entities, {q(row[0]), q(row[1])});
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
    VIMSTATUS status = VIMSTS_SUCCESS;
    {
        OpenBook book("Private Mailing Lists", &status);
        if (!failed(status)) {
            std::vector<char> buffer(1024, '\0');
            std::strncpy(buffer.data(), name.c_str(), buffer.size() - 1);
            vimAttribDesc attribute{VIMSEL_NAME, 1024, buffer.data()};
            status = vim().CreateAddressBookEntry(book.get(), VIMSEL_GROUP, 1, &attribute);
        }
    }
    if (failed(status)) {
        report("Unable to create new mailing list!", this);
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
        VIMSTATUS status = VIMSTS_SUCCESS;
        {
            OpenBook book(bookName, &status);
            if (!failed(status))
                status = vim().RemoveAddressBookEntry(book.get(), list.c_str());
        }
        if (failed(status)) {
            report("Unable to remove mail list!", this);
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
    VIMSTATUS status = VIMSTS_SUCCESS;
    {
        OpenBook book(bookName, &status);
        if (!failed(status))
            status = vim().RemoveGroupMember(book.get(), list.c_str(), member.c_str());
    }
    if (failed(status)) {
        report("Unable to remove mail list participant!", this);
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

// ---------------------------------------------------------------------------
// TVIMMail.

namespace {
const BackendRegistration registration(BackendKind::Vim,
                                       [] { return std::unique_ptr<TMail>(new TVIMMail); });

bool haveApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Undoes a half-done logon so that the next one starts afresh.
void abandonLogon() {
    VimApi& api = vim();
    if (api.session && api.CloseSession)
        api.CloseSession(api.session);
    api.session = nullptr;
    if (api.Terminate)
        api.Terminate();
    loginDialog().reset();
    api.unload();
}
} // namespace

TVIMMail::TVIMMail() {
    if (haveApplication())
        m_addrBook = std::make_unique<TVIMAddrBook>();
}

TVIMMail::~TVIMMail() = default;

TVIMAddrBook& TVIMMail::addressBookDialog() {
    if (!m_addrBook)
        m_addrBook = std::make_unique<TVIMAddrBook>();
    return *m_addrBook;
}

int TVIMMail::Logon(UiParam uiParam) {
    QWidget* parent = parentWidget(uiParam);
    VimApi& api = vim();
    api.session = nullptr;

    // 1. The cc:Mail folder from the profile.
    platform::Registry registry;
    std::string folder =
        registry.readString(kCcMailProfileKey, "ProgramPath").value_or("No cc:Mail directory");
    // Only a missing value gives the default back; an empty one names no folder and
    // is left to fail at loading the library.
    if (folder == "No cc:Mail directory") {
        report("Unable to locate cc:Mail directory!", parent);
        return code::kLogonFailure;
    }

    // 2. The provider library from that folder (its own companions are found
    // through its run path).
    if (api.loaded())
        abandonLogon(); // a library left from an earlier logon
    std::string libraryPath = folder;
    if (libraryPath.empty() || libraryPath.back() != '/')
        libraryPath += '/';
    libraryPath += kVimLibraryName;
    errno = 0;
    api.handle = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!api.handle) {
        int error = errno;
        if (const char* detail = ::dlerror())
            std::fprintf(stderr, "mail: %s\n", detail);
        report("Unable to load VIM32.DLL\nError code = " + std::to_string(error), parent);
        return code::kVimLibraryMissing;
    }
    // 3. The 21 entry points; a library without them is not one we can use.
    if (!api.resolve()) {
        api.unload();
        report("Unable to load VIM32.DLL\nError code = 127", parent);
        return code::kVimLibraryMissing;
    }

    // 4. to 6.
    VIMSTATUS status = api.Initialize();
    if (failed(status)) {
        report("Unable to initialize VIM!", parent);
        api.unload();
        return code::kLogonFailure;
    }
    // Wider than the 128 characters of old: folders here are often deeper.
    std::vector<char> pathBuffer(4096, '\0'), nameBuffer(1024, '\0');
    status = api.GetDefaultSessionInfo(static_cast<uint16_t>(pathBuffer.size()), pathBuffer.data(),
                                       static_cast<uint16_t>(nameBuffer.size()), nameBuffer.data());
    if (failed(status)) {
        report("Unable to get default settings for VIM session!", parent);
        abandonLogon();
        return code::kLogonFailure;
    }
    std::string path(pathBuffer.data()), name(nameBuffer.data()), password;
    uint16_t needPath = 0, needName = 0, needPassword = 0;
    const std::pair<uint16_t*, std::pair<uint16_t, const char*>> queries[] = {
        {&needPath, {VIMSEL_PATH_REQUIRED, "Unable to determine mail path requirement!"}},
        {&needName, {VIMSEL_NAME_REQUIRED, "Unable to determine mail username requirement!"}},
        {&needPassword,
         {VIMSEL_PASSWORD_REQUIRED, "Unable to determine mail password requirement!"}},
    };
    for (const auto& [flag, query] : queries) {
        if (failed(api.QueryCapability(query.first, 2, flag))) {
            report(query.second, parent);
            abandonLogon();
            return code::kLogonFailure;
        }
    }

    // 7. The login dialog when anything is needed.
    if (needPath || needName || needPassword) {
        if (!haveApplication()) {
            abandonLogon();
            return code::kCancelled;
        }
        if (!loginDialog())
            loginDialog() = std::make_unique<TMailLoginDlg>();
        if (!loginDialog()->ask(needPath, needName, needPassword, path, name, password)) {
            abandonLogon();
            return code::kCancelled;
        }
    }

    // 8.
    vimSession session = nullptr;
    status = api.OpenSession(path.c_str(), name.c_str(), password.c_str(), VIM_VERSION,
                             VIMSEL_CHARSET_IBMPC, &session);
    std::fill(password.begin(), password.end(), '\0');
    if (failed(status)) {
        report(withCode("Unable to Open mail session!", status), parent);
        abandonLogon();
        return code::kLogonFailure;
    }
    api.session = session;
    return code::kSuccess;
}

int TVIMMail::Logoff(UiParam) {
    VimApi& api = vim();
    if (api.session && api.CloseSession)
        api.CloseSession(api.session);
    api.session = nullptr;
    if (api.Terminate)
        api.Terminate();
    loginDialog().reset();
    api.unload();
    return code::kSuccess;
}

int TVIMMail::AddressBook(UiParam uiParam) {
    if (!haveApplication())
        return code::kUserAbort;
    return addressBookDialog().execute(parentWidget(uiParam)) ? code::kSuccess : code::kUserAbort;
}

std::string TVIMMail::recipientAddress() const {
    return m_addrBook ? m_addrBook->selectedAddress() : std::string();
}

std::string TVIMMail::recipientName() const {
    return m_addrBook ? m_addrBook->selectedName() : std::string();
}

void TVIMMail::setRecipient(const std::string& address, const std::string& name) {
    m_address = address;
    m_name = name;
}

// A failure is shown at once and also returned as 3 (the cc:Mail failure code), so
// that the host does not record an unsent animation as sent.
int TVIMMail::Send(const std::string&, const std::string& path, const std::string& name) {
    VimApi& api = vim();
    if (!api.loaded() || !api.session) {
        // Nothing to send through: report it as the first step's failure.
        report(withCode("Unable to create message!", VIMSTS_INVALID_OBJECT));
        return code::kLogonFailure;
    }
    vimMessage message = nullptr;
    VIMSTATUS status = api.CreateMessage(api.session, "VIM_MAIL", &message);
    if (failed(status)) {
        report(withCode("Unable to create message!", status));
        return code::kLogonFailure;
    }

    vimRecipient recipient{};
    recipient.type = VIMSEL_TYPE_ENTITY;
    std::string book = m_addrBook ? m_addrBook->selectedBook() : std::string();
    std::strncpy(recipient.addressBook, book.c_str(), VIM_MAX_BOOK_NAME);
    std::strncpy(recipient.name, m_name.c_str(), VIM_MAX_ENTRY_NAME);
    recipient.address[0] = '\0';
    status = api.SetMessageRecipient(message, VIMSEL_TO, &recipient);
    if (failed(status)) {
        report(withCode("Unable to set recipient information!", status));
        return code::kLogonFailure;
    }

    std::string itemName = name.substr(0, 256);
    std::string itemPath = path.substr(0, 4096);
    status = api.SetMessageItem(message, VIMSEL_ATTACH, nullptr, VIMSEL_NATIVE_FILE,
                                itemName.c_str(), itemPath.c_str());
    if (failed(status)) {
        report(withCode("Unable to attach animation!", status));
        return code::kLogonFailure;
    }

    status = api.SendMessage(message, nullptr, 0);
    if (failed(status)) {
        report(withCode("Unable to send mail message!", status));
        return code::kLogonFailure;
    }
    report("Your animation has been sent!");
    return code::kSuccess;
}

} // namespace mail
