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
