#pragma once

// Sounds of today's formats (MP3, Ogg Vorbis, Opus, FLAC, and WAVE files of 24 or 32
// bits or floating point), decoded with libsndfile and converted to what the
// document plays: 16-bit PCM, mono or stereo, at most kMaxConvertedRate samples per
// second (higher rates are resampled with libsamplerate; lower ones are kept).
//
// A greeting is mailed, so the converted sound is bounded: at most kMaxSoundSeconds
// and at most kMaxConvertedBytes of samples. A longer sound is shortened to the
// bound, and the import says so (ImportOutcome::notice).

#include <cstdint>
#include <string>

#include "buffered_reader.h"
#include "import_status.h"
#include "picture_import.h"
#include "sound_import.h"

namespace zipict {

constexpr std::uint32_t kMaxConvertedRate = 22050;
constexpr std::uint32_t kMaxSoundSeconds = 180;
// About 95 seconds of stereo at 22050 samples per second.
constexpr std::uint64_t kMaxConvertedBytes = std::uint64_t(8) << 20;
// Sources above this rate or with other than 1 or 2 channels are refused.
constexpr std::uint32_t kMaxSourceRate = 384000;

// Which container the file's ending names; libsndfile is told nothing and finds the
// format itself, except that WAVE files take only PCM and floating-point samples.
enum class SoundFormat { Wave, Mp3, Ogg, Flac };

// Decodes and converts a sound. `notice` says what was shortened (empty otherwise).
ImportStatus convertSound(ByteSource& source, SoundFormat format, WaveSound& out,
                          std::string& notice);

// The sound import behind EfxLoadSound, by the path's ending (letter case ignored):
// ".wav" through the PCM wave reader, and a WAVE file it cannot take (24 or 32 bits,
// floating point) converted; ".mp3", ".ogg", ".oga", ".opus" and ".flac" converted.
// Any other ending is taken as a wave file.
ImportOutcome importSoundFile(engine::EngineDocument& document, const std::string& path);
ImportOutcome importSoundFile(engine::EngineDocument& document, SoundFormat format,
                              ByteSource& source);

// The sound format named by the ending, if any.
bool soundFormatForPath(const std::string& path, SoundFormat& format);

} // namespace zipict
