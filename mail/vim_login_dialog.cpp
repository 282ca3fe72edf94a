#include "vim_login_dialog.h"

#include "vim_dialog_support.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace mail {

TMailLoginDlg::TMailLoginDlg() {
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
    auto* ok = makeVimButton("&OK", "OKButton", this);
    ok->setDefault(true);
    auto* cancel = makeVimButton("&Cancel", "CancelButton", this);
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

bool TMailLoginDlg::ask(bool needPath, bool needName, bool needPassword, std::string& path,
                        std::string& name, std::string& password) {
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

} // namespace mail
