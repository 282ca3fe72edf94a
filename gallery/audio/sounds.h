#ifndef GALLERY_AUDIO_SOUNDS_H
#define GALLERY_AUDIO_SOUNDS_H

#include <vector>

#include "audio_clip.h"

namespace gallery {

// The gallery's sound effects, synthesised here: each a PCM RIFF WAVE file, mono 16-bit at
// 22050 samples per second, between 0.3 and 3 seconds long, peak-normalised without clipping.
// The output is the same on every call.
std::vector<AudioClip> makeSounds();

} // namespace gallery

#endif // GALLERY_AUDIO_SOUNDS_H
