#pragma once

// TMailLoginDlg, "Mail Login": asks for what the VIM provider needs to open a session
// (log-in name, password, post-office path).

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace mail {

class TMailLoginDlg : public QDialog {
public:
    TMailLoginDlg();

    // Shows the dialog; false on "&Cancel". Only the fields whose flag is set are
    // enabled, and only their texts are taken.
    bool ask(bool needPath, bool needName, bool needPassword, std::string& path, std::string& name,
             std::string& password);

private:
    QLabel* m_nameLabel;
    QLabel* m_passwordLabel;
    QLabel* m_pathLabel;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_path;
};

} // namespace mail
