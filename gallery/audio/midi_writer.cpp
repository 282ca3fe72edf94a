#include "midi_writer.h"

#include <algorithm>
#include <cmath>

namespace gallery::midi {

namespace {

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(std::uint8_t(v >> shift));
    }
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(tag[i]));
    }
}

std::uint8_t data7(int v) {
    return std::uint8_t(std::clamp(v, 0, 127));
}

std::uint8_t status(int kind, int channel) {
    return std::uint8_t(kind | (channel & 0x0F));
}

} // namespace

void putVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    value &= 0x0FFFFFFFu;
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(std::uint8_t(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

void Track::add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) {
    m_events.push_back({tick, order, std::move(bytes)});
}

void Track::trackName(const std::string& name) {
    std::vector<std::uint8_t> bytes = {0xFF, 0x03};
    putVarLen(bytes, std::uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    add(0, 0, std::move(bytes));
}

void Track::tempo(std::uint32_t tick, double beatsPerMinute) {
    const auto micros = std::uint32_t(std::lround(60000000.0 / beatsPerMinute));
    add(tick, 0,
        {0xFF, 0x51, 0x03, std::uint8_t(micros >> 16), std::uint8_t(micros >> 8),
         std::uint8_t(micros)});
}

void Track::timeSignature(int numerator, int denominator) {
    int power = 0;
    while ((1 << power) < denominator) {
        ++power;
    }
    // 24 MIDI clocks per metronome click, 8 thirty-second notes per quarter note.
    add(0, 0, {0xFF, 0x58, 0x04, std::uint8_t(numerator), std::uint8_t(power), 24, 8});
}

void Track::keySignature(int sharps, bool minor) {
    add(0, 0, {0xFF, 0x59, 0x02, std::uint8_t(std::int8_t(sharps)), std::uint8_t(minor ? 1 : 0)});
}

void Track::program(int channel, int number) {
    add(0, 0, {status(0xC0, channel), data7(number)});
}

void Track::controller(int channel, int number, int value) {
    add(0, 0, {status(0xB0, channel), data7(number), data7(value)});
}

void Track::note(int channel, std::uint32_t tick, std::uint32_t length, int key, int velocity) {
    add(tick, 2, {status(0x90, channel), data7(key), std::uint8_t(std::clamp(velocity, 1, 127))});
    add(tick + std::max<std::uint32_t>(length, 1), 1, {status(0x80, channel), data7(key), 64});
}

std::uint32_t Track::lastTick() const {
    std::uint32_t last = 0;
    for (const Event& e : m_events) {
        last = std::max(last, e.tick);
    }
    return last;
}

std::vector<std::uint8_t> Track::encode(std::uint32_t endTick) const {
    std::vector<const Event*> events;
    for (const Event& e : m_events) {
        events.push_back(&e);
    }
    std::stable_sort(events.begin(), events.end(), [](const Event* a, const Event* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->order < b->order;
    });
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const Event* e : events) {
        putVarLen(body, e->tick - now);
        now = e->tick;
        body.insert(body.end(), e->bytes.begin(), e->bytes.end());
    }
    putVarLen(body, std::max(endTick, now) - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> chunk;
    putTag(chunk, "MTrk");
    putBig32(chunk, std::uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<std::uint8_t> writeFile(const std::vector<Track>& tracks, std::uint16_t division) {
    std::uint32_t end = 0;
    for (const Track& t : tracks) {
        end = std::max(end, t.lastTick());
    }
    std::vector<std::uint8_t> out;
    putTag(out, "MThd");
    putBig32(out, 6);
    const std::uint16_t header[] = {1, std::uint16_t(tracks.size()), division};
    for (std::uint16_t v : header) {
        out.push_back(std::uint8_t(v >> 8));
        out.push_back(std::uint8_t(v));
    }
    for (const Track& t : tracks) {
        const std::vector<std::uint8_t> chunk = t.encode(end);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace gallery::midi
