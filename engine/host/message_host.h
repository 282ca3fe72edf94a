#pragma once

#include <cstdint>
#include <string>

namespace engine::host {

// The engine never shows anything itself: where it has something to say to the
// user (the loader's "Zinga DLL" messages, the information box) it hands a Message
// to the installed MessageHost. The Qt host shows a box, the command line prints,
// tests record.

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

struct Message {
    MessageType type = MessageType::Information;
    std::string text;
    std::string caption;
    unsigned buttons = buttons::kOK;
    void* parentWindow = nullptr; // host window handle, or null for no owner
};

class MessageHost {
public:
    virtual ~MessageHost() = default;
    // Shows the message and returns the answer code of the button chosen.
    virtual int show(const Message& message) = 0;
};

// The installed host; until one is installed, a host that prints "caption: text"
// to standard error and answers with the first of OK, Yes, Retry, Ignore, All,
// No, Cancel, Abort that the message offers.
MessageHost& messageHost();

// Installs `host` (null restores the standard-error host) and returns the one it
// replaces. The host must outlive its installation.
MessageHost* setMessageHost(MessageHost* host);

// The answer the standard-error host gives for a set of buttons.
int defaultAnswer(unsigned buttonSet);

} // namespace engine::host
