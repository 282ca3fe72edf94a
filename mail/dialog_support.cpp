#include "dialog_support.h"

#include <platform/dialogs.h>

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace mail {

QFont dialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

void applyDialogFont(QWidget& widget) {
    widget.setFont(dialogFont());
}

int showMessage(platform::MessageType type, std::string_view text, unsigned buttonSet,
                QWidget* parent) {
    return platform::MessageBox(type, text, kMessageCaption, buttonSet, parent);
}

void showPlain(std::string_view text, QWidget* parent) {
    showMessage(platform::MessageType::Plain, text, platform::buttons::kOK, parent);
}

int runDialog(QDialog& dialog) {
    return platform::runModal(dialog);
}

} // namespace mail
