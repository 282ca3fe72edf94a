#include "engine_message_bridge.h"

#include "host/message_host.h"
#include "message_box.h"

#include <QWidget>

namespace platform {

static_assert(buttons::kYes == engine::host::buttons::kYes &&
              buttons::kHelp == engine::host::buttons::kHelp &&
              answer::kAll == engine::host::answer::kAll);

class EngineMessageBridge::Host final : public engine::host::MessageHost {
public:
    Host() : m_previous(engine::host::setMessageHost(this)) {}
    ~Host() override { engine::host::setMessageHost(m_previous); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    int show(const engine::host::Message& message) override {
        return MessageBox(static_cast<MessageType>(message.type), message.text, message.caption,
                          message.buttons, static_cast<QWidget*>(message.parentWindow));
    }

private:
    engine::host::MessageHost* m_previous;
};

EngineMessageBridge::EngineMessageBridge() : m_host(std::make_unique<Host>()) {}

EngineMessageBridge::~EngineMessageBridge() = default;

} // namespace platform
