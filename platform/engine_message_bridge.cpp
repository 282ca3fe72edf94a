#include "engine_message_bridge.h"

#include "message_box.h"

#include <QWidget>

namespace platform {

static_assert(buttons::kYes == engine::host::buttons::kYes &&
              buttons::kHelp == engine::host::buttons::kHelp &&
              answer::kAll == engine::host::answer::kAll);

EngineMessageBridge::EngineMessageBridge() {
    m_previous = engine::host::setMessageHost(this);
}

EngineMessageBridge::~EngineMessageBridge() {
    engine::host::setMessageHost(m_previous);
}

int EngineMessageBridge::show(const engine::host::Message& message) {
    return MessageBox(static_cast<MessageType>(message.type), message.text, message.caption,
                      message.buttons, static_cast<QWidget*>(message.parentWindow));
}

} // namespace platform
