#pragma once

#include <cstdint>

#include "../host/playback_host.h"
#include "object_ops.h"

namespace engine {

struct EngineDocument;
struct EngineObject;

// Sound, music and movie output: the process-wide state behind the WAVE, MIDI and
// MOVY objects and the rules by which their `update` starts and stops the devices
// installed in engine/host/media_devices.h.
//
// At most one sound, one music and one movie play at a time in the whole process;
// two documents playing at once share them. All of this runs on the user-interface
// thread: device completions arrive as posted messages (kWaveDoneMessage,
// kMediaNotifyMessage) that the playback window hands to onWaveDone() and
// onMediaNotify().

// ConditionFlags bits the ends of media set.
namespace media_condition {
constexpr std::uint32_t kSoundEnded = 0x08;
constexpr std::uint32_t kMusicEnded = 0x10;
constexpr std::uint32_t kMovieEnded = 0x20;
} // namespace media_condition

// ---- object operations (slots of ObjectOps) --------------------------------------

// `update` of WAVE, MIDI and MOVY objects: starts or stops the device when
// should-play and is-playing differ. Completions go to the object's document's
// playback window. Movies also follow their instance's position every tick.
void soundUpdate(EngineObject& object, UpdateContext& context);
void musicUpdate(EngineObject& object, UpdateContext& context);
void movieUpdate(EngineObject& object, UpdateContext& context);
// `init` of MOVY: sets the type, makes the single instance the setters move, and
// loads the movie driver. `destroy` of MOVY: closes the movie device, deletes the
// temporary file and frees the object's data.
void movieInit(EngineObject& object);
void movieDestroy(EngineObject& object);

// Fills the media slots of a WAVE, MIDI or MOVY operation table; other tags are
// left as they are.
void installMediaOperations(ObjectOps& ops, std::uint32_t typeTag);

// Gives a document's WAVE, MIDI and MOVY objects the media operations where their
// tables still hold the base `update` (a table made without them). Hosts call it
// after loading; objects that already have them are left alone.
void installMediaOperations(EngineDocument& document);

// ---- notifications and playback control -----------------------------------------

// kWaveDoneMessage from wave device `handle` in `document`'s playback window: sets
// kSoundEnded; unless the engine caused the completion itself (or the device has
// already been closed), resets and closes the wave device.
void onWaveDone(EngineDocument& document, std::uint32_t handle);
// kMediaNotifyMessage from device `deviceId`: the movie's end (kMovieEnded) or the
// music's (kMusicEnded). Ignored entirely after closeMidi().
void onMediaNotify(EngineDocument& document, std::uint32_t deviceId);
// True once closeMidi() has shut music down: the window then ignores notifications.
bool mediaNotificationsIgnored();

// Pause and resume of playback: music, sound and movie are paused and played on.
void pauseMedia();
void resumeMedia();
// Stop of playback: the ends of sound, music and movie are handled as if each had
// finished, and every device is closed.
void stopMedia(EngineDocument& document);

// VOLS: volume 0-255, balance 0-255 (128 = centre). Sent to the open wave device,
// and to the music while it plays, only when the resulting word changed.
void setMediaVolume(std::uint8_t volume, std::uint8_t balance);
// The volume word VOLS sends for `volume` and `balance` at `baseVolume`: left
// channel in the low 16 bits, right in the high.
std::uint32_t volumeWord(std::uint8_t volume, std::uint8_t balance, std::uint8_t baseVolume);

// Closes the music for good at program end (EfxCloseMidi): when music plays, stops
// it and from then on ignores every media notification.
void closeMidi();

// What waits test: a wave device is open / music plays / a movie plays.
bool soundPlaying();
bool musicPlaying();
bool moviePlaying();

// The media state as the playback clock sees it. Hosts that play sound install it
// with host::setMediaHost(&mediaStateHost()) next to their devices.
host::MediaHost& mediaStateHost();

// ---- inspection, for hosts and tests -----------------------------------------------

struct MediaStateView {
    std::uint32_t waveHandle = 0;
    bool ignoreNextWaveEnd = false;
    std::uint8_t baseVolume = 255;
    std::uint32_t lastVolume = 0;
    bool baseVolumeRead = false;
    std::uint32_t musicId = 0;
    bool musicPlaying = false;
    bool musicStoppedByEngine = false;
    std::uint32_t movieId = 0;
    bool moviePlaying = false;
    void* movieWindow = nullptr;
    bool ignoreNextMovieEnd = false;
    bool musicShutDown = false;
};
MediaStateView mediaState();
// Forgets all media state without touching any device (tests start each case here).
void resetMediaState();

} // namespace engine
