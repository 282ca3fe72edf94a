#pragma once

// A MessageBoxService for tests: records every message and answers from a script.
// While installed (RAII), MessageBox() never shows anything.

#include "message_box.h"

#include <deque>
#include <vector>

namespace platform {

class MessageRecorder final : public MessageBoxService {
public:
    MessageRecorder() { m_previous = setMessageBoxService(this); }
    ~MessageRecorder() override { setMessageBoxService(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Answers for the coming messages, in order; when the script runs out, the
    // default answer for the message's buttons.
    void script(std::initializer_list<int> answers) { m_script.insert(m_script.end(), answers); }

    int show(const MessageRequest& request) override {
        m_messages.push_back(request);
        if (!m_script.empty()) {
            int answerCode = m_script.front();
            m_script.pop_front();
            return answerCode;
        }
        return defaultAnswer(request.buttons);
    }

    const std::vector<MessageRequest>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    MessageBoxService* m_previous = nullptr;
    std::deque<int> m_script;
    std::vector<MessageRequest> m_messages;
};

} // namespace platform
