#ifndef GALLERY_AUDIO_AUDIO_CLIP_H
#define GALLERY_AUDIO_AUDIO_CLIP_H

#include <cstdint>
#include <string>
#include <vector>

namespace gallery {

// One generated sound or music file of the starter gallery.
struct AudioClip {
    std::string name;                // short file-name-safe id, e.g. "chime"
    std::string title;               // caption shown to the user, e.g. "Chime"
    std::vector<std::uint8_t> bytes; // the whole file: RIFF WAVE or standard MIDI file
};

} // namespace gallery

#endif // GALLERY_AUDIO_AUDIO_CLIP_H
