#include "packbits.h"

#include <algorithm>

namespace engine {

bool unpackBitsRow(std::span<const std::uint8_t> in, std::size_t& position,
                   std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        if (position >= in.size()) {
            return false;
        }
        const std::uint8_t control = in[position++];
        if (control < 128) {
            const std::size_t count = std::size_t(control) + 1;
            if (count > out.size() - filled || count > in.size() - position) {
                return false; // past the row, or past the data
            }
            std::copy_n(in.begin() + std::ptrdiff_t(position), count,
                        out.begin() + std::ptrdiff_t(filled));
            position += count;
            filled += count;
        } else if (control > 128) {
            const std::size_t count = 257 - std::size_t(control);
            if (count > out.size() - filled || position >= in.size()) {
                return false;
            }
            std::fill_n(out.begin() + std::ptrdiff_t(filled), count, in[position++]);
            filled += count;
        }
        // 128 is no operation.
    }
    return true;
}

void packBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    constexpr std::size_t kMaxLiteral = 127;
    constexpr std::size_t kMaxRun = 128;
    const std::size_t n = row.size();
    const std::uint8_t* in = row.data();
    // Room for the worst case, written through a pointer and trimmed at the end: a
    // control byte per literal group (a group holds up to 127 bytes and begins at most
    // once after each run, which takes two bytes of the row or more).
    const std::size_t start = out.size();
    out.resize(start + n + n / 2 + 2);
    std::uint8_t* const begin = out.data() + start;
    std::uint8_t* o = begin;
    std::uint8_t* literalControl = nullptr; // the open literal group's control byte
    std::size_t literalSize = 0;            // 0: no open literal group right before
    const auto addLiteral = [&](std::uint8_t byte) {
        if (literalSize == 0 || literalSize >= kMaxLiteral) {
            literalControl = o++;
            literalSize = 0;
        }
        *o++ = byte;
        ++literalSize;
        *literalControl = std::uint8_t(literalSize - 1);
    };

    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t byte = in[i];
        std::size_t end = i + 1;
        while (end < n && in[end] == byte) {
            ++end;
        }
        std::size_t run = end - i;
        i = end;
        if (run == 1) {
            addLiteral(byte);
            continue;
        }
        if (run == 2 && literalSize > 0 && literalSize + 2 < kMaxLiteral) {
            addLiteral(byte);
            addLiteral(byte);
            continue;
        }
        literalSize = 0;
        while (run > kMaxRun) {
            *o++ = std::uint8_t(257 - kMaxRun);
            *o++ = byte;
            run -= kMaxRun;
        }
        if (run >= 2) {
            *o++ = std::uint8_t(257 - run);
            *o++ = byte;
        } else {
            addLiteral(byte); // the single byte left over after splitting a long run
        }
    }
    out.resize(start + std::size_t(o - begin));
}

} // namespace engine
