#include <gtest/gtest.h>

#include <random>

#include "core/packbits.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pack(const Bytes& row) {
    Bytes out;
    packBitsRow(row, out);
    return out;
}

TEST(PackBits, EncodesRunsAndLiterals) {
    struct Case {
        Bytes row;
        Bytes packed;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{5}, {0, 5}},
        {{5, 5}, {255, 5}}, // a run of 2 on its own is a run
        {{1, 2, 3}, {2, 1, 2, 3}},
        {{1, 2, 2, 3}, {3, 1, 2, 2, 3}}, // a run of 2 after a literal joins it
        {{1, 2, 2, 2, 3}, {0, 1, 254, 2, 0, 3}},
        {{7, 7, 1, 1}, {255, 7, 255, 1}}, // after a run, a 2-run stays a run
        {Bytes(128, 4), {129, 4}},
        {Bytes(129, 4), {129, 4, 0, 4}}, // runs longer than 128 split
        {Bytes(300, 4), {129, 4, 129, 4, 213, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack(c.row), c.packed);
    }
}

TEST(PackBits, LiteralGroupsHoldAtMost127Bytes) {
    Bytes row;
    for (int i = 0; i < 130; ++i)
        row.push_back(std::uint8_t(i));
    const Bytes packed = pack(row);
    ASSERT_EQ(packed.size(), 1 + 127 + 1 + 3u);
    EXPECT_EQ(packed[0], 126);
    EXPECT_EQ(packed[128], 2);

    // A 2-run joins only while the group stays below 127 bytes.
    Bytes nearFull;
    for (int i = 0; i < 125; ++i)
        nearFull.push_back(std::uint8_t(i));
    nearFull.push_back(200);
    nearFull.push_back(200);
    const Bytes joined = pack(nearFull);
    EXPECT_EQ(joined[0], 124); // 125 literals
    EXPECT_EQ(Bytes(joined.end() - 2, joined.end()), (Bytes{255, 200}));
    Bytes fits(nearFull.begin() + 1, nearFull.end());
    const Bytes merged = pack(fits); // 124 literals + 2 = 126 < 127
    EXPECT_EQ(merged.size(), 127u);
    EXPECT_EQ(merged[0], 125);
}

TEST(PackBits, RoundTripsRandomRows) {
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n) {
        Bytes row(random() % 700);
        for (auto& b : row)
            b = std::uint8_t(random() % 3 == 0 ? 9 : random() % 4);
        const Bytes packed = pack(row);
        Bytes back(row.size());
        std::size_t position = 0;
        ASSERT_TRUE(unpackBitsRow(packed, position, back));
        EXPECT_EQ(position, packed.size());
        EXPECT_EQ(back, row);
    }
}

TEST(PackBits, AppendsToWhatTheOutputHolds) {
    // Rows that cost the most a byte: three-runs between single bytes (4 bytes for
    // 4), a long run with one byte left over, and a full literal group plus one.
    struct Case {
        Bytes row;
        Bytes packed;
    };
    Bytes literals(128);
    for (std::size_t i = 0; i < literals.size(); ++i)
        literals[i] = std::uint8_t(i);
    Bytes literalsPacked{126};
    literalsPacked.insert(literalsPacked.end(), literals.begin(), literals.end() - 1);
    literalsPacked.push_back(0);
    literalsPacked.push_back(127);
    Bytes longRun(129, 8);
    longRun.push_back(3);
    const std::vector<Case> cases = {
        {{6, 6, 6, 1, 6, 6, 6, 1}, {254, 6, 0, 1, 254, 6, 0, 1}},
        {longRun, {129, 8, 1, 8, 3}},
        {literals, literalsPacked},
    };
    for (const Case& c : cases) {
        Bytes out{42, 43};
        packBitsRow(c.row, out);
        Bytes expected = c.packed;
        expected.insert(expected.begin(), {42, 43});
        EXPECT_EQ(out, expected);
    }
}

TEST(PackBits, DecodingStopsAtTheRowAndTheData) {
    Bytes out(3);
    std::size_t position = 0;
    EXPECT_FALSE(unpackBitsRow(Bytes{0xFD, 1}, position, out)); // 4 bytes into a row of 3
    position = 0;
    EXPECT_FALSE(unpackBitsRow(Bytes{2, 1}, position, out)); // literal past the data
    position = 0;
    EXPECT_TRUE(unpackBitsRow(Bytes{0x80, 0xFF, 6, 0, 1}, position, out)); // 128 is skipped
    EXPECT_EQ(out, (Bytes{6, 6, 1}));
    EXPECT_EQ(position, 5u);
    EXPECT_EQ(minimumPackedRowSize(129), 4u);
}

} // namespace
} // namespace engine
