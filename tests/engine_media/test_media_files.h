#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media_test {

// A standard MIDI file (format 0) playing `notes` quarter notes of middle C on a
// piano at 120 beats per minute.
std::vector<std::uint8_t> midiFile(int notes);

// An uncompressed AVI clip: `frames` frames of width x height, 24-bit, at `fps`;
// frame i is filled with the colour (i * 40, 255 - i * 40, 128).
std::vector<std::uint8_t> aviFile(int width, int height, int frames, int fps);

// Samples of a 440 Hz square wave: mono, 8-bit unsigned, 11025 Hz.
std::vector<std::uint8_t> squareWave(double seconds);

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace media_test
