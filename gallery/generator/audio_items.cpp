// Sounds and music: clips synthesised and written in code (gallery/audio), each brought
// in through the import library as the editor's Import menu would.

#include <cctype>

#include "catalogue.h"
#include "gallery_items.h"

#if ZINGA_GALLERY_HAVE_AUDIO
#include "audio/music.h"
#include "audio/sounds.h"
#endif

namespace gallery {

#if ZINGA_GALLERY_HAVE_AUDIO

namespace {

std::string lowered(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// An emoji that says what the clip is, by words in its name.
char32_t iconFor(const std::string& name, bool music) {
    struct Word {
        const char* word;
        char32_t codePoint;
    };
    static constexpr Word kWords[] = {
        {"birthday", 0x1F382}, {"jingle", 0x1F514},   {"christmas", 0x1F384}, {"merry", 0x1F384},
        {"auld", 0x1F942},     {"lang", 0x1F942},     {"joy", 0x1F3BB},       {"wedding", 0x1F492},
        {"march", 0x1F492},    {"chime", 0x1F390},    {"pop", 0x1F388},       {"whoosh", 0x1F4A8},
        {"bell", 0x1F514},     {"applause", 0x1F44F}, {"clap", 0x1F44F},      {"fanfare", 0x1F3BA},
        {"kiss", 0x1F48B},     {"laugh", 0x1F602},    {"drum", 0x1F941},      {"sparkle", 0x2728},
        {"twinkle", 0x2728},   {"cheer", 0x1F4E3},    {"horn", 0x1F4EF},      {"boing", 0x1F3C0},
        {"ding", 0x1F6CE},     {"harp", 0x1F3BC},     {"magic", 0x1FA84},
    };
    const std::string lower = lowered(name);
    for (const Word& w : kWords) {
        if (lower.find(w.word) != std::string::npos) {
            return w.codePoint;
        }
    }
    return music ? 0x1F3B5 : 0x1F50A; // musical note, speaker
}

// The gallery name of a clip: its title, or a shorter name where the title does not
// fit the label (name + "_SOUND" or "_MUSIC" within 29 characters).
std::string clipName(const AudioClip& clip) {
    static const std::pair<const char*, const char*> kShortNames[] = {
        {"merry_christmas", "Merry Christmas"},
    };
    for (const auto& [key, shortName] : kShortNames) {
        if (clip.name == key) {
            return shortName;
        }
    }
    std::string title = clip.title.empty() ? clip.name : clip.title;
    constexpr std::size_t kLongest = 23;
    while (title.size() > kLongest && title.rfind(' ') != std::string::npos) {
        title.erase(title.rfind(' ')); // whole words only
    }
    return galleryName(title, kLongest);
}

template <typename Make>
std::vector<std::string> writeClips(const GalleryContext& context, const char* folder, bool music,
                                    Make make) {
    std::vector<std::string> names;
    for (const AudioClip& clip : make()) {
        const std::string name = clipName(clip);
        const auto item = music ? musicItem(name, clip.bytes) : soundItem(name, clip.bytes);
        writeGalleryItem(context.root, folder, name, *item,
                         emojiPicture(context, iconFor(clip.name + " " + name, music)));
        names.push_back(name);
    }
    return names;
}

} // namespace

std::vector<std::string> writeSounds(const GalleryContext& context) {
    return writeClips(context, category::kSound, false, makeSounds);
}

std::vector<std::string> writeMusic(const GalleryContext& context) {
    return writeClips(context, category::kMusic, true, makeMusic);
}

#else // built before the audio sources exist: no sound or music items

std::vector<std::string> writeSounds(const GalleryContext&) {
    return {};
}
std::vector<std::string> writeMusic(const GalleryContext&) {
    return {};
}

#endif

} // namespace gallery
