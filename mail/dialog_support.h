#pragma once

// Helpers shared by every dialog and message of the mail library.

#include "mail_backend.h"

#include <platform/message_box.h>

#include <string_view>

class QFont;
class QWidget;
class QDialog;

namespace mail {

// The library's dialog font: the desktop's interface font at 8 points (the
// library names it "MS Sans Serif", size 8). Every form applies it when created.
QFont dialogFont();
void applyDialogFont(QWidget& widget);

// The caption of the library's own message boxes.
inline constexpr const char* kMessageCaption = "Zinga";

// Shows a library message through platform::MessageBox, owned by `parent`.
int showMessage(platform::MessageType type, std::string_view text,
                unsigned buttonSet = platform::buttons::kOK, QWidget* parent = nullptr);
// A plain message box with an OK button.
void showPlain(std::string_view text, QWidget* parent = nullptr);

// Runs a library dialog modally through the replaceable dialog service.
int runDialog(QDialog& dialog);

} // namespace mail
