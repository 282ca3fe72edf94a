#pragma once

// Small helpers the VIM back-end's dialogs share.

#include "dialog_support.h"

#include <QPushButton>
#include <QString>

#include <string>

namespace mail {

inline QPushButton* makeVimButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Texts pass to and from the provider in the local 8-bit encoding.
inline QString q(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<int>(s.size()));
}
inline std::string s(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Every VIM failure is shown at once in a plain box.
inline void report(const std::string& text, QWidget* parent = nullptr) {
    showPlain(text, parent);
}

} // namespace mail
