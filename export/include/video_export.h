#pragma once

// Video export: an animation as an MP4 (H.264 Main profile without B-frames,
// yuv420p, AAC-LC sound, the index at the front) or a WebM (VP9 and Opus) file, for
// people who cannot run the player. The pictures are those the player shows, at the
// animation's own timing: each shown picture is one frame lasting its duration in
// thirtieths of a second (time base 1/30 s, variable frame rate; a picture held
// longer than two seconds is repeated every two seconds); the sound track mixes the document's
// sound and music as the player plays them, the music rendered offline with FluidSynth.
//
// Used by `zinga-tool export` and the editor's export. Call it on the thread that owns
// the document while the document does not play: the run uses the process's media
// state (one sound, one music) and installs its own devices until it returns.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct EngineDocument;
}

namespace video_export {

enum class Container {
    Mp4,  // H.264 and AAC
    WebM, // VP9 and Opus
};

enum class AudioTrack {
    Auto,   // a sound track when the document has a sound or a music object
    Always, // always one (silent when nothing plays)
    Never,
};

struct ExportOptions {
    Container container = Container::Mp4;
    // Picture size in pixels; 0 = the stage size. An odd size gets its last column
    // or row repeated (the encoders need even sizes).
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Constant quality, lower is better: H.264 CRF 0-51, VP9 CRF 0-63; -1 = the
    // default (kDefaultMp4Quality, kDefaultWebMQuality).
    int quality = -1;
    AudioTrack audio = AudioTrack::Auto;
    // Played time after which the export stops, in thirtieths of a second.
    // `limitChosen` says the user asked for it: reaching it is then the wanted end;
    // otherwise reaching it fails the export (the animation does not end by itself).
    std::uint64_t maxThirtieths = 5 * 60 * 30;
    bool limitChosen = false;
    // The General MIDI soundfont; empty = the player's (engine::media::defaultSoundFont).
    std::string soundFont;
};

constexpr int kDefaultMp4Quality = 23;
constexpr int kDefaultWebMQuality = 33;
constexpr int kFramesPerSecond = 30; // the time base: thirtieths of a second
constexpr int kSampleRate = 44100;   // the sound track as mixed; WebM's Opus gets 48 kHz

struct ExportProgress {
    double playedSeconds = 0;   // encoded so far
    double expectedSeconds = 0; // the running time found before encoding (0: unknown)
};

// Called after each shown picture is encoded; returning false cancels the export
// (nothing is written).
using ProgressCallback = std::function<bool(const ExportProgress&)>;

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    // The animation had not ended when the time limit (not chosen by the user) or the
    // safety limit on pictures of no duration was reached: choosing a duration helps.
    bool unfinished = false;
    std::string error;                 // when not ok: what went wrong
    std::vector<std::string> warnings; // written anyway: parts left out (a damaged music)
    int pictures = 0;                  // pictures the player showed
    std::uint64_t videoFrames = 0;     // frames in the file
    bool hasAudio = false;
    double seconds = 0; // running time of the file
};

// Writes `document` to `path` through a temporary file in the same folder that is
// renamed into place only when everything was written; on failure or cancel nothing
// is left at `path` (an old file there stays as it was).
ExportResult exportVideo(engine::EngineDocument& document, const std::string& path,
                         const ExportOptions& options, const ProgressCallback& progress = {});

// The container a file name asks for (".mp4", ".m4v", ".webm", any case).
std::optional<Container> containerForPath(std::string_view path);

} // namespace video_export
