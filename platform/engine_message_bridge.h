#pragma once

// Shows the engine's messages through the platform message box service:
//
//     platform::EngineMessageBridge bridge;   // installs itself
//     ...                                     // engine messages now show as boxes
//
// The message types, button sets and answer codes of the two are the same.

#include <engine/host/message_host.h>

namespace platform {

class EngineMessageBridge final : public engine::host::MessageHost {
public:
    EngineMessageBridge();
    ~EngineMessageBridge() override;
    EngineMessageBridge(const EngineMessageBridge&) = delete;
    EngineMessageBridge& operator=(const EngineMessageBridge&) = delete;

    int show(const engine::host::Message& message) override;

private:
    engine::host::MessageHost* m_previous = nullptr;
};

} // namespace platform
