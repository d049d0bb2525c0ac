// The formatter of localized texts: each conversion with its flags, width and precision, the
// arguments read by the conversion's type, sequences that stay as written, and the buffer's end.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "ZorGui/TextFormat.h"

using ZorGui::TextFormat;

namespace
{
TEST(TextFormat, ConversionsFlagsWidthAndPrecision)
{
    struct Case
    {
        const char* format;
        std::string expected;
    };
    // Precision on an integer is a least number of digits and width pads afterwards: "%8.3d" makes
    // 003 and puts five blanks before it. The last two rows convert the integer to what the
    // conversion asks for.
    const Case ints[] = {
        {"Level %d", "Level 3"},   {"%i", "3"},           {"[%5d]", "[    3]"}, {"[%-5d]", "[3    ]"},
        {"[%05d]", "[00003]"},     {"[%+d]", "[+3]"},     {"[% d]", "[ 3]"},    {"[%.3d]", "[003]"},
        {"[%x]", "[3]"},           {"[%#x]", "[0x3]"},    {"[%u]", "[3]"},      {"%ld%%", "3%"},
        {"[%8.3d]", "[     003]"}, {"[%-+4d]", "[+3  ]"}, {"%s", "3"},          {"%f", "3.000000"},
    };
    for (const Case& c : ints)
        EXPECT_EQ(TextFormat::Format(c.format, {int32_t(3)}), c.expected) << c.format;
    // Unsigned forms read the same 32 bits: 4294967296 - 42 is 4294967254, or ffffffd6. The sign
    // counts towards the width, so "%05d" has room for only two zeros.
    const Case negatives[] = {
        {"%d", "-42"}, {"[%05d]", "[-0042]"}, {"%u", "4294967254"}, {"%x", "ffffffd6"}, {"%s", "-42"},
    };
    for (const Case& c : negatives)
        EXPECT_EQ(TextFormat::Format(c.format, {int32_t(-42)}), c.expected) << c.format;
    // 2.5 lies exactly between 2 and 3 and "%.0f" goes to the even one; "%d" cuts the fraction
    // off.
    const Case numbers[] = {
        {"%f", "2.500000"},         {"%.1f", "2.5"},    {"%.0f", "2"}, {"[%8.2f]", "[    2.50]"},
        {"[%08.2f]", "[00002.50]"}, {"%+.2f", "+2.50"}, {"%d", "2"},
    };
    for (const Case& c : numbers)
        EXPECT_EQ(TextFormat::Format(c.format, {2.5}), c.expected) << c.format;
    // Also an exact half, between -0.12 and -0.13, and again the even digit wins.
    EXPECT_EQ(TextFormat::Format("%.2f", {-0.125}), "-0.12");
    // Precision cuts a text to that many characters. A text given to a number conversion counts as
    // 0.
    const Case texts[] = {
        {"Hello %s!", "Hello Rune!"}, {"[%6s]", "[  Rune]"}, {"[%-6s]", "[Rune  ]"},
        {"[%.2s]", "[Ru]"},           {"%d", "0"},           {"%f", "0.000000"},
    };
    for (const Case& c : texts)
        EXPECT_EQ(TextFormat::Format(c.format, {"Rune"}), c.expected) << c.format;
}

TEST(TextFormat, OtherSequencesAndMissingArgumentsStayAsWritten)
{
    // Sequences that are not supported use up no argument, so "a" is still there for %s. After
    // that nothing is left for %d, which stays as written.
    EXPECT_EQ(TextFormat::Format("%n %p %c %s %d %", {"a"}), "%n %p %c a %d %");
    EXPECT_EQ(TextFormat::Format("100%% of %s and %s", {"one"}), "100% of one and %s");
    EXPECT_EQ(TextFormat::Format("%*d", {int32_t(4), int32_t(5)}), "%*d");
    // A null text is an argument and prints as nothing, unlike a missing one, which leaves its
    // sequence standing.
    EXPECT_EQ(TextFormat::Format("%s", {static_cast<const char*>(nullptr)}), "");
    EXPECT_EQ(TextFormat::Format(nullptr, {int32_t(1)}), "");
    // A width from the data is cut, never a request for any size.
    EXPECT_EQ(TextFormat::Format("%99999999999d", {int32_t(1)}).size(), 1024u);
    EXPECT_EQ(TextFormat::Format("%d and %s", {int32_t(2), "x"}), "2 and x");
}

TEST(TextFormat, TheResultEndsInsideTheBuffer)
{
    char buffer[8];
    // Filled with a letter, so a terminator found later must have been written by the formatter.
    std::memset(buffer, 'z', sizeof(buffer));
    // The full text has 16 characters; 7 and the terminator fit. The result is the length written,
    // not the length needed as snprintf would give.
    EXPECT_EQ(TextFormat::Format(buffer, sizeof(buffer), "Level %d reached", {int32_t(12)}), 7u);
    EXPECT_STREQ(buffer, "Level 1");
    EXPECT_EQ(TextFormat::Format(buffer, 1, "abc", {}), 0u);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'q';
    EXPECT_EQ(TextFormat::Format(buffer, 0, "abc", {}), 0u);
    EXPECT_EQ(buffer[0], 'q') << "a buffer of no size is not touched";
    EXPECT_EQ(TextFormat::Format(buffer, sizeof(buffer), "%s", {"ok"}), 2u);
    EXPECT_STREQ(buffer, "ok");
}
} // namespace

namespace
{
// Turns a call with plain arguments into the va_list that FormatV takes. va_end has to run in the
// function that ran va_start, hence the length is held until after it.
size_t FormatList(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t length = TextFormat::FormatV(buffer, size, format, args);
    va_end(args);
    return length;
}
} // namespace

TEST(TextFormat, AnArgumentListIsReadByEachConversionsType)
{
    char buffer[64];
    struct Case
    {
        const char* format;
        std::string expected;
    };
    // Every call hands the same list: a text, an int, a double, a long long, a text.
    const Case cases[] = {
        {"%s has %d gold, %5.2f %lld %s", "Orc has 12 gold,  3.14 -5000000000 end"},
        {"%%%s%%", "%Orc%"},
        {"%n %s", "%n Orc"},
        {"%*d %s", "%*d Orc"},
        {"%s %u %f", "Orc 12 3.141590"},
        {"%s %x", "Orc c"},
    };
    for (const Case& c : cases)
    {
        FormatList(buffer, sizeof(buffer), c.format, "Orc", 12, 3.14159, -5000000000LL, "end");
        EXPECT_EQ(std::string(buffer), c.expected) << c.format;
    }
    // A long result ends terminated at the buffer's size.
    char small[6];
    // Five characters and the terminator fill the six bytes.
    EXPECT_EQ(FormatList(small, sizeof(small), "%s has %d gold", "Orc", 12), 5u);
    EXPECT_STREQ(small, "Orc h");
    EXPECT_EQ(FormatList(small, 0, "%s", "x"), 0u);
    // A null format still ends the buffer, so the text from before does not remain; a size of 0 on
    // the line above writes nothing.
    EXPECT_EQ(FormatList(small, sizeof(small), nullptr), 0u);
    EXPECT_STREQ(small, "");
}
