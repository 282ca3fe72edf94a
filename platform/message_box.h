#pragma once

// The one way library and program code shows a message box:
//
//     int answer = platform::MessageBox(platform::MessageType::Confirmation,
//                                       "Delete it?", "Address Book",
//                                       platform::buttons::kYes | platform::buttons::kNo);
//
// The installed MessageBoxService shows it. The standard service shows a Qt
// message box when a QApplication exists and otherwise prints "caption: text" on
// standard error and gives the default answer. Tests install a MessageRecorder
// (message_recorder.h), which keeps every message and answers from a script.

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

enum class MessageType { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Plain = 4 };

namespace buttons {
constexpr unsigned kYes = 1u << 0;
constexpr unsigned kNo = 1u << 1;
constexpr unsigned kOK = 1u << 2;
constexpr unsigned kCancel = 1u << 3;
constexpr unsigned kAbort = 1u << 4;
constexpr unsigned kRetry = 1u << 5;
constexpr unsigned kIgnore = 1u << 6;
constexpr unsigned kAll = 1u << 7;
constexpr unsigned kHelp = 1u << 8;
} // namespace buttons

// The codes a message box returns.
namespace answer {
constexpr int kOK = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kAll = 8;
} // namespace answer

struct MessageRequest {
    MessageType type = MessageType::Plain;
    std::string text;
    std::string caption;
    unsigned buttons = buttons::kOK;
    QWidget* parent = nullptr; // owner window, or null
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the message modally and returns the answer code of the button chosen.
    virtual int show(const MessageRequest& request) = 0;
};

// The installed service (the standard one until another is installed).
MessageBoxService& messageBoxService();
// Installs `service` (null restores the standard one) and returns the one it
// replaces. The service must outlive its installation.
MessageBoxService* setMessageBoxService(MessageBoxService* service);

// The answer given without a user: the first of OK, Yes, Retry, Ignore, All, No,
// Cancel, Abort that the button set offers.
int defaultAnswer(unsigned buttonSet);

// Shows a message through the installed service.
int MessageBox(MessageType type, std::string_view text, std::string_view caption,
               unsigned buttonSet = buttons::kOK, QWidget* parent = nullptr);

// The standard service (Qt when a QApplication exists, else standard error).
MessageBoxService& standardMessageBoxService();

} // namespace platform
