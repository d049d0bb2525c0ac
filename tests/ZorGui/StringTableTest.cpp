// The text table: texts and font texts by the checksum of their key in arrays sorted as
// unsigned ids, unknown keys registered as their own text, and formatting through the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Crc32.h"
#include "ZorGui/StringTable.h"

using ZorGui::StringTable;

namespace
{
// Two keys whose ids sit either side of the sign bit, found by walking short names.
struct SignedPair
{
    std::string low;  // id 0x7xxxxxxx
    std::string high; // id 0x8xxxxxxx
};
SignedPair FindKeysAcrossTheSignBit()
{
    SignedPair pair;
    for (int i = 0; pair.low.empty() || pair.high.empty(); ++i)
    {
        const std::string key = "k" + std::to_string(i);
        const uint32_t id = StringTable::MakeId(key.c_str());
        if (id >> 28 == 0x7 && pair.low.empty())
            pair.low = key;
        if (id >> 28 == 0x8 && pair.high.empty())
            pair.high = key;
    }
    return pair;
}
} // namespace

TEST(StringTable, TextsAreFoundByKeyChecksumAndReplacedInPlace)
{
    StringTable table;
    EXPECT_EQ(table.GetTextCount(), 1u);
    EXPECT_STREQ(table.GetText("__empty__"), "");

    const char quit[] = "Quit";
    const char leave[] = "Leave";
    table.SetText("menu:quit", quit);
    EXPECT_EQ(StringTable::MakeId("menu:quit"), Common::Crc32String("menu:quit", 0xFFFFFFFFu));
    EXPECT_EQ(table.GetText("menu:quit"), quit); // the pointer is kept, not copied
    EXPECT_EQ(table.GetTextById(Common::Crc32String("menu:quit", 0xFFFFFFFFu)), quit);
    EXPECT_EQ(table.GetTextCount(), 2u);
    table.SetText("menu:quit", leave);
    EXPECT_EQ(table.GetText("menu:quit"), leave);
    EXPECT_EQ(table.GetTextCount(), 2u);

    // Invalid ids and null texts are ignored.
    table.SetText("", quit);
    table.SetText(nullptr, quit);
    table.SetText("menu:none", nullptr);
    EXPECT_EQ(table.GetTextCount(), 2u);
    EXPECT_EQ(table.GetTextById(StringTable::MakeId("menu:none")), nullptr);
    EXPECT_EQ(table.GetTextById(StringTable::kInvalidId), nullptr);
}

TEST(StringTable, AnUnsetKeyIsRegisteredOnceAsItsOwnText)
{
    StringTable table;
    char key[] = "menu:untranslated";
    const char* first = table.GetText(key);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "menu:untranslated");
    EXPECT_NE(first, key) << "the table keeps its own copy";
    std::strcpy(key, "menu:overwritten!");
    EXPECT_EQ(table.GetText("menu:untranslated"), first);
    EXPECT_EQ(table.GetTextCount(), 2u);
    EXPECT_EQ(table.GetId("menu:untranslated", true), StringTable::MakeId("menu:untranslated"));
    EXPECT_EQ(table.GetTextCount(), 2u);

    EXPECT_EQ(table.GetId(""), 0xFFFFFFFFu);
    EXPECT_EQ(table.GetId(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(table.GetText(""), nullptr);
    EXPECT_EQ(table.GetText(nullptr), nullptr);
    EXPECT_EQ(table.GetTextCount(), 2u);
}

TEST(StringTable, IdsSortAsUnsignedNumbers)
{
    const SignedPair keys = FindKeysAcrossTheSignBit();
    ASSERT_LT(StringTable::MakeId(keys.low.c_str()), 0x80000000u);
    ASSERT_GE(StringTable::MakeId(keys.high.c_str()), 0x80000000u);
    // In both orders of insertion every key stays findable, which needs one order of ids.
    for (int order = 0; order < 2; ++order)
    {
        StringTable table;
        const char low[] = "low";
        const char high[] = "high";
        if (order == 0)
        {
            table.SetText(keys.high.c_str(), high);
            table.SetText(keys.low.c_str(), low);
        }
        else
        {
            table.SetText(keys.low.c_str(), low);
            table.SetText(keys.high.c_str(), high);
        }
        for (int i = 0; i < 40; ++i)
        {
            const std::string filler = "filler" + std::to_string(i);
            table.GetId(filler.c_str());
        }
        EXPECT_EQ(table.GetTextById(StringTable::MakeId(keys.low.c_str())), low);
        EXPECT_EQ(table.GetTextById(StringTable::MakeId(keys.high.c_str())), high);
        EXPECT_STREQ(table.GetText("__empty__"), "");
        EXPECT_EQ(table.GetTextCount(), 43u);
        for (int i = 0; i < 40; ++i)
        {
            const std::string filler = "filler" + std::to_string(i);
            EXPECT_STREQ(table.GetTextById(StringTable::MakeId(filler.c_str())), filler.c_str());
        }
    }
}

TEST(StringTable, FontTextsFillTheFontAndOnlyAnUnsetSize)
{
    StringTable table;
    const char title[] = "Deep below";
    const char titleFont[] = "Philosopher";
    table.SetText("font:title", titleFont);
    table.SetFontText("intro:title", title, "font:title", 48.0f);
    EXPECT_EQ(table.GetFontTextCount(), 1u);

    const char* font = nullptr;
    float size = 12.0f;
    EXPECT_EQ(table.GetFontText("intro:title", font, size), title);
    EXPECT_EQ(font, titleFont);
    EXPECT_EQ(size, 12.0f);
    size = 0.0f;
    font = nullptr;
    EXPECT_EQ(table.GetFontText("intro:title", font, size), title);
    EXPECT_EQ(size, 48.0f);
    EXPECT_EQ(font, titleFont);

    // A plain text without a record: the text, the arguments untouched.
    const char plain[] = "Plain";
    table.SetText("menu:plain", plain);
    const char* untouched = "unchanged";
    font = untouched;
    size = 0.0f;
    EXPECT_EQ(table.GetFontText("menu:plain", font, size), plain);
    EXPECT_EQ(font, untouched);
    EXPECT_EQ(size, 0.0f);
    EXPECT_EQ(table.GetText("menu:plain"), plain);
    EXPECT_EQ(table.GetFontText(nullptr, font, size), nullptr);

    // An unknown font key becomes its own text; the font texts stay apart from the texts.
    table.SetFontText("intro:sub", plain, "Body", 20.0f);
    EXPECT_STREQ(table.GetFontText("intro:sub", font, size), "Plain");
    EXPECT_STREQ(font, "Body");
    EXPECT_STREQ(table.GetText("intro:sub"), "intro:sub");
    table.SetFontText("intro:sub", title, "Body", 20.0f);
    EXPECT_EQ(table.GetFontTextCount(), 2u);
    table.SetFontText("", title, "Body", 1.0f);
    table.SetFontText("intro:none", nullptr, "Body", 1.0f);
    EXPECT_EQ(table.GetFontTextCount(), 2u);
}

TEST(StringTable, SprintfFormatsTheTextOfTheKey)
{
    StringTable table;
    const char gold[] = "%s has %d gold";
    table.SetText("message:gold", gold);
    char buffer[64];
    EXPECT_EQ(StringTable::Sprintf(&table, buffer, sizeof(buffer), "message:gold", "Orc", 12), 15u);
    EXPECT_STREQ(buffer, "Orc has 12 gold");
    // An untranslated format prints its key; an empty key prints nothing.
    StringTable::Sprintf(&table, buffer, sizeof(buffer), "%5.2f of %s", 3.14159, "pi");
    EXPECT_STREQ(buffer, " 3.14 of pi");
    std::strcpy(buffer, "dirty");
    EXPECT_EQ(StringTable::Sprintf(&table, buffer, sizeof(buffer), ""), 0u);
    EXPECT_STREQ(buffer, "");
    // Without a table the key is the format.
    StringTable::Sprintf(nullptr, buffer, sizeof(buffer), "%d%%", 100);
    EXPECT_STREQ(buffer, "100%");

    const char level[] = "Level %d";
    table.SetFontText("dialog:level", level, "Body", 18.0f);
    const char* font = nullptr;
    float size = 0.0f;
    EXPECT_EQ(table.FontSprintf(buffer, sizeof(buffer), "dialog:level", font, size, 7), 7u);
    EXPECT_STREQ(buffer, "Level 7");
    EXPECT_STREQ(font, "Body");
    EXPECT_EQ(size, 18.0f);
}
