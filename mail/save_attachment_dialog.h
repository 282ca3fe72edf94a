#pragma once

// TSaveAtt (caption "Save Files"): holds the save-file dialog of the manual send.
// Created once per mail instance; the file dialog itself goes through the
// replaceable dialog service.

#include <platform/dialogs.h>

#include <QDialog>

#include <optional>
#include <string>

namespace mail {

class TSaveAtt final : public QDialog {
    Q_OBJECT
public:
    explicit TSaveAtt(QWidget* parent = nullptr);

    // Shows the save-file dialog; the chosen path or nullopt on cancel.
    std::optional<std::string> execute(platform::FileDialogRequest request);
};

} // namespace mail
