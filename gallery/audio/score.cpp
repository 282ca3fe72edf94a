#include "score.h"

#include <stdexcept>
#include <string>

namespace gallery::score {

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view token) {
    throw std::invalid_argument(std::string(what) + ": \"" + std::string(token) + "\"");
}

// Reads a letter and an optional accidental at `pos`; returns the pitch class.
int readPitchClass(std::string_view token, std::size_t& pos) {
    static constexpr int kClasses[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (pos >= token.size() || token[pos] < 'A' || token[pos] > 'G') {
        fail("expected a note letter", token);
    }
    int pc = kClasses[token[pos++] - 'A'];
    if (pos < token.size() && (token[pos] == '#' || token[pos] == 'b')) {
        pc += token[pos++] == '#' ? 1 : -1;
    }
    return (pc + 12) % 12;
}

// Reads a duration ("4", "8.", "8t") at `pos` to the end of the token.
std::uint32_t readDuration(std::string_view token, std::size_t pos) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (pos < token.size() && token[pos] >= '0' && token[pos] <= '9' && digits < 3) {
        value = value * 10 + std::uint32_t(token[pos++] - '0');
        ++digits;
    }
    if (value != 1 && value != 2 && value != 4 && value != 8 && value != 16) {
        fail("unknown duration", token);
    }
    std::uint32_t ticks = 4 * kDivision / value;
    if (pos < token.size() && token[pos] == '.') {
        ticks += ticks / 2;
        ++pos;
    } else if (pos < token.size() && token[pos] == 't') {
        ticks = ticks * 2 / 3;
        ++pos;
    }
    if (pos != token.size()) {
        fail("unexpected text after the duration", token);
    }
    return ticks;
}

// Splits the text into blank-separated tokens, checks the bar lines, and hands every other
// token with its start time to `read`, which returns the token's length in ticks.
template <typename Read> void walk(std::string_view text, std::uint32_t barTicks, Read read) {
    std::uint32_t now = 0, barStart = 0;
    bool firstBar = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n')) {
            ++pos;
        }
        const std::size_t begin = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\n') {
            ++pos;
        }
        const std::string_view token = text.substr(begin, pos - begin);
        if (token.empty()) {
            continue;
        }
        if (token == "|") {
            const std::uint32_t length = now - barStart;
            if (length > barTicks || (!firstBar && length != barTicks) || length == 0) {
                fail("bar of the wrong length before bar line " + std::to_string(now), token);
            }
            firstBar = false;
            barStart = now;
            continue;
        }
        now += read(token, now);
        if (now - barStart > barTicks) {
            fail("note crosses the bar line", token);
        }
    }
}

} // namespace

std::vector<Note> parseMelody(std::string_view text, std::uint32_t barTicks) {
    std::vector<Note> notes;
    std::uint32_t duration = kDivision;
    walk(text, barTicks, [&](std::string_view token, std::uint32_t now) {
        const bool trill = token.size() > 1 && token.back() == '~';
        if (trill) {
            token.remove_suffix(1);
        }
        std::size_t pos = 0;
        int key = -1;
        if (token[0] == 'r') {
            pos = 1;
        } else {
            const int pc = readPitchClass(token, pos);
            if (pos >= token.size() || token[pos] < '0' || token[pos] > '8') {
                fail("expected an octave", token);
            }
            key = 12 * (token[pos++] - '0' + 1) + pc;
            // B#, Cb and friends cross the octave boundary with their letter.
            if (token[0] == 'B' && pc == 0) {
                key += 12;
            } else if (token[0] == 'C' && pc == 11) {
                key -= 12;
            }
        }
        if (pos < token.size()) {
            if (token[pos] != ':') {
                fail("expected ':' before the duration", token);
            }
            duration = readDuration(token, pos + 1);
        }
        if (trill && key < 0) {
            fail("a rest cannot be trilled", token);
        }
        notes.push_back({now, duration, key, trill});
        return duration;
    });
    return notes;
}

std::vector<Chord> parseChords(std::string_view text, std::uint32_t barTicks) {
    std::vector<Chord> chords;
    std::uint32_t duration = 4 * kDivision;
    walk(text, barTicks, [&](std::string_view token, std::uint32_t now) {
        const std::size_t colon = token.find(':');
        const std::string_view symbol = token.substr(0, colon);
        if (colon != std::string_view::npos) {
            duration = readDuration(token, colon + 1);
        }
        Chord chord{now, duration, {}, -1};
        if (symbol != "-") {
            std::size_t pos = 0;
            const int root = readPitchClass(symbol, pos);
            const std::size_t slash = symbol.find('/', pos);
            const std::string_view quality = symbol.substr(pos, slash - pos);
            static const struct {
                std::string_view name;
                std::vector<int> intervals;
            } kQualities[] = {{"", {0, 4, 7}},         {"m", {0, 3, 7}},
                              {"7", {0, 4, 7, 10}},    {"m7", {0, 3, 7, 10}},
                              {"maj7", {0, 4, 7, 11}}, {"m7b5", {0, 3, 6, 10}},
                              {"dim", {0, 3, 6}}};
            bool known = false;
            for (const auto& q : kQualities) {
                if (q.name == quality) {
                    for (int interval : q.intervals) {
                        chord.pitchClasses.push_back((root + interval) % 12);
                    }
                    known = true;
                }
            }
            if (!known) {
                fail("unknown chord quality", token);
            }
            chord.bass = root;
            if (slash != std::string_view::npos) {
                std::size_t bassPos = slash + 1;
                chord.bass = readPitchClass(symbol, bassPos);
                if (bassPos != symbol.size()) {
                    fail("unexpected text after the bass note", token);
                }
            }
        }
        chords.push_back(std::move(chord));
        return duration;
    });
    return chords;
}

} // namespace gallery::score
