#include "message_host.h"

#include <atomic>
#include <cstdio>

namespace engine::host {
namespace {

class StandardErrorHost final : public MessageHost {
public:
    int show(const Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
        return defaultAnswer(message.buttons);
    }
};

StandardErrorHost g_standardError;
std::atomic<MessageHost*> g_host{nullptr};

} // namespace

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
        if (buttonSet & choice.button) {
            return choice.code;
        }
    }
    return answer::kOK;
}

MessageHost& messageHost() {
    MessageHost* host = g_host.load();
    return host ? *host : g_standardError;
}

MessageHost* setMessageHost(MessageHost* host) {
    return g_host.exchange(host);
}

} // namespace engine::host
