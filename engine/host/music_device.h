#pragma once

#include <cstdint>
#include <string>

namespace engine::host {

// The music sequencer: plays a standard MIDI file from disk.
//
// Devices are named by nonzero ids shared with the movie device (one id space per
// process), so a notification's id tells which device sent it. When a play() that
// asked for notification ends, the device posts kMediaNotifyMessage (sound_device.h)
// once to its window: wParam kSuccessful at the natural end, kAborted when pause()
// or close() ended it early. A later play() asks for a new notification.
class MusicDevice {
public:
    virtual ~MusicDevice() = default;

    // Opens the sequencer on `midiFile`; 0 when it cannot be opened.
    virtual std::uint32_t open(const std::string& midiFile) = 0;
    // Plays from the current position; false when it cannot play.
    virtual bool play(std::uint32_t id, void* notifyWindow) = 0;
    virtual void pause(std::uint32_t id) = 0;
    virtual void close(std::uint32_t id) = 0;
    // Volume word as for SoundDevice: left in the low 16 bits, right in the high.
    virtual void setVolume(std::uint32_t word) = 0;
};

} // namespace engine::host
