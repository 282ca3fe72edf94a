#pragma once

#include <QEvent>

#include <cstdint>

namespace engine::qt {

// A message of the engine posted to a window: the end of playback, link clicks and
// pointer moves to the playback window's owner (0x400-0x403), and the media
// devices' notifications to the playback window (0x3B9, 0x3BD). One event type
// carries them all.
class EngineMessageEvent final : public QEvent {
public:
    EngineMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    // The registered type of these events.
    static QEvent::Type eventType();

    std::uint32_t message() const { return m_message; }
    std::uintptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

private:
    std::uint32_t m_message;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
};

} // namespace engine::qt
