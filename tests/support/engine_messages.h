#pragma once

// Records the messages the engine would show the user, instead of showing them, for as
// long as it lives (the previous message host comes back when it goes).

#include <string>
#include <vector>

#include "host/message_host.h"

namespace test_support {

class EngineMessageRecorder final : public engine::host::MessageHost {
public:
    EngineMessageRecorder() : m_previous(engine::host::setMessageHost(this)) {}
    ~EngineMessageRecorder() override { engine::host::setMessageHost(m_previous); }
    EngineMessageRecorder(const EngineMessageRecorder&) = delete;
    EngineMessageRecorder& operator=(const EngineMessageRecorder&) = delete;

    int show(const engine::host::Message& message) override {
        messages.push_back(message);
        texts.push_back(message.text);
        return engine::host::answer::kOK;
    }

    std::vector<engine::host::Message> messages; // every message, in order
    std::vector<std::string> texts;              // their texts alone

private:
    engine::host::MessageHost* m_previous;
};

} // namespace test_support
