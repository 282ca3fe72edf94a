#include "media_state.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "../host/media_devices.h"
#include "engine_document.h"
#include "engine_object.h"
#include "four_cc.h"
#include "media_file.h"

namespace engine {
namespace {

// No computation of volumeWord() yields this (each half is at most 255 x 255).
constexpr std::uint32_t kNoVolumeYet = 0xFFFFFFFFu;

// One copy for the whole process. Changed only on the user-interface thread.
struct MediaState {
    std::uint32_t waveHandle = 0; // the open wave device, 0 = none
    bool ignoreNextWaveEnd = false;
    std::uint8_t baseVolume = 255;
    bool baseVolumeRead = false;
    std::uint32_t lastVolume = kNoVolumeYet;

    std::uint32_t musicId = 0;
    bool musicPlaying = false;
    bool musicStoppedByEngine = false;
    void* musicWindow = nullptr; // where the music's notifications go

    std::uint32_t movieId = 0;
    std::uint32_t closedMovieId = 0; // so its late notification is still known as a movie's
    bool moviePlaying = false;
    void* movieWindow = nullptr;       // the movie's child window
    void* movieNotifyWindow = nullptr; // where the movie's notifications go
    const EngineObject* movieObject = nullptr;
    bool ignoreNextMovieEnd = false;

    bool musicShutDown = false;
};

MediaState g_state;

std::uint32_t bothChannels(std::uint8_t baseVolume) {
    const std::uint32_t channel = std::uint32_t(baseVolume) * 256;
    return channel | channel << 16;
}

// ---- sound -------------------------------------------------------------------------

// Stops and closes the wave device, restoring the volume found at the first open.
// A reset that cuts a sound short makes the device post its completion, which the
// flag tells onWaveDone() to ignore.
void closeWaveDevice() {
    if (g_state.waveHandle == 0) {
        return;
    }
    if (host::SoundDevice* device = host::soundDevice()) {
        if (device->reset()) {
            g_state.ignoreNextWaveEnd = true;
        }
        device->setVolume(bothChannels(g_state.baseVolume));
        device->close();
    }
    g_state.waveHandle = 0;
}

// The samples a WAVE object plays: its header's range of its data when that range
// lies inside the data, else the whole data.
std::span<const std::uint8_t> waveSamples(const EngineObject& object) {
    const std::span<const std::uint8_t> data(object.data);
    const WaveHeader& header = object.waveHeader;
    if (header.length > 0 && header.offset <= data.size() &&
        header.length <= data.size() - header.offset) {
        return data.subspan(header.offset, header.length);
    }
    return data;
}

void startSound(EngineObject& object) {
    const auto samples = waveSamples(object);
    if (samples.empty()) {
        return; // is-playing stays 0: the next tick looks again
    }
    closeWaveDevice();
    host::SoundDevice* device = host::soundDevice();
    const host::PcmFormat format{
        .channels = object.waveFormat.channels,
        .samplesPerSecond = object.waveFormat.samplesPerSecond,
        .bitsPerSample = object.waveFormat.bitsPerSample,
        .blockAlign = object.waveFormat.blockAlign,
    };
    void* window = object.document ? object.document->playbackWindow : nullptr;
    const std::uint32_t handle = device ? device->open(format, window) : 0;
    if (handle == 0) {
        return; // retried next tick
    }
    g_state.waveHandle = handle;
    if (!g_state.baseVolumeRead) {
        std::uint32_t word = 0;
        if (device->volume(word)) {
            g_state.baseVolume = std::uint8_t((word & 0xFFFF) >> 8);
            g_state.baseVolumeRead = true;
        }
    }
    device->write(samples);
    object.isPlaying = object.shouldPlay;
}

// ---- music -------------------------------------------------------------------------

// What the closed device still posts names a device that is no longer the music's,
// so onMediaNotify() only sets its condition bit.
void closeMusic() {
    if (g_state.musicId != 0) {
        if (host::MusicDevice* device = host::musicDevice()) {
            device->close(g_state.musicId);
        }
        g_state.musicId = 0;
    }
    g_state.musicStoppedByEngine = false;
    g_state.musicPlaying = false;
}

void startMusic(EngineObject& object) {
    if (g_state.musicPlaying) {
        closeMusic();
    }
    host::MusicDevice* device = host::musicDevice();
    if (!device) {
        return;
    }
    const std::uint32_t id = device->open(object.temporaryFile);
    if (id == 0) {
        return;
    }
    g_state.musicId = id;
    g_state.musicPlaying = true;
    g_state.musicWindow = object.document ? object.document->playbackWindow : nullptr;
    if (!device->play(id, g_state.musicWindow)) {
        device->close(id);
        g_state.musicId = 0;
        g_state.musicPlaying = false;
    }
}

// ---- movie -------------------------------------------------------------------------

void closeMovie() {
    if (g_state.movieId != 0) {
        if (host::MovieDevice* device = host::movieDevice()) {
            device->close(g_state.movieId);
        }
        g_state.closedMovieId = g_state.movieId;
        g_state.movieId = 0;
    }
    g_state.ignoreNextMovieEnd = false;
    g_state.moviePlaying = false;
    g_state.movieWindow = nullptr;
    g_state.movieObject = nullptr;
}

void startMovie(EngineObject& object) {
    if (g_state.moviePlaying) {
        closeMovie();
    }
    host::MovieDevice* device = host::movieDevice();
    if (!device) {
        return;
    }
    void* window = object.document ? object.document->playbackWindow : nullptr;
    const std::uint32_t id = device->open(object.temporaryFile, window);
    if (id == 0) {
        return;
    }
    g_state.movieId = id;
    g_state.moviePlaying = true;
    g_state.movieObject = &object;
    g_state.movieNotifyWindow = window;
    device->show(id);
    g_state.movieWindow = device->window(id);
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (device->sourceSize(id, width, height)) {
        object.width = std::uint16_t(std::clamp<std::int32_t>(width, 0, 0xFFFF));
        object.height = std::uint16_t(std::clamp<std::int32_t>(height, 0, 0xFFFF));
    }
    if (!device->play(id, window)) {
        device->close(id);
        g_state.movieId = 0;
        g_state.moviePlaying = false;
        g_state.movieWindow = nullptr;
        g_state.movieObject = nullptr;
    }
}

// Keeps the movie window centred on the instance's position plus path offset.
void followMoviePosition(EngineObject& object) {
    ObjectInstance* instance = object.currentInstance;
    host::MovieDevice* device = host::movieDevice();
    if (!instance || !device || g_state.movieObject != &object || g_state.movieId == 0) {
        return;
    }
    const std::int32_t x = instance->position.x + instance->pathOffset.x - object.width / 2;
    const std::int32_t y = instance->position.y + instance->pathOffset.y - object.height / 2;
    if (instance->drawnVisible && instance->drawnX == x && instance->drawnY == y) {
        return;
    }
    device->move(g_state.movieId, x, y, object.width, object.height);
    instance->drawnVisible = 1;
    instance->drawnX = x;
    instance->drawnY = y;
    instance->dirtyRect = {x, y, x + object.width, y + object.height};
}

} // namespace

// ---- object operations -------------------------------------------------------------

void soundUpdate(EngineObject& object, UpdateContext&) {
    if (object.shouldPlay == object.isPlaying) {
        return;
    }
    if (object.isPlaying) {
        closeWaveDevice();
        object.isPlaying = object.shouldPlay;
        return;
    }
    startSound(object);
}

void musicUpdate(EngineObject& object, UpdateContext&) {
    if (object.shouldPlay == object.isPlaying) {
        return;
    }
    if (object.isPlaying) {
        closeMusic();
    } else {
        if (!ensureMediaFile(object)) {
            return; // no file the player could open: the music stays silent
        }
        startMusic(object);
    }
    object.isPlaying = object.shouldPlay;
}

void movieUpdate(EngineObject& object, UpdateContext&) {
    if (object.shouldPlay != object.isPlaying) {
        if (object.isPlaying) {
            if (g_state.movieObject == &object || g_state.movieObject == nullptr) {
                closeMovie();
            }
        } else {
            if (!ensureMediaFile(object)) {
                return;
            }
            startMovie(object);
        }
        object.isPlaying = object.shouldPlay;
    }
    if (object.shouldPlay) {
        followMoviePosition(object);
    }
}

void movieInit(EngineObject& object) {
    object.type = std::uint32_t(ObjectTypeTag::MOVY);
    object.instances.clear();
    object.instances.push_back(std::make_unique<ObjectInstance>());
    object.currentInstance = object.instances.back().get();
    if (host::MovieDevice* device = host::movieDevice()) {
        device->loadDriver();
    }
}

void movieDestroy(EngineObject& object) {
    // The clip's file is about to go: a movie still showing it is closed first.
    if (g_state.movieObject == &object) {
        closeMovie();
    }
    if (host::MovieDevice* device = host::movieDevice()) {
        device->unloadDriver();
    }
    removeMediaFile(object);
    baseObjectOps().destroy(object);
}

namespace {
// The MOVY instance is made once by init; playback resets must keep it.
void movieStop(EngineObject& object) {
    object.shouldPlay = 0;
    object.isPlaying = 0;
}
} // namespace

void installMediaOperations(ObjectOps& ops, std::uint32_t typeTag) {
    switch (ObjectTypeTag{typeTag}) {
    case ObjectTypeTag::WAVE: ops.update = soundUpdate; break;
    case ObjectTypeTag::MIDI: ops.update = musicUpdate; break;
    case ObjectTypeTag::MOVY:
        ops.init = movieInit;
        ops.destroy = movieDestroy;
        ops.reset = movieStop;
        ops.restart = movieStop;
        ops.update = movieUpdate;
        break;
    default: break;
    }
}

void installMediaOperations(EngineDocument& document) {
    const auto baseUpdate = baseObjectOps().update;
    for (auto& object : document.objects) {
        const auto tag = ObjectTypeTag{object->type};
        if ((tag != ObjectTypeTag::WAVE && tag != ObjectTypeTag::MIDI &&
             tag != ObjectTypeTag::MOVY) ||
            object->ops.update != baseUpdate) {
            continue;
        }
        installMediaOperations(object->ops, object->type);
        if (tag == ObjectTypeTag::MOVY && object->instances.empty()) {
            object->instances.push_back(std::make_unique<ObjectInstance>());
            object->currentInstance = object->instances.back().get();
            if (host::MovieDevice* device = host::movieDevice()) {
                device->loadDriver();
            }
        }
    }
}

// ---- notifications -------------------------------------------------------------------

void onWaveDone(EngineDocument& document, std::uint32_t handle) {
    document.conditionFlags |= media_condition::kSoundEnded;
    if (g_state.ignoreNextWaveEnd) {
        g_state.ignoreNextWaveEnd = false;
        return;
    }
    // A completion of a device already closed must not close the one open now.
    if (handle != g_state.waveHandle) {
        return;
    }
    closeWaveDevice();
}

void onMediaNotify(EngineDocument& document, std::uint32_t deviceId) {
    if (g_state.musicShutDown) {
        return;
    }
    if (deviceId != 0 && (deviceId == g_state.movieId || deviceId == g_state.closedMovieId)) {
        document.conditionFlags |= media_condition::kMovieEnded;
        if (deviceId != g_state.movieId) {
            return; // the end of a movie already closed
        }
        if (g_state.ignoreNextMovieEnd) {
            g_state.ignoreNextMovieEnd = false;
        } else {
            closeMovie();
        }
        return;
    }
    document.conditionFlags |= media_condition::kMusicEnded;
    if (deviceId == 0 || deviceId != g_state.musicId) {
        return; // the end of music already closed
    }
    if (g_state.musicStoppedByEngine) {
        g_state.musicStoppedByEngine = false;
    } else {
        closeMusic();
    }
}

bool mediaNotificationsIgnored() {
    return g_state.musicShutDown;
}

// ---- pause, resume, stop -------------------------------------------------------------

void pauseMedia() {
    if (g_state.musicPlaying && g_state.musicId != 0) {
        g_state.musicStoppedByEngine = true;
        if (host::MusicDevice* device = host::musicDevice()) {
            device->pause(g_state.musicId);
        }
    }
    // Pausing the wave device posts nothing, so there is no completion to ignore.
    if (g_state.waveHandle != 0) {
        if (host::SoundDevice* device = host::soundDevice()) {
            device->pause();
        }
    }
    if (g_state.moviePlaying && g_state.movieId != 0) {
        g_state.ignoreNextMovieEnd = true;
        if (host::MovieDevice* device = host::movieDevice()) {
            device->pause(g_state.movieId);
        }
    }
}

void resumeMedia() {
    if (g_state.musicPlaying && g_state.musicId != 0) {
        host::MusicDevice* device = host::musicDevice();
        if (!device || !device->play(g_state.musicId, g_state.musicWindow)) {
            closeMusic();
        }
    }
    if (g_state.moviePlaying && g_state.movieId != 0) {
        host::MovieDevice* device = host::movieDevice();
        if (!device || !device->play(g_state.movieId, g_state.movieNotifyWindow)) {
            closeMovie();
        }
    }
    if (g_state.waveHandle != 0) {
        if (host::SoundDevice* device = host::soundDevice()) {
            device->restart();
        }
    }
}

void stopMedia(EngineDocument& document) {
    // As if each had finished; a device paused by the engine is closed as well, so
    // nothing stays open after a stop.
    document.conditionFlags |= media_condition::kSoundEnded;
    closeWaveDevice();
    document.conditionFlags |= media_condition::kMusicEnded | media_condition::kMovieEnded;
    closeMusic();
    closeMovie();
}

// ---- volume ----------------------------------------------------------------------------

std::uint32_t volumeWord(std::uint8_t volume, std::uint8_t balance, std::uint8_t baseVolume) {
    const std::uint32_t g = std::uint32_t(volume) * baseVolume / 255;
    std::uint32_t left = 255;
    std::uint32_t right = 255;
    if (balance > 128) {
        left = (65599u - 257u * balance) >> 7;
    } else if (balance < 128) {
        right = (257u * balance + 64u) >> 7;
    }
    return (g * left & 0xFFFF) | (g * right & 0xFFFF) << 16;
}

void setMediaVolume(std::uint8_t volume, std::uint8_t balance) {
    const std::uint32_t word = volumeWord(volume, balance, g_state.baseVolume);
    if (word == g_state.lastVolume) {
        return;
    }
    g_state.lastVolume = word;
    if (g_state.waveHandle != 0) {
        if (host::SoundDevice* device = host::soundDevice()) {
            device->setVolume(word);
        }
    }
    if (g_state.musicPlaying) {
        if (host::MusicDevice* device = host::musicDevice()) {
            device->setVolume(word);
        }
    }
}

void closeMidi() {
    if (!g_state.musicPlaying) {
        return;
    }
    g_state.musicPlaying = false;
    g_state.musicShutDown = true;
    if (g_state.musicId != 0) {
        if (host::MusicDevice* device = host::musicDevice()) {
            device->close(g_state.musicId);
        }
        g_state.musicId = 0;
    }
}

bool soundPlaying() {
    return g_state.waveHandle != 0;
}
bool musicPlaying() {
    return g_state.musicPlaying;
}
bool moviePlaying() {
    return g_state.moviePlaying;
}

MediaStateView mediaState() {
    return MediaStateView{
        .waveHandle = g_state.waveHandle,
        .ignoreNextWaveEnd = g_state.ignoreNextWaveEnd,
        .baseVolume = g_state.baseVolume,
        .lastVolume = g_state.lastVolume,
        .baseVolumeRead = g_state.baseVolumeRead,
        .musicId = g_state.musicId,
        .musicPlaying = g_state.musicPlaying,
        .musicStoppedByEngine = g_state.musicStoppedByEngine,
        .movieId = g_state.movieId,
        .moviePlaying = g_state.moviePlaying,
        .movieWindow = g_state.movieWindow,
        .ignoreNextMovieEnd = g_state.ignoreNextMovieEnd,
        .musicShutDown = g_state.musicShutDown,
    };
}

void resetMediaState() {
    g_state = MediaState{};
}

namespace {
class MediaStateHost final : public host::MediaHost {
public:
    bool soundPlaying() override { return engine::soundPlaying(); }
    bool musicPlaying() override { return engine::musicPlaying(); }
    bool moviePlaying() override { return engine::moviePlaying(); }
    void pauseMedia(EngineDocument&) override { engine::pauseMedia(); }
    void resumeMedia(EngineDocument&) override { engine::resumeMedia(); }
    void stopMedia(EngineDocument& document) override { engine::stopMedia(document); }
    void setVolume(int volume, int balance) override {
        setMediaVolume(std::uint8_t(std::clamp(volume, 0, 255)),
                       std::uint8_t(std::clamp(balance, 0, 255)));
    }
};
} // namespace

host::MediaHost& mediaStateHost() {
    static MediaStateHost host;
    return host;
}

} // namespace engine
