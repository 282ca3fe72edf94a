#ifndef GALLERY_AUDIO_MIDI_WRITER_H
#define GALLERY_AUDIO_MIDI_WRITER_H

// A small writer of standard MIDI files (format 1). Times are in ticks from the start of the
// piece; each track keeps its events in time order when it is encoded, with note-offs before
// note-ons at the same tick so that a repeated note is released before it is struck again.

#include <cstdint>
#include <string>
#include <vector>

namespace gallery::midi {

// Appends `value` (at most 0x0FFFFFFF) as a variable-length quantity: seven bits a byte, most
// significant first, the high bit set on every byte but the last.
void putVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);

class Track {
public:
    void trackName(const std::string& name);
    void tempo(std::uint32_t tick, double beatsPerMinute);
    void timeSignature(int numerator, int denominator);
    void keySignature(int sharps, bool minor);
    void program(int channel, int program);
    void controller(int channel, int number, int value);
    // A note from `tick` for `length` ticks (at least 1), velocity 1-127.
    void note(int channel, std::uint32_t tick, std::uint32_t length, int key, int velocity);

    // The track chunk ("MTrk", big-endian length, events with delta times) ending with the
    // End of Track meta event at the last event's time or `endTick`, whichever is later.
    std::vector<std::uint8_t> encode(std::uint32_t endTick = 0) const;
    std::uint32_t lastTick() const;

private:
    struct Event {
        std::uint32_t tick;
        int order; // 0 meta and controls, 1 note-off, 2 note-on
        std::vector<std::uint8_t> bytes;
    };
    void add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes);
    std::vector<Event> m_events;
};

// A whole format 1 file: the "MThd" header with the track count and `division` ticks per
// quarter note, then every track, all ending at the same tick.
std::vector<std::uint8_t> writeFile(const std::vector<Track>& tracks, std::uint16_t division);

} // namespace gallery::midi

#endif // GALLERY_AUDIO_MIDI_WRITER_H
