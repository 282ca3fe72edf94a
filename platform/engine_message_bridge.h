#pragma once

// Shows the engine's messages through the platform message box service:
//
//     platform::EngineMessageBridge bridge;   // installs itself
//     ...                                     // engine messages now show as boxes
//
// The message types, button sets and answer codes of the two are the same. The
// bridge's users need none of the engine's headers: it installs its own message host.

#include <memory>

namespace platform {

class EngineMessageBridge final {
public:
    EngineMessageBridge();
    ~EngineMessageBridge();
    EngineMessageBridge(const EngineMessageBridge&) = delete;
    EngineMessageBridge& operator=(const EngineMessageBridge&) = delete;

private:
    class Host;
    std::unique_ptr<Host> m_host;
};

} // namespace platform
