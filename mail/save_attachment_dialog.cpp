#include "save_attachment_dialog.h"

#include "dialog_support.h"

namespace mail {

TSaveAtt::TSaveAtt(QWidget* parent) : QDialog(parent) {
    setObjectName("TSaveAtt");
    setWindowTitle("Save Files");
    applyDialogFont(*this);
}

std::optional<std::string> TSaveAtt::execute(platform::FileDialogRequest request) {
    if (!request.parent)
        request.parent = parentWidget();
    return platform::dialogService().saveFile(request);
}

} // namespace mail
