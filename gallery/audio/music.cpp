#include "music.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "midi_writer.h"
#include "score.h"

// The melodies below are all in the public domain; the arrangements (chords, bass, tempo,
// instruments) are our own.
//
// - "Happy Birthday to You": melody by Mildred J. Hill and Patty Smith Hill, published as
//   "Good Morning to All" in 1893; public domain (the song's copyright claim was held invalid
//   in the United States in 2015, and its European term ended in 2016).
// - "Jingle Bells": James Lord Pierpont, published 1857 ("One Horse Open Sleigh"); public
//   domain. The chorus is used.
// - "We Wish You a Merry Christmas": traditional English carol from the West Country;
//   public domain.
// - "Auld Lang Syne": traditional Scottish melody, words by Robert Burns (1788), the tune
//   as published by George Thomson in 1799; public domain. Verse and chorus are used.
// - "Ode to Joy": Ludwig van Beethoven, finale of the Ninth Symphony, Op. 125 (1824);
//   public domain. The theme as usually sung, without the syncopation into its last phrase.
// - "Wedding March": Felix Mendelssohn Bartholdy, from the incidental music to "A Midsummer
//   Night's Dream", Op. 61 (1842); public domain. The opening fanfare and first theme.

namespace gallery {

namespace {

using score::kDivision;

// How the chords are played under the melody.
enum class Style {
    Waltz, // bass on the first beat, the chord on the other two (3/4)
    March, // bass on beats one and three, the chord on two and four (4/4)
    Hymn,  // bass on beats one and three, the chord held through the bar
};

// General MIDI programs (numbered from 0).
constexpr int kPiano = 0, kCelesta = 8, kMusicBox = 10, kChurchOrgan = 19, kAcousticBass = 32,
              kCello = 42, kContrabass = 43, kPizzicato = 45, kStrings = 48, kTrumpet = 56,
              kFlute = 73;
constexpr int kMelodyChannel = 0, kChordChannel = 1, kBassChannel = 2, kDrumChannel = 9;
constexpr int kJingleBell = 83; // General MIDI percussion key

struct Tune {
    const char* name;
    const char* title;
    double beatsPerMinute;
    int beatsPerBar; // quarter-note beats
    int keySharps;   // key signature: sharps positive, flats negative
    int melodyProgram, chordProgram, bassProgram;
    int melodyShift; // semitones added to the written melody
    Style style;
    bool sleighBells;
    std::string melody, chords;
};

std::vector<Tune> tunes() {
    // Happy Birthday is played twice; the first ending carries the pick-up into the second.
    const std::string birthdayBody = "D4:4 C4 F4 | E4:2 C4:8. C4:16 | D4:4 C4 G4 | "
                                     "F4:2 C4:8. C4:16 | C5:4 A4 F4 | E4 D4 Bb4:8. Bb4:16 | "
                                     "A4:4 F4 G4 | ";
    const std::string birthdayChords = "F:2. | C7:2. | C7:2. | F:2. | F7:2. | Bb:2. | F:2 C7:4 | ";

    const std::string wishVerse = "G4:4 G4:8 A4 G4 F#4 | E4:4 E4 E4 | A4:4 A4:8 B4 A4 G4 | "
                                  "F#4:4 D4 D4 | B4:4 B4:8 C5 B4 A4 | G4:4 E4 D4:8 D4 | "
                                  "E4:4 A4 F#4 | ";
    const std::string wishVerseChords = "G:2. | C:2. | A7:2. | D:2. | B7:2. | Em:2. | C:4 D7:2 | ";

    const std::string odePhrase = "F#4:4 F#4 G4 A4 | A4 G4 F#4 E4 | D4 D4 E4 F#4 | ";

    return {
        {"birthday", "Happy Birthday to You", 100, 3, -1, kMusicBox, kPiano, kAcousticBass, 12,
         Style::Waltz, false,
         "C4:8. C4:16 | " + birthdayBody + "F4:2 C4:8. C4:16 | " + birthdayBody + "F4:2.",
         "-:4 | " + birthdayChords + "F:2. | " + birthdayChords + "F:2."},

        {"jingle_bells", "Jingle Bells", 120, 4, 1, kPiano, kPiano, kAcousticBass, 0, Style::March,
         true,
         "B4:4 B4 B4:2 | B4:4 B4 B4:2 | B4:4 D5 G4:4. A4:8 | B4:1 | "
         "C5:4 C5 C5:4. C5:8 | C5:4 B4 B4 B4:8 B4 | B4:4 A4 A4 B4 | A4:2 D5:2 | "
         "B4:4 B4 B4:2 | B4:4 B4 B4:2 | B4:4 D5 G4:4. A4:8 | B4:1 | "
         "C5:4 C5 C5:4. C5:8 | C5:4 B4 B4 B4:8 B4 | D5:4 D5 C5 A4 | G4:1",
         "G:1 | G:1 | G:1 | G:1 | C:1 | G:1 | A7:1 | D7:1 | "
         "G:1 | G:1 | G:1 | G:1 | C:1 | G:1 | D7:1 | G:1"},

        {"merry_christmas", "Merry Christmas", 150, 3, 1, kCelesta, kPizzicato, kAcousticBass, 12,
         Style::Waltz, false,
         "D4:4 | " + wishVerse + "G4:2 D4:4 | " +
             "G4:4 G4 G4 | F#4:2 F#4:4 | G4:4 F#4 E4 | D4:2 A4:4 | "
             "B4:4 A4 G4 | D5:4 D4 D4:8 D4 | E4:4 A4 F#4 | G4:2 D4:4 | " +
             wishVerse + "G4:2.",
         "-:4 | " + wishVerseChords + "G:2. | " +
             "G:2. | D:2. | A7:2. | D:2. | G:2. | D7:2. | C:4 D7:2 | G:2. | " + wishVerseChords +
             "G:2."},

        {"auld_lang_syne", "Auld Lang Syne", 108, 4, -1, kFlute, kStrings, kCello, 12, Style::Hymn,
         false,
         "C4:4 | F4:4. F4:8 F4:4 A4 | G4:4. F4:8 G4:4 A4 | F4:4. F4:8 A4:4 C5 | D5:2. D5:4 | "
         "C5:4. A4:8 A4:4 F4 | G4:4. F4:8 G4:4 A4 | F4:4. D4:8 D4:4 C4 | F4:2. D5:4 | "
         "C5:4. A4:8 A4:4 F4 | G4:4. F4:8 G4:4 D5 | C5:4. A4:8 A4:4 C5 | D5:2. D5:4 | "
         "C5:4. A4:8 A4:4 F4 | G4:4. F4:8 G4:4 A4 | F4:4. D4:8 D4:4 C4 | F4:1",
         "-:4 | F:1 | C7:1 | F:1 | Bb:1 | F:1 | C7:1 | Dm:2 Bb:4 C7:4 | F:1 | "
         "F:1 | C7:1 | F:1 | Bb:1 | F:1 | C7:1 | Dm:2 Bb:4 C7:4 | F:1"},

        {"ode_to_joy", "Ode to Joy", 116, 4, 2, kTrumpet, kStrings, kContrabass, 12, Style::Hymn,
         false,
         odePhrase + "F#4:4. E4:8 E4:2 | " + odePhrase + "E4:4. D4:8 D4:2 | " +
             "E4:4 E4 F#4 D4 | E4 F#4:8 G4 F#4:4 D4 | E4 F#4:8 G4 F#4:4 E4 | D4 E4 A3:2 | " +
             odePhrase + "E4:4. D4:8 D4:2",
         "D:1 | A7:1 | D:1 | D:2 A:2 | D:1 | A7:1 | D:1 | A:2 D:2 | "
         "A:2 D:2 | A:2 D:2 | A:2 D:4 A:4 | E7:2 A:2 | D:1 | A7:1 | D:1 | A:2 D:2"},

        {"wedding_march", "Wedding March", 116, 4, 0, kChurchOrgan, kChurchOrgan, kChurchOrgan, 0,
         Style::March, false,
         "C5:8t C5 C5 | C5:2 r:4 C5:8t C5 C5 | C5:2 r:4 C5:8t C5 C5 | "
         "E5:4 E5:8t E5 E5 E5:4 E5:8t E5 E5 | G5:4 G5:8t G5 G5 G5:4 r:4 | "
         "C6:2 B5:4. F#5:8 | A5:4 G5 F5 D5 | C5:2~ D5:4 G4:8. D5:16 | E5:4 r:4 r:8 C5 E5 G5 | "
         "C6:2 B5:4. F#5:8 | A5:4 G5 F5 D5 | C5:2~ E5:4 D5:8. E5:16 | D5:2 C5:2",
         "-:4 | -:1 | -:1 | C:1 | C:1 | "
         "F#m7b5/A:2 B7:2 | B7:4 Em:4 Dm/A:2 | C/G:2 G7:2 | C:1 | "
         "F#m7b5/A:2 B7:2 | B7:4 Em:4 Dm/A:2 | C/G:2 G7:2 | G7:2 C:2"},
    };
}

// Whether `key` belongs to the major scale with `sharps` sharps (negative: flats).
bool inKey(int sharps, int key) {
    const int tonic = ((sharps * 7) % 12 + 12) % 12;
    const int degree = ((key - tonic) % 12 + 12) % 12;
    return degree == 0 || degree == 2 || degree == 4 || degree == 5 || degree == 7 || degree == 9 ||
           degree == 11;
}

// The key of pitch class `pc` within [low, low + 11].
int inRange(int pc, int low) {
    return low + ((pc - low) % 12 + 12) % 12;
}

void arrange(const Tune& tune, const std::vector<score::Chord>& chords, std::uint32_t pickup,
             midi::Track& chordTrack, midi::Track& bassTrack) {
    const std::uint32_t beat = kDivision;
    const std::uint32_t bar = beat * std::uint32_t(tune.beatsPerBar);
    auto beatInBar = [&](std::uint32_t t) { return int(((t + bar - pickup) % bar) / beat); };
    auto bassBeat = [&](int k) { return tune.style == Style::Waltz ? k == 0 : (k == 0 || k == 2); };
    const int kBassLow = 40, kChordLow = 53; // E2 and F3

    for (std::size_t i = 0; i < chords.size(); ++i) {
        const score::Chord& c = chords[i];
        if (c.pitchClasses.empty()) {
            continue;
        }
        const std::uint32_t end = c.start + c.length;
        const int bassKey = inRange(c.bass, kBassLow);
        auto playChord = [&](std::uint32_t at, std::uint32_t length, int velocity) {
            for (int pc : c.pitchClasses) {
                chordTrack.note(kChordChannel, at, length, inRange(pc, kChordLow), velocity);
            }
        };
        if (i + 1 == chords.size()) { // the final chord rings through
            bassTrack.note(kBassChannel, c.start, c.length, bassKey, 84);
            playChord(c.start, c.length, 60);
            continue;
        }
        int bassCount = 0;
        for (std::uint32_t t = c.start; t < end; t += beat) {
            const int k = beatInBar(t);
            const bool first = t == c.start;
            if (bassBeat(k) || first) {
                // Later bass beats of the same chord alternate root and fifth (not over a
                // named bass note, which stays put).
                int key = bassKey;
                if (bassCount % 2 == 1 && c.bass == c.pitchClasses[0] &&
                    tune.style != Style::Waltz) {
                    key = bassKey + 7 <= kBassLow + 12 ? bassKey + 7 : bassKey - 5;
                }
                std::uint32_t length = beat * 9 / 10;
                if (tune.style == Style::Hymn) {
                    length = std::min(end, t + 2 * beat) - t - 20;
                }
                bassTrack.note(kBassChannel, t, length, key, k == 0 ? 84 : 76);
                ++bassCount;
            }
            if (tune.style == Style::Hymn) {
                if (first || k == 0) {
                    playChord(t, std::min(end, t + bar - std::uint32_t(k) * beat) - t - 20, 52);
                }
            } else if (!bassBeat(k) || (first && c.length <= beat)) {
                playChord(t, beat * 6 / 10, k == 1 ? 60 : 54);
            }
        }
    }
}

AudioClip build(const Tune& tune) {
    const std::uint32_t bar = kDivision * std::uint32_t(tune.beatsPerBar);
    const std::vector<score::Note> melody = score::parseMelody(tune.melody, bar);
    const std::vector<score::Chord> chords = score::parseChords(tune.chords, bar);
    if (melody.empty() || chords.empty() ||
        melody.back().start + melody.back().length != chords.back().start + chords.back().length) {
        throw std::invalid_argument(std::string("melody and chords differ in length: ") +
                                    tune.name);
    }
    const std::uint32_t end = melody.back().start + melody.back().length;
    // The pick-up is whatever the first bar lacks.
    std::uint32_t firstBar = 0;
    const std::size_t barLine = tune.melody.find('|');
    if (barLine != std::string::npos) {
        for (const score::Note& n : score::parseMelody(tune.melody.substr(0, barLine), bar)) {
            firstBar += n.length;
        }
    }
    const std::uint32_t pickup = firstBar < bar ? firstBar : 0;

    midi::Track conductor, lead, harmony, bass, bells;
    conductor.trackName(tune.title);
    conductor.timeSignature(tune.beatsPerBar, 4);
    conductor.keySignature(tune.keySharps, false);
    conductor.tempo(0, tune.beatsPerMinute);
    // Broaden the last bar: the tempo eases off by a third, an eighth note at a time.
    const std::uint32_t ritardando = end > bar ? end - bar : 0;
    for (std::uint32_t t = ritardando + kDivision / 2; t < end; t += kDivision / 2) {
        const double done = double(t - ritardando) / double(end - ritardando);
        conductor.tempo(t, tune.beatsPerMinute * (1.0 - 0.33 * done));
    }

    struct Part {
        midi::Track& track;
        const char* name;
        int channel, program, volume, pan;
    };
    const Part parts[] = {
        {lead, "Melody", kMelodyChannel, tune.melodyProgram, 110, 64},
        {harmony, "Chords", kChordChannel, tune.chordProgram, 78, 48},
        {bass, "Bass", kBassChannel, tune.bassProgram, 96, 80},
    };
    for (const Part& p : parts) {
        p.track.trackName(p.name);
        p.track.program(p.channel, p.program);
        p.track.controller(p.channel, 7, p.volume);
        p.track.controller(p.channel, 10, p.pan);
        p.track.controller(p.channel, 91, 48); // reverb send
    }

    for (std::size_t i = 0; i < melody.size(); ++i) {
        const score::Note& n = melody[i];
        if (n.key < 0) {
            continue;
        }
        // A short breath between notes keeps repeated notes apart; the last one rings on.
        const bool last = i + 1 == melody.size();
        const std::uint32_t length = last ? n.length : n.length - std::min(n.length / 4, 40u);
        const bool downbeat = (n.start + bar - pickup) % bar == 0;
        const int key = n.key + tune.melodyShift;
        if (n.trill) {
            // Main note and the next one up in the key, in thirty-second notes, closing on
            // the main note for the last quarter of its length.
            const std::uint32_t step = kDivision / 8;
            const int upper = key + (inKey(tune.keySharps, key + 1) ? 1 : 2);
            std::uint32_t t = n.start;
            for (int stroke = 0; t + step <= n.start + n.length * 3 / 4; ++stroke, t += step) {
                lead.note(kMelodyChannel, t, step - 10, stroke % 2 ? upper : key,
                          stroke == 0 ? 104 : 84);
            }
            lead.note(kMelodyChannel, t, n.start + length - t, key, 84);
            continue;
        }
        lead.note(kMelodyChannel, n.start, length, key, downbeat ? 104 : 94);
    }
    arrange(tune, chords, pickup, harmony, bass);

    std::vector<midi::Track> tracks = {conductor, lead, harmony, bass};
    if (tune.sleighBells) {
        bells.trackName("Sleigh Bells");
        bells.controller(kDrumChannel, 7, 70);
        const std::uint32_t lastBar = end - bar;
        for (std::uint32_t t = pickup; t <= lastBar; t += kDivision) {
            const bool strong = (t - pickup) % (2 * kDivision) == 0;
            bells.note(kDrumChannel, t, kDivision / 2, kJingleBell, strong ? 80 : 56);
        }
        tracks.push_back(bells);
    }
    return {tune.name, tune.title, midi::writeFile(tracks, std::uint16_t(kDivision))};
}

} // namespace

std::vector<AudioClip> makeMusic() {
    std::vector<AudioClip> clips;
    for (const Tune& tune : tunes()) {
        clips.push_back(build(tune));
    }
    return clips;
}

} // namespace gallery
