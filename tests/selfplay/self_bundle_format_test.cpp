// The self-playing program's directory and footer: what the runner accepts.

#include <gtest/gtest.h>

#include "self_bundle_format.h"

using namespace selfplay;

namespace {

std::vector<Entry> goodEntries() {
    return {
        {EntryKind::Runner, 0, "zinga-selfrun", 0, 100, 1},
        {EntryKind::Support, 0, "zinga-unpack.dat", 100, 0, 0},
        {EntryKind::Player, 1, "zinga-play", 100, 50, 2},
        {EntryKind::Animation, 0, "card.zga", 150, 10, 3},
        {EntryKind::Support, 1, "libZinga32.so.0", 160, 40, 4},
    };
}

Footer footerFor(const std::vector<std::uint8_t>& directory, std::size_t entries,
                 std::uint64_t offset = 200) {
    return {std::uint32_t(entries), offset, std::uint32_t(directory.size()),
            crc32Update(0, directory)};
}

TEST(SelfBundleFormat, DirectoryRoundTrips) {
    const auto entries = goodEntries();
    const auto directory = encodeDirectory(entries);
    std::string detail;
    const auto decoded = decodeDirectory(directory, footerFor(directory, entries.size()), detail);
    ASSERT_TRUE(decoded) << detail;
    ASSERT_EQ(decoded->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*decoded)[i].name, entries[i].name);
        EXPECT_EQ((*decoded)[i].kind, entries[i].kind);
        EXPECT_EQ((*decoded)[i].flag, entries[i].flag);
        EXPECT_EQ((*decoded)[i].offset, entries[i].offset);
        EXPECT_EQ((*decoded)[i].size, entries[i].size);
        EXPECT_EQ((*decoded)[i].crc, entries[i].crc);
    }
}

TEST(SelfBundleFormat, DirectoryRefusesWhatTheRunnerCannotTrust) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<Entry>&);
    };
    const Case cases[] = {
        {"a folder in a name", [](auto& e) { e[3].name = "../card.zga"; }},
        {"a dot name", [](auto& e) { e[3].name = ".."; }},
        {"an empty name", [](auto& e) { e[3].name = ""; }},
        {"a duplicate name", [](auto& e) { e[4].name = "zinga-play"; }},
        {"a gap", [](auto& e) { e[2].offset = 101; }},
        {"an overlap", [](auto& e) { e[3].offset = 149; }},
        {"past the directory", [](auto& e) { e[4].size = 41; }},
        {"no runner first", [](auto& e) { std::swap(e[0].kind, e[1].kind); }},
        {"no player", [](auto& e) { e[2].kind = EntryKind::Support; }},
        {"two animations", [](auto& e) { e[1].kind = EntryKind::Animation; }},
    };
    for (const auto& c : cases) {
        auto entries = goodEntries();
        c.damage(entries);
        const auto directory = encodeDirectory(entries);
        std::string detail;
        EXPECT_FALSE(decodeDirectory(directory, footerFor(directory, entries.size()), detail))
            << c.what;
    }
}

TEST(SelfBundleFormat, DirectoryChecksItsChecksumCountAndKinds) {
    const auto entries = goodEntries();
    auto directory = encodeDirectory(entries);
    std::string detail;
    auto footer = footerFor(directory, entries.size());
    footer.directoryCrc ^= 1;
    EXPECT_FALSE(decodeDirectory(directory, footer, detail));
    EXPECT_FALSE(decodeDirectory(directory, footerFor(directory, entries.size() + 1), detail));
    EXPECT_FALSE(decodeDirectory(directory, footerFor(directory, entries.size() - 1), detail));
    directory[1 * 0] = 9; // kind 9 of the runner record
    EXPECT_FALSE(decodeDirectory(directory, footerFor(directory, entries.size()), detail));
}

TEST(SelfBundleFormat, FooterBounds) {
    const std::uint64_t size = 1000;
    struct Case {
        std::uint32_t count;
        std::uint64_t offset;
        std::uint32_t directorySize;
        bool ok;
    };
    const Case cases[] = {
        {5, 900, 68, true},
        {5, 901, 68, false},               // does not end at the footer
        {0, 900, 68, false},               // no entries
        {kMaxEntries + 1, 900, 68, false}, // too many
        {5, 0xFFFFFFFFFFFFFF00ull, 68, false},
        {5, 0, 968, true},
    };
    for (const auto& c : cases) {
        auto bytes = encodeFooter({c.count, c.offset, c.directorySize, 0});
        std::string detail;
        EXPECT_EQ(decodeFooter(bytes, size, detail).has_value(), c.ok) << c.offset << " " << detail;
    }
    auto bytes = encodeFooter({5, 900, 68, 0});
    std::string detail;
    EXPECT_FALSE(decodeFooter(bytes, 20, detail)); // smaller than a footer
    bytes[0] = 'X';
    EXPECT_FALSE(decodeFooter(bytes, size, detail));
    bytes = encodeFooter({5, 900, 68, 0});
    bytes[8] = 2; // version
    EXPECT_FALSE(decodeFooter(bytes, size, detail));
}

} // namespace
