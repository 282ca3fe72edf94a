#include "sound_settings.h"

#include <cstdlib>
#include <filesystem>

namespace engine::media {

std::string defaultSoundFont() {
    if (const char* configured = std::getenv("ZINGA_SOUNDFONT"); configured && *configured) {
        return configured;
    }
    const char* candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                "/usr/share/sounds/sf2/default-GM.sf2"};
    std::error_code error;
    for (const char* candidate : candidates) {
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return candidates[0];
}

} // namespace engine::media
