/*
 * Checks the line and settings helpers. splitLines breaks text at line feeds, dropping one
 * carriage return before each and a final one at the very end. trimBlanks removes only spaces and
 * tabs. splitKeyValue cuts a line at its first equals sign and trims both sides. keyValueLines
 * skips blank and comment lines and gives no result at all when any other line lacks a pair.
 * linesOf copies the views that splitLines yields into strings, so whole results can be compared
 * with EXPECT_EQ.
 */
#include "base/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace base;

namespace {
using Lines = std::vector<std::string>;

Lines linesOf(std::string_view text) {
    Lines out;
    for (const std::string_view line : splitLines(text)) {
        out.emplace_back(line);
    }
    return out;
}
} // namespace

TEST(TextLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeOne) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\nb", {"a\r", "b"}}, // only the last CR belongs to the ending
        {"a\rb\n", {"a\rb"}},       // a lone CR is no line ending
        {"last\r", {"last"}},       // a CR at the very end is dropped too
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(linesOf(c.text), c.lines);
    }
}

TEST(TextLines, TrimsSpacesAndTabsOnly) {
    EXPECT_EQ(trimBlanks(" \t a b \t "), "a b");
    EXPECT_EQ(trimBlanks("\ra\n"), "\ra\n");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks(""), "");
}

TEST(TextLines, SettingsSkipBlankLinesAndCommentsAndRefuseALineWithoutAPair) {
    // Lines whose first non-blank character is # or ; are comments, so "#x" is skipped too;
    // "b=two=2" keeps everything after its first equals sign as the value.
    const std::vector<std::string_view> lines = {"",        "  # a comment", "\t; another",
                                                 " a = 1 ", "b=two=2",       "#x"};
    const auto pairs = keyValueLines(lines);
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 2u);
    EXPECT_EQ((*pairs)[0].key, "a");
    EXPECT_EQ((*pairs)[0].value, "1");
    EXPECT_EQ((*pairs)[1].key, "b");
    EXPECT_EQ((*pairs)[1].value, "two=2");
    // A single line without an equals sign empties the whole result, even with valid pairs on both
    // sides of it.
    EXPECT_FALSE(keyValueLines({"a=1", "no pair", "b=2"}));
    EXPECT_TRUE(keyValueLines({})->empty());
}

TEST(TextLines, KeyValuePairsSplitAtTheFirstEqualsSign) {
    struct Case {
        const char* line;
        bool pair;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"User = jane", true, "User", "jane"},
        {"\tSmtpUrl=smtp://host:25 ", true, "SmtpUrl", "smtp://host:25"},
        {"a=b=c", true, "a", "b=c"},
        {"=value", true, "", "value"},
        {"key=", true, "key", ""},
        {"no pair here", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto pair = splitKeyValue(c.line);
        ASSERT_EQ(pair.has_value(), c.pair);
        if (pair) {
            EXPECT_EQ(pair->key, c.key);
            EXPECT_EQ(pair->value, c.value);
        }
    }
}
