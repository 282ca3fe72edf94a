/*
 * Gives each editor dialog its object name and window caption through one helper; the about box
 * and the long-filename warning also build their contents here.
 */
#include "forms.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "icons.h"

namespace editor::ui {

namespace {

// A null caption leaves the window title unchanged; the object name is always set.
void name(QWidget* form, const char* objectName, const char* caption) {
    form->setObjectName(objectName);
    if (caption) {
        form->setWindowTitle(caption);
    }
}

} // namespace

TpreviewWindow::TpreviewWindow(QWidget* parent) : QDialog(parent) {
    name(this, "previewWindow", "Print Preview");
}

TstageForm::TstageForm(QWidget* parent) : QDialog(parent) {
    name(this, "stageForm", "Stage Properties");
}

TtextPropertiesForm::TtextPropertiesForm(QWidget* parent) : QDialog(parent) {
    name(this, "textPropertiesForm", "Edit Text");
}

TborderPropertiesForm::TborderPropertiesForm(QWidget* parent) : QDialog(parent) {
    name(this, "borderPropertiesForm", "Border Properties");
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    name(this, "AboutBox", "About Zinga");
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    // Takes entry 7 of objectImageList() and draws it at 48 x 48.
    picture->setPixmap(objectImageList()[7].pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    // ZINGA_VERSION has to expand to a string literal, since QStringLiteral wraps it.
    auto* title = new QLabel(QString("<h2>Zinga</h2><p>Version %1</p>"
                                     "<p>Compose animated greetings and send them by e-mail.</p>"
                                     "<p>Copyright &copy; Korvane</p>")
                                 .arg(QStringLiteral(ZINGA_VERSION)),
                             this);
    title->setObjectName("aboutText");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The OK button gets an object name so other code can find it by that name.
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

TWarnLongFilename::TWarnLongFilename(QWidget* parent) : QDialog(parent) {
    name(this, "WarnLongFilename", "Long Filename");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel("The filename is longer than 8 characters.  To ensure compatibility "
                            "with all versions of Windows, the filename will be shortened.",
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    // Kept in a member so callers can read the box's state through doNotShow() after the dialog
    // closes.
    m_doNotShow = new QCheckBox("Do not show this warning again.", this);
    m_doNotShow->setObjectName("doNotShowCheckBox");
    layout->addWidget(m_doNotShow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK accepts the dialog; there is no cancel button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

TIDD_SenderInfo::TIDD_SenderInfo(QWidget* parent) : QDialog(parent) {
    name(this, "IDD_SenderInfo", "Sender Information");
}

} // namespace editor::ui
