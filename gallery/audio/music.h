#ifndef GALLERY_AUDIO_MUSIC_H
#define GALLERY_AUDIO_MUSIC_H

#include <vector>

#include "audio_clip.h"

namespace gallery {

// The gallery's music tracks: public-domain melodies with a simple accompaniment, each a
// standard MIDI file of format 1 (a tempo track, then melody, chord and bass tracks on their
// own channels with General MIDI programs), 15 to 40 seconds long. The output is the same on
// every call.
std::vector<AudioClip> makeMusic();

} // namespace gallery

#endif // GALLERY_AUDIO_MUSIC_H
