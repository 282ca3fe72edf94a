#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "buffered_reader.h"
#include "import_status.h"
#include "picture_import.h"

namespace zipict {

// Limits on sizes taken from files (the data must also be present in the file
// before anything is allocated): 512 MiB of samples, 64 MiB of MIDI file.
constexpr std::uint64_t kMaxSoundBytes = std::uint64_t(512) << 20;
constexpr std::uint64_t kMaxMusicBytes = std::uint64_t(64) << 20;

// A PCM wave: the format record's fields and the "data" chunk, unchanged.
struct WaveSound {
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t samplesPerSecond = 0;
    std::vector<std::uint8_t> samples;
};

// Reads a RIFF/WAVE file: the "RIFF" chunk of form "WAVE", its "fmt " chunk (at
// least 16 bytes, format tag 1) and, after it, its "data" chunk (not empty).
ImportStatus readWave(ByteSource& source, WaveSound& out);

// Adds the sound at `path` (or in `source`) to the document as a sound object.
ImportOutcome importSound(engine::EngineDocument& document, const std::string& path);
ImportOutcome importSound(engine::EngineDocument& document, ByteSource& source);

// Adds the whole file at `path` (or in `source`), unchecked, as a music object.
// An empty file is refused.
ImportOutcome importMusic(engine::EngineDocument& document, const std::string& path);
ImportOutcome importMusic(engine::EngineDocument& document, ByteSource& source);

} // namespace zipict
