#pragma once

#include <cstdint>
#include <span>

namespace engine::host {

// Messages the media devices post to the window that asked to be notified. They
// arrive on that window's thread as ordinary posted messages.
constexpr std::uint32_t kMediaNotifyMessage = 0x3B9; // wParam: notify code, lParam: device id
constexpr std::uint32_t kWaveDoneMessage = 0x3BD;    // wParam: the device handle, lParam: 0

// Codes carried in wParam of kMediaNotifyMessage.
namespace notify_code {
constexpr std::uint32_t kSuccessful = 1; // played to its end
constexpr std::uint32_t kSuperseded = 2;
constexpr std::uint32_t kAborted = 4; // closed or paused before its end
constexpr std::uint32_t kFailure = 8;
} // namespace notify_code

// The PCM layout of the samples a sound plays (interleaved, little-endian; 8-bit
// samples unsigned, 16-bit signed).
struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

// The wave output: one voice that plays one buffer of samples.
//
// Completion: when the buffer written has played to its end, or when reset() cuts
// it short, the device posts kWaveDoneMessage once to the window given to open(),
// with the handle open() returned. pause(), restart() and close() post nothing.
//
// Volume word: left channel in the low 16 bits, right in the high 16 bits, each
// 0 (silent) to 0xFFFF (full).
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // Opens the output for `format` and returns a nonzero handle that no earlier
    // open returned; 0 when no output can be had for it (the device is then not open).
    virtual std::uint32_t open(const PcmFormat& format, void* notifyWindow) = 0;
    // Queues the samples (copied; the caller may free them at once) and plays them.
    virtual bool write(std::span<const std::uint8_t> samples) = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    // Stops at once. True when a buffer was still playing: it counts as done and its
    // completion is posted (see Completion).
    virtual bool reset() = 0;
    virtual void close() = 0;
    // The current volume word, or false when it cannot be read.
    virtual bool volume(std::uint32_t& word) = 0;
    virtual void setVolume(std::uint32_t word) = 0;
};

} // namespace engine::host
