#include "address_book_dialog.h"

#include "dialog_support.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace mail {

namespace {

QString local(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}
std::string local(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

constexpr std::size_t kMaxJoinedLength = 180;
constexpr const char* kDeleted = "<deleted>";

QPushButton* makeButton(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// --- TIDD_NewNN

TIDD_NewNN::TIDD_NewNN(QWidget* parent) : QDialog(parent) {
    setObjectName("TIDD_NewNN");
    setWindowTitle("New E-mail Address");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter New NickName:", this));
    m_newText = new QLineEdit(this);
    m_newText->setObjectName("IDC_NewText");
    layout->addWidget(m_newText);
    layout->addWidget(new QLabel("Enter New E-mail Address", this));
    m_newAddr = new QLineEdit(this);
    m_newAddr->setObjectName("IDC_NewAddr");
    layout->addWidget(m_newAddr);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = makeButton("IDC_OK", "&OK", this);
    ok->setDefault(true);
    QPushButton* cancel = makeButton("IDC_CANCEL", "&Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    applyDialogFont(*this);
}

QString TIDD_NewNN::nickname() const {
    return m_newText->text();
}
QString TIDD_NewNN::address() const {
    return m_newAddr->text();
}

// --- TIDD_AddrBook

TIDD_AddrBook::TIDD_AddrBook(TIDD_NewNN& newDialog, QWidget* parent)
    : QDialog(parent), m_newDialog(newDialog) {
    setObjectName("TIDD_AddrBook");
    setWindowTitle("Address Book");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("NickName :", this), 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName("IDC_LIST");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_list, 1, 0, 3, 1);
    grid->addWidget(new QLabel("Address[es]:", this), 0, 1);
    m_addrMemo = new QPlainTextEdit(this);
    m_addrMemo->setObjectName("IDC_AddrMemo");
    grid->addWidget(m_addrMemo, 1, 1);
    grid->addWidget(new QLabel("Notes:", this), 2, 1);
    m_noteMemo = new QPlainTextEdit(this);
    m_noteMemo->setObjectName("IDC_NoteMemo");
    m_noteMemo->setReadOnly(true);
    grid->addWidget(m_noteMemo, 3, 1);
    auto* buttons = new QHBoxLayout;
    m_new = makeButton("IDC_New", "&New", this);
    m_delete = makeButton("IDC_DELETE", "&Delete", this);
    m_send = makeButton("IDC_SEND", "&OK", this);
    m_cancel = makeButton("IDC_CANCEL", "&Cancel", this);
    for (QPushButton* button : {m_new, m_delete, m_send, m_cancel})
        buttons->addWidget(button);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { showEntry(row); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showEntry(m_list->row(item)); });
    connect(m_addrMemo, &QPlainTextEdit::textChanged, this, &TIDD_AddrBook::addressEdited);
    connect(m_new, &QPushButton::clicked, this, &TIDD_AddrBook::newClicked);
    connect(m_delete, &QPushButton::clicked, this, &TIDD_AddrBook::deleteClicked);
    connect(m_send, &QPushButton::clicked, this, &TIDD_AddrBook::sendClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    applyDialogFont(*this);
}

TIDD_AddrBook::~TIDD_AddrBook() = default;

TELMail& TIDD_AddrBook::ensureMailObject() {
    if (!m_mail) {
        m_mail = std::make_unique<TELMail>();
        m_mail->Logon(0);
    }
    return *m_mail;
}

std::string TIDD_AddrBook::acceptedAddresses() const {
    return m_mail ? m_mail->list.acceptedAddresses : std::string();
}

std::string TIDD_AddrBook::acceptedNicknames() const {
    return m_mail ? m_mail->list.acceptedNicknames : std::string();
}

void TIDD_AddrBook::prepare() {
    m_send->setText("&OK");
    m_mail = std::make_unique<TELMail>();
    QWidget* owner = m_owner;
    const int registryCode = m_mail->Logon(0);
    int fileCode = code::kFailure;
    if (registryCode == code::kSuccess) {
        std::error_code error;
        const std::string path = m_mail->nicknameFilePath();
        if (!std::filesystem::exists(path, error)) {
            std::string message;
            if (!writeNicknameFile(path, defaultNicknameList(makerAddresses()), &message)) {
                showMessage(platform::MessageType::Error,
                            "Cannot create the nick name file\n" + path + "\n" + message,
                            platform::buttons::kOK, owner);
            }
        }
    }
    fileCode = m_mail->AddressBook(reinterpret_cast<UiParam>(owner));
    if (registryCode != code::kSuccess || fileCode != code::kSuccess) {
        showPlain("Eudora error: error sending mail", owner);
        m_mail->list.entries().clear();
    }
    refill();
}

void TIDD_AddrBook::refill() {
    m_filling = true;
    m_list->clear();
    for (const NicknameEntry& entry : m_mail->list.entries()) {
        m_list->addItem(local(entry.nickname));
    }
    m_filling = false;
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        showEntry(0);
    } else {
        showEntry(-1);
    }
}

void TIDD_AddrBook::showEntry(int row) {
    if (m_filling)
        return;
    m_filling = true;
    const auto& entries = m_mail ? m_mail->list.entries() : std::vector<NicknameEntry>{};
    if (row >= 0 && static_cast<std::size_t>(row) < entries.size()) {
        m_addrMemo->setPlainText(local(entries[static_cast<std::size_t>(row)].address));
        m_noteMemo->setPlainText(local(entries[static_cast<std::size_t>(row)].note));
    } else {
        m_addrMemo->clear();
        m_noteMemo->clear();
    }
    m_filling = false;
}

void TIDD_AddrBook::addressEdited() {
    if (m_filling || !m_mail)
        return;
    const int row = m_list->currentRow();
    auto& entries = m_mail->list.entries();
    if (row >= 0 && static_cast<std::size_t>(row) < entries.size()) {
        entries[static_cast<std::size_t>(row)].address = local(m_addrMemo->toPlainText());
    }
}

void TIDD_AddrBook::newClicked() {
    if (runDialog(m_newDialog) != QDialog::Accepted || !m_mail)
        return;
    const QString nickname = m_newDialog.nickname();
    m_list->addItem(nickname);
    m_mail->list.add({local(nickname), local(m_newDialog.address()), std::string()});
}

void TIDD_AddrBook::deleteClicked() {
    if (!m_mail || m_list->selectedItems().isEmpty())
        return;
    int answer = showMessage(platform::MessageType::Confirmation,
                             "Are you sure you want to delete the\nselected item(s) from the "
                             "Address Book?",
                             platform::buttons::kYes | platform::buttons::kNo, this);
    if (answer != platform::answer::kYes)
        return;
    auto& entries = m_mail->list.entries();
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected() && static_cast<std::size_t>(row) < entries.size()) {
            entries[static_cast<std::size_t>(row)].nickname = kDeleted;
        }
    }
    std::erase_if(entries, [](const NicknameEntry& entry) { return entry.nickname == kDeleted; });
    refill();
}

void TIDD_AddrBook::sendClicked() {
    if (!m_mail)
        return;
    if (m_list->selectedItems().isEmpty()) {
        showMessage(platform::MessageType::Warning,
                    "Please select a recipient before sending the mail!", platform::buttons::kOK,
                    this);
        return;
    }
    const auto& entries = m_mail->list.entries();
    std::string addresses;
    std::string nicknames;
    int taken = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isSelected() || static_cast<std::size_t>(row) >= entries.size()) {
            continue;
        }
        const NicknameEntry& entry = entries[static_cast<std::size_t>(row)];
        if (taken > 0) {
            addresses += ",";
            nicknames += ",";
        }
        addresses += entry.address;
        nicknames += entry.nickname;
        ++taken;
        if (addresses.size() > kMaxJoinedLength || nicknames.size() > kMaxJoinedLength) {
            showPlain("Too many recipients selected!  Try again\nwith a smaller selection (no "
                      "more than " +
                          std::to_string(taken - 1) + ").",
                      this);
            return;
        }
    }
    m_mail->list.acceptedAddresses = addresses;
    m_mail->list.acceptedNicknames = nicknames;
    accept();
}

void TIDD_AddrBook::done(int result) {
    if (result == QDialog::Accepted && m_mail) {
        const std::string path = m_mail->nicknameFilePath();
        std::string message;
        if (!writeNicknameFile(path, m_mail->list, &message)) {
            showMessage(platform::MessageType::Error,
                        "Cannot write the nick name file\n" + path + "\n" + message,
                        platform::buttons::kOK, this);
        }
    }
    QDialog::done(result);
}

bool TIDD_AddrBook::execute(QWidget* owner) {
    m_owner = owner;
    prepare();
    return runDialog(*this) == QDialog::Accepted;
}

} // namespace mail
