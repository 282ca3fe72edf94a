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
    std::size_t literalAt = 0;   // offset in `out` of the open literal group's control
    std::size_t literalSize = 0; // 0: no open literal group right before
    const auto addLiteral = [&](std::uint8_t byte) {
        if (literalSize == 0 || literalSize >= kMaxLiteral) {
            literalAt = out.size();
            literalSize = 0;
            out.push_back(0);
        }
        out.push_back(byte);
        ++literalSize;
        out[literalAt] = std::uint8_t(literalSize - 1);
    };

    std::size_t i = 0;
    while (i < row.size()) {
        const std::uint8_t byte = row[i];
        std::size_t run = 1;
        while (i + run < row.size() && row[i + run] == byte) {
            ++run;
        }
        i += run;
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
            out.push_back(std::uint8_t(257 - kMaxRun));
            out.push_back(byte);
            run -= kMaxRun;
        }
        if (run >= 2) {
            out.push_back(std::uint8_t(257 - run));
            out.push_back(byte);
        } else {
            addLiteral(byte); // the single byte left over after splitting a long run
        }
    }
}

} // namespace engine
