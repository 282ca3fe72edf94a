// Feeds arbitrary bytes to libsndfile through our reading callbacks, and converts
// what it decodes (resampling included). The first byte picks the container the file
// is taken for; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound_convert.h"

// libsndfile 1.2.0 does not free the Vorbis header it began to read when an Ogg
// stream turns out damaged: a few kilobytes per refused file, inside the library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr zipict::SoundFormat kFormats[] = {
        zipict::SoundFormat::Wave, zipict::SoundFormat::Mp3, zipict::SoundFormat::Ogg,
        zipict::SoundFormat::Flac};
    const zipict::SoundFormat format = kFormats[data[0] % 4];
    zipict::MemorySource source({data + 1, size - 1});
    zipict::WaveSound sound;
    std::string notice;
    (void)zipict::convertSound(source, format, sound, notice);
    return 0;
}
