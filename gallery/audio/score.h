#ifndef GALLERY_AUDIO_SCORE_H
#define GALLERY_AUDIO_SCORE_H

// A compact text notation for the gallery's tunes, read into timed notes and chords.
//
// Melody: notes separated by blanks, each a pitch and an optional duration, such as
// "F#4:8." or "Bb4:16"; "r" is a rest. Pitch letters are upper case, "#" raises and "b"
// lowers, the octave number follows the usual convention (C4 is middle C, key 60).
// Durations: 1 whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth; "." adds a half, "t" makes
// a triplet (two thirds). A note without a duration keeps the previous one. A final "~"
// asks for a trill on the note.
//
// Chords: symbols with durations, such as "C:2", "G7:4", "F#m7b5/A:2." or "-:4" for
// silence. Qualities: major (none), "m", "7", "m7", "maj7", "m7b5", "dim"; "/X" names the
// bass note.
//
// In both, "|" marks a bar line and is checked: every bar must fill the bar exactly, except
// the first (a pick-up) and the last, which may be shorter. Any mistake in the notation
// throws std::invalid_argument naming the token, so a wrong tune cannot be written.

#include <cstdint>
#include <string_view>
#include <vector>

namespace gallery::score {

constexpr std::uint32_t kDivision = 480; // ticks per quarter note

struct Note {
    std::uint32_t start = 0, length = 0; // ticks
    int key = -1;                        // MIDI key, -1 for a rest
    bool trill = false;
};

struct Chord {
    std::uint32_t start = 0, length = 0; // ticks
    std::vector<int> pitchClasses;       // root first; empty for silence
    int bass = -1;                       // pitch class of the bass note, -1 for silence
};

std::vector<Note> parseMelody(std::string_view text, std::uint32_t barTicks);
std::vector<Chord> parseChords(std::string_view text, std::uint32_t barTicks);

} // namespace gallery::score

#endif // GALLERY_AUDIO_SCORE_H
