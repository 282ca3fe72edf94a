#pragma once

// The editor's smaller windows, created once at start-up in their fixed order and
// reused. The gallery has its own header; the stage, text and border windows get their
// contents with the parts of the editor that use them; here they exist with their names
// and captions.

#include <QDialog>
#include <QWidget>

#include "gallery_form.h"

class QCheckBox;

namespace editor::ui {

class TpreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit TpreviewWindow(QWidget* parent);
};

class TstageForm : public QDialog {
    Q_OBJECT
public:
    explicit TstageForm(QWidget* parent);
};

class TtextPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TtextPropertiesForm(QWidget* parent);
};

class TborderPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TborderPropertiesForm(QWidget* parent);
};

// The about box: the program's name, version and maker.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent);
};

// "Long Filename": the warning a save shows before it shortens a long name. File names
// are never shortened on this system, so the warning is made but never shown.
class TWarnLongFilename : public QDialog {
    Q_OBJECT
public:
    explicit TWarnLongFilename(QWidget* parent);
    QCheckBox* doNotShow() const { return m_doNotShow; }

private:
    QCheckBox* m_doNotShow;
};

class TIDD_SenderInfo : public QDialog {
    Q_OBJECT
public:
    explicit TIDD_SenderInfo(QWidget* parent);
};

} // namespace editor::ui
