#include "mapi_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zmapi {

namespace {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
std::string s(const QString& q) {
    return q.trimmed().toStdString();
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

bool canShowWindows() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::optional<LogonAnswer> runLogonDialog(QWidget* parent, const Account& current,
                                          const std::string& password) {
    QDialog dialog(parent);
    dialog.setObjectName("zmapiLogonDialog");
    dialog.setWindowTitle("Mail Account");
    auto* url = edit("smtpUrlEdit", &dialog);
    url->setPlaceholderText("smtps://mail.example.com:465");
    url->setText(q(current.smtpUrl));
    auto* user = edit("userEdit", &dialog);
    user->setText(q(current.user));
    auto* from = edit("fromEdit", &dialog);
    from->setPlaceholderText("Jane Doe <jane@example.com>");
    from->setText(q(current.from));
    auto* pass = edit("passwordEdit", &dialog);
    pass->setEchoMode(QLineEdit::Password);
    pass->setText(q(password));
    auto* status = new QLabel(&dialog);
    status->setObjectName("statusLabel");

    auto* form = new QFormLayout;
    form->addRow("SMTP server (URL):", url);
    form->addRow("User name:", user);
    form->addRow("From address:", from);
    form->addRow("Password:", pass);
    auto* ok = button("&OK", "okButton", &dialog);
    ok->setDefault(true);
    auto* cancel = button("&Cancel", "cancelButton", &dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("The mail account used to send messages.", &dialog));
    layout->addLayout(form);
    layout->addWidget(status);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        QString u = url->text().trimmed();
        if (!u.startsWith("smtp://", Qt::CaseInsensitive) &&
            !u.startsWith("smtps://", Qt::CaseInsensitive)) {
            status->setText("The server URL must begin with smtp:// or smtps://.");
            return;
        }
        if (bareAddress(s(from->text())).find('@') == std::string::npos) {
            status->setText("Please enter the address your mail is sent from.");
            return;
        }
        dialog.accept();
    });
    if (current.complete())
        pass->setFocus();

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    LogonAnswer answer;
    answer.account.smtpUrl = s(url->text());
    answer.account.user = s(user->text());
    answer.account.from = s(from->text());
    answer.password = pass->text().toStdString();
    return answer;
}

std::optional<std::vector<Contact>> runAddressDialog(QWidget* parent, const std::string& caption,
                                                     const std::vector<Contact>& preset,
                                                     bool allowPick) {
    std::vector<Contact> contacts = loadContacts();
    QDialog dialog(parent);
    dialog.setObjectName("zmapiAddressDialog");
    dialog.setWindowTitle(caption.empty() ? QString("Address Book") : q(caption));
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName("contactList");
    list->setColumnCount(2);
    list->setHeaderLabels({"Name", "Address"});
    list->setRootIsDecorated(false);
    list->setSelectionMode(allowPick ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::NoSelection);
    auto addRow = [&](const Contact& c) {
        auto* item = new QTreeWidgetItem(list, {q(c.name), q(c.address)});
        for (const Contact& p : preset)
            if (p.address == c.address)
                item->setSelected(true);
        return item;
    };
    for (const Contact& c : contacts)
        addRow(c);

    auto* name = edit("nameEdit", &dialog);
    name->setPlaceholderText("Name");
    auto* address = edit("addressEdit", &dialog);
    address->setPlaceholderText("name@example.com");
    auto* add = button("&Add Contact", "addContactButton", &dialog);
    auto* status = new QLabel(&dialog);
    status->setObjectName("statusLabel");
    auto* addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(name);
    addRowLayout->addWidget(address);
    addRowLayout->addWidget(add);

    auto* ok = button("&OK", "okButton", &dialog);
    ok->setDefault(true);
    auto* cancel = button("&Cancel", "cancelButton", &dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addLayout(addRowLayout);
    layout->addWidget(status);
    layout->addLayout(buttons);

    QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
        Contact c{s(name->text()), bareAddress(s(address->text()))};
        if (c.address.find('@') == std::string::npos) {
            status->setText("Please enter an e-mail address.");
            return;
        }
        if (c.name.empty())
            c.name = c.address;
        contacts.push_back(c);
        if (saveContacts(contacts) != ProfileStatus::Ok)
            status->setText("The contact could not be saved.");
        else
            status->clear();
        auto* item = addRow(c);
        if (allowPick) {
            list->clearSelection();
            item->setSelected(true);
        }
        name->clear();
        address->clear();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, [&] {
        if (allowPick)
            dialog.accept();
    });

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<Contact> chosen;
    if (allowPick) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->isSelected())
                chosen.push_back({s(item->text(0)), s(item->text(1))});
        }
    }
    return chosen;
}

bool runComposeWindow(QWidget* parent, const ComposeFields& fields,
                      const std::function<std::string(const ComposeFields&)>& send) {
    QDialog window(parent);
    window.setObjectName("zmapiComposeWindow");
    window.setWindowTitle("New Message");
    window.resize(560, 420);
    auto* to = edit("toEdit", &window);
    to->setText(q(fields.to));
    auto* cc = edit("ccEdit", &window);
    cc->setText(q(fields.cc));
    auto* subject = edit("subjectEdit", &window);
    subject->setText(q(fields.subject));
    auto* body = new QPlainTextEdit(&window);
    body->setObjectName("bodyEdit");
    body->setPlainText(q(fields.body));
    auto* attachments = new QListWidget(&window);
    attachments->setObjectName("attachmentList");
    attachments->setMaximumHeight(60);
    for (const std::string& n : fields.attachmentNames)
        attachments->addItem(q(n));
    auto* status = new QLabel(&window);
    status->setObjectName("statusLabel");

    auto* form = new QFormLayout;
    form->addRow("To:", to);
    form->addRow("Cc:", cc);
    form->addRow("Subject:", subject);
    auto* sendButton = button("&Send", "sendButton", &window);
    sendButton->setDefault(true);
    auto* cancel = button("&Cancel", "cancelButton", &window);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status, 1);
    buttons->addWidget(sendButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addWidget(body, 1);
    layout->addWidget(new QLabel("Attachments:", &window));
    layout->addWidget(attachments);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    QObject::connect(sendButton, &QPushButton::clicked, &window, [&] {
        ComposeFields edited = fields;
        edited.to = s(to->text());
        edited.cc = s(cc->text());
        edited.subject = s(subject->text());
        edited.body = body->toPlainText().toStdString();
        status->setText("Sending...");
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string problem = send(edited);
        QApplication::restoreOverrideCursor();
        if (problem.empty())
            window.accept();
        else
            status->setText(q(problem));
    });
    if (fields.to.empty())
        to->setFocus();
    else
        body->setFocus();
    return window.exec() == QDialog::Accepted;
}

} // namespace zmapi
