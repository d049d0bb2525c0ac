// The text table: texts and font texts by the checksum of their key.
#include <gtest/gtest.h>

#include "Common/Crc32.h"
#include "ZorGui/StringTable.h"

TEST(StringTable, TextsAreFoundByKeyChecksum)
{
    ZorGui::StringTable table;
    const char quit[] = "Quit";
    const char leave[] = "Leave";
    table.SetText("menu:quit", quit);
    EXPECT_EQ(ZorGui::StringTable::MakeId("menu:quit"), Common::Crc32String("menu:quit", 0xFFFFFFFFu));
    EXPECT_EQ(table.GetText("menu:quit"), quit); // the pointer is kept, not copied
    EXPECT_EQ(table.GetText(Common::Crc32String("menu:quit", 0xFFFFFFFFu)), quit);
    EXPECT_EQ(table.GetText("menu:Quit"), nullptr);
    table.SetText("menu:quit", leave);
    EXPECT_EQ(table.GetText("menu:quit"), leave);
    EXPECT_EQ(table.GetTextCount(), 1u);

    table.SetFontText("intro:title", quit, "Title", 48.0f);
    const auto* font = table.GetFontText("intro:title");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->text, quit);
    EXPECT_EQ(font->fontName, "Title");
    EXPECT_EQ(font->size, 48.0f);
    // The two lists are apart.
    EXPECT_EQ(table.GetText("intro:title"), nullptr);
    EXPECT_EQ(table.GetFontText("menu:quit"), nullptr);

    table.Clear();
    EXPECT_EQ(table.GetTextCount() + table.GetFontTextCount(), 0u);
}

TEST(StringTable, SprintfPutsTheArgumentIntoTheTextOfTheKeyThroughTheTypedFormatter)
{
    ZorGui::StringTable table;
    const char unlocked[] = "You unlocked %s!";
    const char odd[] = "%d%n %s, 100%% %";
    table.SetText("message:unlocked", unlocked);
    table.SetText("message:odd", odd);
    struct Case
    {
        const char* key;
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {"message:unlocked", "the Fire Rune", "You unlocked the Fire Rune!"},
        {"message:unlocked", nullptr, "You unlocked !"},
        // %d reads the text as 0; %n is no conversion; %s finds no argument left.
        {"message:odd", "x", "0%n %s, 100% %"},
        {"message:missing %s", "y", "message:missing y"},
        {nullptr, "z", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Sprintf(c.key, c.argument), c.expected) << (c.key ? c.key : "(null)");
}

TEST(StringTable, SprintfOfAListHandsEachTextItsOwnArgument)
{
    ZorGui::StringTable table;
    const char three[] = "%s, %s and %s%%";
    table.SetText("message:three", three);
    const char* values[] = {"a", "b", "c"};
    EXPECT_EQ(table.Sprintf("message:three", values, 3), "a, b and c%");
    // Conversions left without an argument stay as written; %d reads the text "a" as 0.
    EXPECT_EQ(table.Sprintf("message:three", values, 1), "a, %s and %s%");
    EXPECT_EQ(table.Sprintf("%d %s", values, 3), "0 b");
    EXPECT_EQ(table.Sprintf("%s%s%s%s", values, 3), "abc%s");
    EXPECT_EQ(table.Sprintf("message:three", nullptr, 0), "%s, %s and %s%");
}
