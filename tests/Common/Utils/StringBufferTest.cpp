// The helpers over fixed character buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Utils/StringBuffer.h"

using namespace Common;

TEST(StringBuffer, Searches)
{
    EXPECT_EQ(FindLastChar("a/b/c", '/'), 3);
    EXPECT_EQ(FindLastChar("abc", '/'), -1);
    EXPECT_EQ(FindLastChar(nullptr, '/'), -1);
    EXPECT_EQ(FindChar("a.b.c", '.'), 1);
    // The search starts at index 2, but the result still counts from the start of the text. A
    // start past the end or below zero finds nothing.
    EXPECT_EQ(FindChar("a.b.c", 2, '.'), 3);
    EXPECT_EQ(FindChar("a.b.c", 4, '.'), kNpos);
    EXPECT_EQ(FindChar("abc", 10, 'a'), kNpos);
    EXPECT_EQ(FindChar("abc", -1, 'a'), kNpos);
}

TEST(StringBuffer, CopiesStayInTheirBuffers)
{
    char small[4];
    EXPECT_TRUE(CopyBounded(small, "abc"));
    EXPECT_STREQ(small, "abc");
    // Four characters and the terminator need five bytes: the copy is cut to "abc" and false
    // reports the cut. Null, in contrast, counts as an empty text and succeeds.
    EXPECT_FALSE(CopyBounded(small, "abcd"));
    EXPECT_STREQ(small, "abc");
    EXPECT_TRUE(CopyBounded(small, nullptr));
    EXPECT_STREQ(small, "");

    char out[kStringBufferSize];
    const std::string huge(2000, 'h');
    StrCopy1024(out, huge.c_str());
    EXPECT_EQ(std::string(out), huge.substr(0, 1023));
    ClearString(out);
    EXPECT_STREQ(out, "");
}

TEST(StringBuffer, ConcatPutsTheSecondFirst)
{
    char out[kStringBufferSize];
    ConcatToBuffer(out, "Base.luac", "lua/Utility/");
    EXPECT_STREQ(out, "lua/Utility/Base.luac");
    // The output may be one of the inputs.
    ConcatToBuffer(out, out, "data/");
    EXPECT_STREQ(out, "data/lua/Utility/Base.luac");
}

TEST(StringBuffer, Substrings)
{
    // The last index is not included: 0 to 3 gives "loc". For last, -1 or a value past the end
    // means up to the end; a negative first counts as 0. Equal or crossed indexes give an empty
    // text.
    const struct
    {
        int first;
        int last;
        const char* part;
    } cases[] = {{0, 3, "loc"}, {4, -1, "export_en"}, {4, 100, "export_en"},
                 {5, 5, ""},    {7, 2, ""},           {-3, 3, "loc"}};
    for (const auto& c : cases)
    {
        char out[kStringBufferSize];
        CopySubstring("loc/export_en", out, c.first, c.last);
        EXPECT_STREQ(out, c.part) << c.first << ".." << c.last;
    }
}

TEST(StringBuffer, Name32IsZeroFilled)
{
    char name[32];
    // Filled with 'x' so that the zeros after the name can only come from CopyName32.
    std::memset(name, 'x', sizeof(name));
    CopyName32(name, "Imp");
    EXPECT_STREQ(name, "Imp");
    for (size_t i = 3; i < sizeof(name); ++i)
        EXPECT_EQ(name[i], '\0') << i;
    // A longer name is cut to 31 characters, which leaves the last byte for the terminator.
    CopyName32(name, std::string(40, 'n').c_str());
    EXPECT_EQ(std::string(name), std::string(31, 'n'));
}
