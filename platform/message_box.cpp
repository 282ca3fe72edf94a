#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

class StandardMessageBoxService final : public MessageBoxService {
public:
    int show(const MessageRequest& request) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
            return defaultAnswer(request.buttons);
        }
        QMessageBox box(request.parent);
        box.setWindowTitle(QString::fromLocal8Bit(request.caption.c_str()));
        box.setText(QString::fromLocal8Bit(request.text.c_str()));
        switch (request.type) {
        case MessageType::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageType::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageType::Information: box.setIcon(QMessageBox::Information); break;
        case MessageType::Confirmation: box.setIcon(QMessageBox::Question); break;
        case MessageType::Plain: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Choice {
            unsigned button;
            QMessageBox::StandardButton standard;
            int code;
        };
        const Choice choices[] = {
            {buttons::kYes, QMessageBox::Yes, answer::kYes},
            {buttons::kNo, QMessageBox::No, answer::kNo},
            {buttons::kOK, QMessageBox::Ok, answer::kOK},
            {buttons::kCancel, QMessageBox::Cancel, answer::kCancel},
            {buttons::kAbort, QMessageBox::Abort, answer::kAbort},
            {buttons::kRetry, QMessageBox::Retry, answer::kRetry},
            {buttons::kIgnore, QMessageBox::Ignore, answer::kIgnore},
            {buttons::kAll, QMessageBox::YesToAll, answer::kAll},
            {buttons::kHelp, QMessageBox::Help, 0},
        };
        unsigned set = request.buttons ? request.buttons : buttons::kOK;
        for (const Choice& choice : choices) {
            if (set & choice.button) {
                QPushButton* button = box.addButton(choice.standard);
                if (choice.button == buttons::kAll)
                    button->setText(QObject::tr("&All"));
            }
        }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const Choice& choice : choices) {
            if ((set & choice.button) && clicked == box.button(choice.standard) && choice.code) {
                return choice.code;
            }
        }
        // Closed without a button: Cancel when offered, else the default answer.
        return (set & buttons::kCancel) ? answer::kCancel : defaultAnswer(set);
    }
};

StandardMessageBoxService g_standard;
std::atomic<MessageBoxService*> g_service{nullptr};

} // namespace

MessageBoxService& standardMessageBoxService() {
    return g_standard;
}

MessageBoxService& messageBoxService() {
    MessageBoxService* service = g_service.load();
    return service ? *service : g_standard;
}

MessageBoxService* setMessageBoxService(MessageBoxService* service) {
    return g_service.exchange(service);
}

int defaultAnswer(unsigned buttonSet) {
    struct Choice {
        unsigned button;
        int code;
    };
    constexpr Choice order[] = {
        {buttons::kOK, answer::kOK},         {buttons::kYes, answer::kYes},
        {buttons::kRetry, answer::kRetry},   {buttons::kIgnore, answer::kIgnore},
        {buttons::kAll, answer::kAll},       {buttons::kNo, answer::kNo},
        {buttons::kCancel, answer::kCancel}, {buttons::kAbort, answer::kAbort}};
    for (const Choice& choice : order) {
        if (buttonSet & choice.button)
            return choice.code;
    }
    return answer::kOK;
}

int MessageBox(MessageType type, std::string_view text, std::string_view caption,
               unsigned buttonSet, QWidget* parent) {
    MessageRequest request;
    request.type = type;
    request.text = std::string(text);
    request.caption = std::string(caption);
    request.buttons = buttonSet;
    request.parent = parent;
    return messageBoxService().show(request);
}

} // namespace platform
