// The gallery's synthesised sounds and written music: every file is well formed down to
// the byte, sounds like something (neither silent nor clipped), has the advertised length,
// and is accepted by the import library the way the editor's Import command uses it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "audio/midi_writer.h"
#include "audio/music.h"
#include "audio/score.h"
#include "audio/sounds.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "zinga32.h"
#include "zipict32.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::vector<gallery::AudioClip>& sounds() {
    static const std::vector<gallery::AudioClip> clips = gallery::makeSounds();
    return clips;
}

const std::vector<gallery::AudioClip>& music() {
    static const std::vector<gallery::AudioClip> clips = gallery::makeMusic();
    return clips;
}

// Assembles four bytes low byte first with no bounds check, so the caller must keep at + 3 inside
// b. For example, 0x24 0x08 0x00 0x00 gives 0x0824 = 2084.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
// The result is unsigned. Callers that want a signed sample cast it to int16_t, so 0xFF 0xFF reads
// as 65535 here and as -1 after the cast.
std::uint16_t le16(const Bytes& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
// Big-endian, as MIDI chunk lengths are stored: 0x00 0x00 0x00 0x06 gives 6.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | std::uint32_t(b[at + 3]);
}
std::uint16_t be16(const Bytes& b, std::size_t at) {
    return std::uint16_t(b[at] << 8 | b[at + 1]);
}
// Four raw bytes as a string, for comparing with chunk ids such as "RIFF" or "MTrk"; needs at + 4
// <= b.size().
std::string tag(const Bytes& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

// Accepts 1 to 24 characters, each a lower-case ASCII letter, a digit or an underscore:
// "jingle_bells" passes, "Jingle-Bells" fails on both the capital and the hyphen. The names become
// file names in the import tests and test-name suffixes in INSTANTIATE_TEST_SUITE_P.
bool fileNameSafe(const std::string& name) {
    return !name.empty() && name.size() <= 24 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Reports every bad or duplicate name rather than stopping at the first. A duplicate shows up
// because set::insert returns false in .second. Required names only have to be present, so extra
// clips are allowed.
void checkNames(const std::vector<gallery::AudioClip>& clips,
                const std::vector<std::string>& required) {
    std::set<std::string> names;
    for (const gallery::AudioClip& c : clips) {
        EXPECT_TRUE(fileNameSafe(c.name)) << c.name;
        EXPECT_FALSE(c.title.empty()) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
    }
    for (const std::string& name : required) {
        EXPECT_TRUE(names.count(name)) << "missing " << name;
    }
}

// A new empty document, destroyed with the test.
using Document = std::unique_ptr<EngineDocument, decltype(&EfxDestroy)>;
// EfxDestroy is the deleter, so the document is freed on every exit, including a failed ASSERT. A
// null from EfxCreate gives an empty pointer, which callers check with ASSERT_NE.
Document newDocument() {
    return Document(EfxCreate(), &EfxDestroy);
}

// A folder of its own for files handed to the import library, removed afterwards.
class ImportFolder {
public:
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the returned path is handed to the import library.
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = m_folder.str(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

private:
    // Each test creates its own ImportFolder, so the files written live only as long as that test.
    test_support::TempFolder m_folder{"gallery-audio"};
};

// ---------------------------------------------------------------------------------------
// Sounds

TEST(GallerySounds, TheSetIsCompleteWithSafeUniqueNames) {
    // At least eight clips, six of them named below; any others may have any safe name.
    EXPECT_GE(sounds().size(), 8u);
    checkNames(sounds(), {"chime", "pop", "whoosh", "bell", "applause", "fanfare"});
}

TEST(GallerySounds, AreTheSameOnEveryRun) {
    const std::vector<gallery::AudioClip> again = gallery::makeSounds();
    ASSERT_EQ(again.size(), sounds().size());
    // Compared by index, so generation must also keep the same order from run to run.
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].bytes, sounds()[i].bytes) << again[i].name;
    }
}

class GallerySound : public testing::TestWithParam<std::size_t> {
protected:
    // The parameter is an index into sounds(); at() throws rather than reading out of range.
    const gallery::AudioClip& clip() const { return sounds().at(GetParam()); }
};

// Requires the fixed 44-byte layout: the fmt chunk directly after WAVE and the data chunk directly
// after fmt, with no other chunks in between.
TEST_P(GallerySound, IsACanonicalMonoPcmWave) {
    const Bytes& b = clip().bytes;
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(tag(b, 0), "RIFF");
    // The RIFF size excludes the 8 bytes of the RIFF id and the size field itself.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1); // PCM
    EXPECT_EQ(le16(b, 22), 1); // mono
    EXPECT_EQ(le32(b, 24), 22050u);
    // 22050 samples per second × 1 channel × 2 bytes per sample = 44100 bytes per second, and a
    // block alignment of 2.
    EXPECT_EQ(le32(b, 28), 44100u); // bytes per second
    EXPECT_EQ(le16(b, 32), 2);      // block alignment
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    // Duration is data bytes over bytes per second: 22050 data bytes give 0.5 s, inside the 0.3 to
    // 3.0 s window.
    const double seconds = double(b.size() - 44) / 44100.0;
    EXPECT_GE(seconds, 0.3);
    EXPECT_LE(seconds, 3.0);
}

TEST_P(GallerySound, IsAudibleWithoutClippingOrClicks) {
    const Bytes& b = clip().bytes;
    // 48 bytes guarantees at least two samples, so front(), back() and the RMS division all have
    // data.
    ASSERT_GE(b.size(), 48u);
    std::vector<int> samples;
    // Stops before a trailing odd byte that cannot form a whole sample.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
        samples.push_back(std::int16_t(le16(b, at)));
    }
    // atPeak counts how many samples hit the peak magnitude. A clean waveform touches it a few
    // times; more than four means flat tops.
    int peak = 0, atPeak = 0;
    double energy = 0.0;
    for (int s : samples) {
        peak = std::max(peak, std::abs(s));
        energy += double(s) * s;
    }
    for (int s : samples) {
        atPeak += std::abs(s) == peak;
    }
    // For example, a sine of amplitude 20000 has an RMS of about 14142, far above the 500 floor.
    const double rms = std::sqrt(energy / double(samples.size()));
    EXPECT_GT(peak, 16000) << "normalised to well below full scale";
    // -32768 also fails here, because its absolute value is 32768.
    EXPECT_LT(peak, 32767) << "reaches full scale: clipped";
    EXPECT_LE(atPeak, 4) << "flat-topped peaks: clipped";
    EXPECT_GT(rms, 500.0) << "nearly silent";
    // The first and last samples must be near zero, which requires a fade in and a fade out; an
    // abrupt start or end is heard as a click.
    EXPECT_LT(std::abs(samples.front()), 300) << "starts with a click";
    EXPECT_LT(std::abs(samples.back()), 300) << "ends with a click";
}

TEST_P(GallerySound, ImportsAsASoundObjectWithItsSamples) {
    const Bytes& b = clip().bytes;
    ImportFolder folder;
    const Document document = newDocument();
    ASSERT_NE(document, nullptr);
    const std::string path = folder.write(clip().name + ".wav", b);
    // EfxLoadSound must return 0. The single object's data must be exactly the samples after the
    // 44-byte header.
    EXPECT_EQ(EfxLoadSound(document.get(), path.c_str()), 0);
    ASSERT_EQ(document->objects.size(), 1u);
    const engine::EngineObject& sound = *document->objects[0];
    EXPECT_EQ(sound.type, engine::fourCC("WAVE"));
    EXPECT_EQ(sound.waveFormat.formatTag, 1);
    EXPECT_EQ(sound.waveFormat.channels, 1);
    EXPECT_EQ(sound.waveFormat.bitsPerSample, 16);
    EXPECT_EQ(sound.waveFormat.samplesPerSecond, 22050u);
    EXPECT_EQ(sound.data, Bytes(b.begin() + 44, b.end()));
}

// The range is evaluated during static initialisation, which works because sounds() builds its
// clips on first call. Each clip name becomes the test-name suffix, valid because fileNameSafe
// allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Each, GallerySound, testing::Range<std::size_t>(0, sounds().size()),
                         [](const auto& param) { return sounds()[param.param].name; });

// ---------------------------------------------------------------------------------------
// A small reader of standard MIDI files, independent of the writer.

struct MidiNote {
    // channel and key are the low nibble of the status byte and the first data byte, so 0-15 and
    // 0-127. on and off are absolute ticks within the track.
    int channel, key;
    std::uint32_t on, off;
};

struct MidiTrack {
    std::vector<MidiNote> notes;
    std::map<std::uint32_t, std::uint32_t> tempos; // tick -> microseconds per quarter
    std::set<int> programmedChannels;              // channels given a program change
    // Stays UINT32_MAX when the track has no note-on, so the programTick check passes trivially
    // for such a track.
    std::uint32_t firstNoteTick = UINT32_MAX;
    std::uint32_t programTick = 0; // the latest program change
    int keySharps = 0;
    // Each flag is set once the matching meta event, or any channel event, has been seen.
    bool keySignature = false, timeSignature = false, channelEvents = false;
    // The absolute tick at End of Track, or wherever reading stopped.
    std::uint32_t endTick = 0;
};

struct MidiFile {
    // format stays -1 when the header is rejected, so format checks on the result also fail.
    int format = -1, division = 0;
    std::vector<MidiTrack> tracks;
};

// Reads `bytes` or fails the current test with what was wrong.
MidiFile readMidi(const Bytes& b) {
    MidiFile file;
    // 14 bytes = an 8-byte chunk header plus 6 bytes holding format, track count and division.
    if (b.size() < 14 || tag(b, 0) != "MThd" || be32(b, 4) != 6) {
        ADD_FAILURE() << "no MThd header of 6 bytes";
        return file;
    }
    file.format = be16(b, 8);
    const int declaredTracks = be16(b, 10);
    file.division = be16(b, 12);
    std::size_t pos = 14;
    // Every chunk after the header must be an MTrk; any other chunk type fails the test.
    while (pos < b.size()) {
        if (b.size() - pos < 8 || tag(b, pos) != "MTrk") {
            ADD_FAILURE() << "expected an MTrk chunk at " << pos;
            return file;
        }
        // end is the exclusive end of this chunk's data and the start of the next chunk.
        const std::size_t end = pos + 8 + be32(b, pos + 4);
        if (end > b.size()) {
            ADD_FAILURE() << "track chunk runs past the end of the file";
            return file;
        }
        MidiTrack track;
        // Maps (channel, key) to the tick of a pending note-on until its release.
        std::map<std::pair<int, int>, std::uint32_t> sounding;
        std::size_t p = pos + 8;
        std::uint32_t now = 0;
        // The last channel status, used for running status; 0 means none is in force.
        int running = 0;
        bool ended = false;
        // Returns -1 instead of reading past the chunk, so truncated events are detected.
        auto byte = [&]() -> int { return p < end ? b[p++] : -1; };
        // Seven bits per byte, high bit set means more bytes follow, at most four bytes. For
        // example, 0x83 0x60 gives (3 << 7) | 0x60 = 480.
        auto varLen = [&]() -> std::uint32_t {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                const int c = byte();
                if (c < 0) {
                    break;
                }
                v = v << 7 | std::uint32_t(c & 0x7F);
                if (!(c & 0x80)) {
                    return v;
                }
            }
            // Reached when all four bytes had the continuation bit or the chunk ran out. Setting p
            // to end stops the event loop.
            ADD_FAILURE() << "variable-length quantity longer than four bytes or cut off";
            p = end;
            return 0;
        };
        while (p < end && !ended) {
            // Every event starts with a delta time; now accumulates it into an absolute tick.
            now += varLen();
            int status = byte();
            if (status < 0) {
                ADD_FAILURE() << "track ends inside an event";
                break;
            }
            if (status < 0x80) { // running status: this byte is the first data byte
                EXPECT_NE(running, 0) << "data byte without a running status";
                // Puts the byte back so it is read as the first data byte below.
                --p;
                status = running;
            }
            if (status == 0xFF) {
                const int type = byte();
                const std::uint32_t length = varLen();
                // Compares against the bytes left before skipping, so a bad length cannot move p
                // past end.
                if (length > end - p) {
                    ADD_FAILURE() << "meta event runs past its chunk";
                    return file;
                }
                const std::size_t data = p;
                p += length;
                if (type == 0x2F) {
                    // End of Track must be empty and stops the loop; any bytes after it are caught
                    // later by the p == end check.
                    EXPECT_EQ(length, 0u);
                    ended = true;
                } else if (type == 0x51) {
                    EXPECT_EQ(length, 3u);
                    // A 24-bit big-endian count of microseconds per quarter note: 0x07 0xA1 0x20 =
                    // 500000, i.e. 120 beats per minute.
                    track.tempos[now] =
                        std::uint32_t(b[data] << 16 | b[data + 1] << 8 | b[data + 2]);
                } else if (type == 0x58) {
                    EXPECT_EQ(length, 4u);
                    track.timeSignature = true;
                } else if (type == 0x59) {
                    EXPECT_EQ(length, 2u);
                    track.keySignature = true;
                    // The byte is signed: positive counts sharps, negative counts flats.
                    track.keySharps = std::int8_t(b[data]);
                }
                // Meta and system-exclusive events cancel running status, so a bare data byte
                // after them is reported.
                running = 0;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                const std::uint32_t length = varLen();
                if (length > end - p) {
                    ADD_FAILURE() << "system exclusive event runs past its chunk";
                    return file;
                }
                p += length;
                running = 0;
                continue;
            }
            running = status;
            track.channelEvents = true;
            const int kind = status & 0xF0, channel = status & 0x0F;
            const int first = byte();
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other
            // channel messages carry two.
            const int second = (kind == 0xC0 || kind == 0xD0) ? 0 : byte();
            if (first < 0 || first >= 0x80 || second < 0 || second >= 0x80) {
                ADD_FAILURE() << "channel event cut off or with a status byte as data";
                return file;
            }
            const auto key = std::make_pair(channel, first);
            // A note-on with velocity 0 is not a strike; it falls through to the release branch
            // below.
            if (kind == 0x90 && second > 0) {
                EXPECT_FALSE(sounding.count(key))
                    << "key " << first << " struck again while sounding at tick " << now;
                sounding[key] = now;
                track.firstNoteTick = std::min(track.firstNoteTick, now);
            } else if (kind == 0x80 || kind == 0x90) {
                const auto it = sounding.find(key);
                if (it == sounding.end()) {
                    ADD_FAILURE() << "note-off without its note-on at tick " << now;
                } else {
                    track.notes.push_back({channel, first, it->second, now});
                    sounding.erase(it);
                }
            } else if (kind == 0xC0) {
                track.programmedChannels.insert(channel);
                track.programTick = std::max(track.programTick, now);
            }
        }
        EXPECT_TRUE(ended) << "track without End of Track";
        // p equals end only when End of Track was the last event in the chunk.
        EXPECT_EQ(p, end) << "bytes after End of Track";
        EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes never released";
        track.endTick = now;
        file.tracks.push_back(track);
        pos = end;
    }
    // The header's declared track count must match the number of chunks actually read.
    EXPECT_EQ(int(file.tracks.size()), declaredTracks);
    return file;
}

// Walks the conductor track's tempo map from the default 500000 µs per quarter, adding ticks ×
// micros / division / 1e6 per segment. For example, at division 480 with tempo 500000 from tick 0,
// tick 960 gives 960 × 500000 / 480 / 1e6 = 1.0 s.
double secondsAt(const MidiFile& file, std::uint32_t tick) {
    const auto& tempos = file.tracks.at(0).tempos;
    double seconds = 0.0;
    std::uint32_t from = 0, micros = 500000;
    for (const auto& [at, value] : tempos) {
        // Tempo changes at or after the target tick do not affect its time.
        if (at >= tick) {
            break;
        }
        seconds += double(at - from) * micros / file.division / 1e6;
        from = at;
        micros = value;
    }
    return seconds + double(tick - from) * micros / file.division / 1e6;
}

// ---------------------------------------------------------------------------------------
// Music

TEST(GalleryMusic, TheSetIsCompleteWithSafeUniqueNames) {
    // At least six tunes, all six named below.
    EXPECT_GE(music().size(), 6u);
    checkNames(music(), {"birthday", "jingle_bells", "merry_christmas", "auld_lang_syne",
                         "ode_to_joy", "wedding_march"});
}

TEST(GalleryMusic, IsTheSameOnEveryRun) {
    const std::vector<gallery::AudioClip> again = gallery::makeMusic();
    ASSERT_EQ(again.size(), music().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].bytes, music()[i].bytes) << again[i].name;
    }
}

class GalleryTune : public testing::TestWithParam<std::size_t> {
protected:
    const gallery::AudioClip& clip() const { return music().at(GetParam()); }
};

TEST_P(GalleryTune, IsAWellFormedFormatOneFile) {
    const MidiFile file = readMidi(clip().bytes);
    // Format 1 at 480 ticks per quarter note. Track 0 is taken as the conductor and the rest as
    // instrument tracks.
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 480);
    ASSERT_GE(file.tracks.size(), 3u) << "a tempo track and at least melody and accompaniment";

    const MidiTrack& conductor = file.tracks[0];
    EXPECT_FALSE(conductor.channelEvents) << "the tempo track carries only meta events";
    EXPECT_TRUE(conductor.timeSignature);
    EXPECT_TRUE(conductor.keySignature);
    ASSERT_TRUE(conductor.tempos.count(0)) << "no tempo at the start";

    std::uint32_t end = 0;
    std::set<int> channels;
    for (std::size_t t = 1; t < file.tracks.size(); ++t) {
        const MidiTrack& track = file.tracks[t];
        EXPECT_FALSE(track.notes.empty()) << "track " << t << " plays nothing";
        for (const MidiNote& n : track.notes) {
            EXPECT_LT(n.on, n.off);
            // Every melodic channel has its instrument chosen before it plays.
            if (n.channel != 9) {
                // Channel 9, General MIDI percussion, is exempt because it needs no program.
                EXPECT_TRUE(track.programmedChannels.count(n.channel)) << "channel " << n.channel;
            }
            channels.insert(n.channel);
        }
        // For a track without notes, firstNoteTick is UINT32_MAX, so this holds.
        EXPECT_LE(track.programTick, track.firstNoteTick);
        end = std::max(end, track.endTick);
    }
    // Channels are gathered across all instrument tracks, so the tracks must not all use one
    // channel.
    EXPECT_GE(channels.size(), 2u) << "melody and accompaniment share a channel";

    // end is the latest End of Track among the instrument tracks, timed with the conductor's tempo
    // map.
    const double seconds = secondsAt(file, end);
    EXPECT_GE(seconds, 15.0);
    EXPECT_LE(seconds, 40.0);
}

// The melody stays in the key given by the key signature, apart from the few chromatic
// notes the tune really has; a slip in the notation shows up here.
TEST_P(GalleryTune, MelodyKeepsToItsKey) {
    const std::map<std::string, std::set<int>> chromatic = {
        {"wedding_march", {6}}, // F sharp in C major
    };
    const MidiFile file = readMidi(clip().bytes);
    ASSERT_GE(file.tracks.size(), 2u);
    const int sharps = file.tracks[0].keySharps;
    // Each sharp moves the tonic up a fifth. sharps = 2 gives 14 % 12 = 2 (D); sharps = -1 gives
    // -7 % 12 = -7, then +12 = 5 (F). Only major keys are derived.
    const int tonic = ((sharps * 7) % 12 + 12) % 12; // C, G, D, ... or F, Bb, ...
    std::set<int> scale;
    for (int step : {0, 2, 4, 5, 7, 9, 11}) {
        scale.insert((tonic + step) % 12);
    }
    const auto allowed = chromatic.count(clip().name) ? chromatic.at(clip().name) : std::set<int>{};
    // Only track 1 is checked; it is treated as the melody.
    for (const MidiNote& n : file.tracks[1].notes) {
        // Pitch class of the note: key 66 gives 6, which for wedding_march is allowed by the
        // chromatic table.
        const int pc = n.key % 12;
        EXPECT_TRUE(scale.count(pc) || allowed.count(pc))
            << "key " << n.key << " at tick " << n.on << " is outside the key";
    }
}

TEST_P(GalleryTune, ImportsAsAMusicObjectWhole) {
    ImportFolder folder;
    const Document document = newDocument();
    ASSERT_NE(document, nullptr);
    const std::string path = folder.write(clip().name + ".mid", clip().bytes);
    // EfxLoadMusic must return 0 and keep the file whole: the object's data equals every byte
    // written.
    EXPECT_EQ(EfxLoadMusic(document.get(), path.c_str()), 0);
    ASSERT_EQ(document->objects.size(), 1u);
    EXPECT_EQ(document->objects[0]->type, engine::fourCC("MIDI"));
    EXPECT_EQ(document->objects[0]->data, clip().bytes);
}

// Works the same way as the sound instantiation, with music() built on first call.
INSTANTIATE_TEST_SUITE_P(Each, GalleryTune, testing::Range<std::size_t>(0, music().size()),
                         [](const auto& param) { return music()[param.param].name; });

// ---------------------------------------------------------------------------------------
// The pieces the music is made with

TEST(MidiWriter, VariableLengthQuantities) {
    const struct {
        std::uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x100000, {0xC0, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x8000000, {0xC0, 0x80, 0x80, 0x00}},
        {0xFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    // The cases sit at the boundaries where the encoding gains a byte (0x7F/0x80, 0x3FFF/0x4000,
    // 0x1FFFFF/0x200000) up to 0xFFFFFFF, the largest four-byte value. For 0x2000: 0x2000 >> 7 =
    // 0x40, with the continuation bit 0xC0, then 0x00.
    for (const auto& c : cases) {
        Bytes out;
        gallery::midi::putVarLen(out, c.value);
        EXPECT_EQ(out, c.bytes) << std::hex << c.value;
    }
}

// The notes are added out of order, so encode must sort by time and put the release at 480 before
// the new strike at 480. Statuses alternate between 0x90 and 0x80, so no running status appears.
TEST(MidiWriter, RepeatedNoteIsReleasedBeforeItIsStruckAgain) {
    gallery::midi::Track track;
    track.note(0, 480, 480, 60, 100); // added first, but starts where the other one ends
    track.note(0, 0, 480, 60, 100);
    const Bytes body = {
        0x00, 0x90, 60,   100,      // on at 0
        0x83, 0x60, 0x80, 60,   64, // off at 480 (delta 480 = 0x83 0x60)
        0x00, 0x90, 60,   100,      // on again at 480
        0x83, 0x60, 0x80, 60,   64, // off at 960
        0x00, 0xFF, 0x2F, 0x00,     // End of Track
    };
    // The chunk length is big-endian; the 22-byte body fits in its last byte.
    Bytes expected = {'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(body.size())};
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(track.encode(), expected);
}

TEST(Score, ReadsPitchesAndDurations) {
    // 4 × 480 = 1920 ticks per bar. A quarter is 480, :8. is 360, :16 is 120, :8t is 160 and :2.
    // is 1440.
    const std::uint32_t bar = 4 * 480;
    const auto notes =
        gallery::score::parseMelody("C4:8. Bb4:16 F#3:4 r A4~ | E5:8t E5 E5 C0:2.", bar);
    // A note without a duration reuses the previous one: r and A4~ take 480 from F#3:4, and the
    // later E5s take 160. Both bars add up to 1920; "~" marks the trill on index 4 only.
    const std::vector<std::pair<int, std::uint32_t>> expected = {{60, 360}, {70, 120}, {54, 480},
                                                                 {-1, 480}, {69, 480}, {76, 160},
                                                                 {76, 160}, {76, 160}, {12, 1440}};
    ASSERT_EQ(notes.size(), expected.size());
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].key, expected[i].first) << i;
        EXPECT_EQ(notes[i].length, expected[i].second) << i;
        EXPECT_EQ(notes[i].start, start) << i;
        EXPECT_EQ(notes[i].trill, i == 4) << i;
        start += notes[i].length;
    }
}

TEST(Score, ReadsChordsWithTheirBass) {
    // "-" is a bar with no chord. The first bar holds only 480 of 1920 ticks and is accepted as a
    // pickup. F#m7b5/A gives 6, 9, 0, 4 with A (9) as bass; Bb takes its root 10 as bass.
    const auto chords = gallery::score::parseChords("-:4 | F#m7b5/A:2 Bb:4 G7:4 |", 4 * 480);
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_TRUE(chords[0].pitchClasses.empty());
    EXPECT_EQ(chords[1].pitchClasses, (std::vector<int>{6, 9, 0, 4}));
    EXPECT_EQ(chords[1].bass, 9);
    EXPECT_EQ(chords[2].pitchClasses, (std::vector<int>{10, 2, 5}));
    EXPECT_EQ(chords[2].bass, 10);
    EXPECT_EQ(chords[3].pitchClasses, (std::vector<int>{7, 11, 2, 5}));
    // The start is 480 for the pickup, plus 960 for F#m7b5/A, plus 480 for Bb = 1920.
    EXPECT_EQ(chords[3].start, 3u * 480u + 480u);
}

TEST(Score, RefusesMistakes) {
    // 3/4 time: 1440 ticks per bar, so "C4:2 C4:2" (1920) crosses the bar line.
    const std::uint32_t bar = 3 * 480;
    const char* melodies[] = {
        "C4:3",                 // no such duration
        "H4:4",                 // no such letter
        "C:4",                  // no octave
        "C4;4",                 // no colon
        "C4:4x",                // trailing text
        "C4:2 | C4:4 |",        // a middle bar too short
        "C4:2. | C4:2. C4:4 |", // a bar too long
        "C4:2 C4:2",            // a note across the bar line
        "C4:4 | |",             // an empty bar
        "r:4~",                 // a trilled rest
    };
    for (const char* text : melodies) {
        EXPECT_THROW(gallery::score::parseMelody(text, bar), std::invalid_argument) << text;
    }
    const char* chords[] = {"Cx:4", "C/H:4", "C/Gb7:4", "Q:4", "C:5"};
    for (const char* text : chords) {
        EXPECT_THROW(gallery::score::parseChords(text, bar), std::invalid_argument) << text;
    }
}

} // namespace
