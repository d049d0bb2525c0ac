// Bitmap fonts: files written by the font tool's writer read into glyphs, line height, base,
// outline and one page texture; the font manager's names, references and reloads; and every
// malformed file refused without a trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ZorGui/Font.h"
#include "ZorGui/FontManager.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"
#include "tools/fonts/BMFontWriter.h"

using namespace ZorGui;

namespace
{
// Gives each glyph the same offsets, -1 and 3, which the reading test checks; the negative one
// shows that the sign survives. The channel is the file's bit mask, not the index that a loaded
// glyph reports.
FontTool::GlyphRecord Record(uint32_t id, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             int16_t advance, uint8_t channel)
{
    FontTool::GlyphRecord record;
    record.id = id;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.xOffset = -1;
    record.yOffset = 3;
    record.xAdvance = advance;
    record.channel = channel;
    return record;
}

// A 64 x 32 page: 'A' red, 'b' in every channel, U+2026 green, 'c' blue, 'd' alpha, and a
// character past U+FFFF.
FontTool::FontDesc SampleDesc(const std::string& page = "sample_0.dds")
{
    FontTool::FontDesc desc;
    desc.faceName = "Sample";
    desc.fontSize = 16;
    desc.outline = 2;
    desc.lineHeight = 20;
    desc.base = 15;
    desc.scaleW = 64;
    desc.scaleH = 32;
    desc.pages = {page};
    desc.glyphs = {Record('A', 2, 4, 10, 12, 11, 4),    Record('b', 16, 0, 8, 16, 9, 15),
                   Record(0x2026, 32, 8, 12, 3, 14, 2), Record('c', 48, 16, 6, 8, 7, 1),
                   Record('d', 0, 20, 7, 12, 8, 8),     Record(70000, 56, 0, 8, 8, 9, 15)};
    return desc;
}

// Tests patch single bytes of a written file and hand it on as a string. Building it from the
// iterator range keeps the zero bytes, which a C string would end at.
std::string Bytes(const std::vector<uint8_t>& file)
{
    return std::string(file.begin(), file.end());
}

// The offset of the header of block index (0 info ... 3 characters) of a written file.
size_t BlockAt(const std::string& file, int index)
{
    // Each block starts with a 5-byte header: its type, then its size, low byte first. The walk
    // adds 5 plus that size per block, so a 12-byte block moves it on by 17. Only the two low size
    // bytes are read, which is enough for blocks under 65536 bytes. The casts to uint8_t stop a
    // byte of 0x80 or more from turning negative where char is signed.
    size_t at = FontTool::kFirstBlockOffset;
    for (int i = 0; i < index; ++i)
        at += 5 + (uint8_t(file[at + 1]) | uint8_t(file[at + 2]) << 8);
    return at;
}

// Writes the low byte first, as the file stores its numbers. Used on a block size it changes the
// two low bytes and leaves the upper ones as they were, 0 for these small blocks.
void SetU16(std::string& file, size_t at, uint16_t value)
{
    file[at] = char(value & 0xFF);
    file[at + 1] = char(value >> 8);
}

class Fonts : public GuiTest::GuiSystemFixture
{
protected:
    // Both pages exist on disk before a test loads a font naming them. The sizes match the scaleW
    // and scaleH that the tests put into fonts using each page.
    void SetUp() override
    {
        GuiTest::GuiSystemFixture::SetUp();
        WriteData("gui/fonts/sample_0.dds", GuiTest::SolidDDS(64, 32));
        WriteData("gui/fonts/other_0.dds", GuiTest::SolidDDS(16, 16));
    }
    // The wait has to come before the base class tears the system down, because the fonts still
    // hold their pages then. Fonts whose page was never written are left out: the 245-character
    // name in the malformed files test has no file, and waiting for it would only run into the
    // time limit and fail.
    void TearDown() override
    {
        for (int i = 0; i < Manager().GetCount(); ++i)
            if (HasPageFile(*Manager().GetAt(i)))
                EXPECT_TRUE(WaitForPage(*Manager().GetAt(i))) << Manager().GetAt(i)->GetName();
        GuiTest::GuiSystemFixture::TearDown();
    }
    bool HasPageFile(const Font& font) const
    {
        std::string path = font.GetTexturePath();
        // Fonts keep their page path with backslashes, which are not separators on every platform,
        // so they are turned round before the file system is asked.
        std::replace(path.begin(), path.end(), '\\', '/');
        return std::filesystem::exists(m_folder.Path() / "data" / path);
    }
    FontManager& Manager() { return m_system->GetFontManager(); }
    // Until the font's page is on the device: a page let go while it still loads is not safe on
    // the renderer yet.
    bool WaitForPage(const Font& font)
    {
        // Flushes on each poll, then tests the font's current texture. The null check comes first,
        // so a font without a texture counts as not ready instead of crashing.
        return RenderTest::WaitUntil(
            [&]
            {
                Flush();
                return font.GetTexture() && font.GetTexture()->IsReady();
            });
    }
    TextureManager& Textures() { return m_system->GetTextureManager(); }
    // Writes the file before loading it, so a second call with the same name overwrites the first
    // file even if the manager then refuses the load. What the manager holds must come from the
    // earlier load, not from the disk.
    bool Load(const char* name, const std::string& bytes, bool reload = false)
    {
        WriteData(std::string("gui/fonts/") + name + ".fnt", bytes);
        return Manager().LoadFont(name, (std::string("gui/fonts/") + name + ".fnt").c_str(), reload);
    }
};

TEST_F(Fonts, AWrittenFontReadsIntoItsGlyphsLineHeightBaseAndOutline)
{
    Common::CAssertCapture asserts;
    ASSERT_TRUE(Load("Sample", Bytes(FontTool::WriteBMFont(SampleDesc()))));
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_TRUE(Manager().HasFont("Sample"));
    EXPECT_FALSE(Manager().HasFont("sample")) << "names compare exactly";
    Font* font = Manager().FindFont("Sample");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Sample");
    EXPECT_EQ(font->GetLineHeight(), 20);
    EXPECT_EQ(font->GetBase(), 15);
    EXPECT_TRUE(font->IsOutlined());
    EXPECT_EQ(font->GetGlyphCount(), 6) << "every record read counts, the skipped one too";
    // The page name in the file is bare; the font puts the folder of its own file in front, with
    // backslashes. The texture is registered under that same full name.
    EXPECT_STREQ(font->GetTexturePath(), "gui\\fonts\\sample_0.dds");
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_STREQ(font->GetTexture()->GetName(), "gui\\fonts\\sample_0.dds");

    const Font::Glyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->xAdvance, 11);
    EXPECT_EQ(a->xOffset, -1);
    EXPECT_EQ(a->yOffset, 3);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->height, 12);
    // The rectangle is in fractions of the page: 'A' starts at x 2 and is 10 wide on a page 64
    // wide, so it runs from 2/64 to 12/64. Its y range, 4 to 16, is divided by 32.
    EXPECT_FLOAT_EQ(a->textureRect.left, 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(a->textureRect.right, 12.0f / 64.0f);
    EXPECT_FLOAT_EQ(a->textureRect.top, 4.0f / 32.0f);
    EXPECT_FLOAT_EQ(a->textureRect.bottom, 16.0f / 32.0f);

    // The file's masks become indices in red, green, blue, alpha order: 4 gives 0, 2 gives 1, 1
    // gives 2 and 8 gives 3. The mask 15, a glyph in every channel, also gives 3, so 'b' and 'd'
    // cannot be told apart by channel.
    const struct
    {
        uint32_t codePoint;
        uint8_t channel;
    } channels[] = {{'A', 0}, {0x2026, 1}, {'c', 2}, {'d', 3}, {'b', 3}};
    for (const auto& expected : channels)
    {
        EXPECT_TRUE(font->HasGlyph(expected.codePoint)) << expected.codePoint;
        EXPECT_EQ(font->GetGlyph(expected.codePoint)->channel, expected.channel) << expected.codePoint;
    }
    EXPECT_FALSE(font->HasGlyph('Z'));
    // A code point up to 0xFFFF without a glyph gives a zeroed record and not null, so callers
    // must use HasGlyph to know whether it exists. Past 0xFFFF the result is null.
    EXPECT_EQ(font->GetGlyph('Z')->xAdvance, 0) << "a glyph the file does not define";
    EXPECT_EQ(font->GetGlyph(70000), nullptr);
    EXPECT_FALSE(font->HasGlyph(70000));
    // 70000 cut to 16 bits is 4464. A reader that stored the record under the cut number would
    // make this glyph appear.
    EXPECT_FALSE(font->HasGlyph(70000 & 0xFFFF)) << "the skipped record lands nowhere";
    // Gives back the reference FindFont added. The pointer stays valid for the lines below because
    // the manager keeps its own reference.
    Manager().ReleaseFont(font);
    ASSERT_TRUE(WaitForPage(*font));
    EXPECT_EQ(font->GetTexture()->GetWidth(), 64u);
}

TEST_F(Fonts, FoundFontsAreCountedAndFontsOnOnePageShareItsTexture)
{
    // Counts are compared with this starting value, since the system may already hold textures of
    // its own.
    const int textures = Textures().GetCount();
    ASSERT_TRUE(Load("First", Bytes(FontTool::WriteBMFont(SampleDesc()))));
    FontTool::FontDesc second = SampleDesc();
    second.outline = 0;
    ASSERT_TRUE(Load("Second", Bytes(FontTool::WriteBMFont(second))));
    EXPECT_EQ(Textures().GetCount(), textures + 1);

    Font* first = Manager().FindFont("First");
    Font* other = Manager().FindFont("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsOutlined());
    EXPECT_EQ(first->GetTexture(), other->GetTexture());
    EXPECT_EQ(first->GetTexture()->GetRefCount(), 3) << "the registry and the two fonts";
    // One reference is the manager's and one came from FindFont. The second find below raises it
    // to 3, and the releases bring it back to the manager's own.
    EXPECT_EQ(first->GetRefCount(), 2);
    Font* again = Manager().FindFont("First");
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetRefCount(), 3);
    Manager().ReleaseFont(again);
    Manager().ReleaseFont(first);
    Manager().ReleaseFont(other);
    // Releasing null is allowed and must change no count.
    Manager().ReleaseFont(nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(Manager().FindFont("Third"), nullptr);

    // Both fonts share this page, so waiting on one is enough before Clear lets it go.
    ASSERT_TRUE(WaitForPage(*first));
    Manager().Clear();
    EXPECT_EQ(Manager().GetCount(), 0);
    EXPECT_FALSE(Manager().HasFont("First"));
    EXPECT_EQ(Textures().GetCount(), textures) << "the last font's release deletes the page";
}

TEST_F(Fonts, LoadsAreRefusedWithTheirMessages)
{
    ASSERT_TRUE(Load("Sample", Bytes(FontTool::WriteBMFont(SampleDesc()))));
    std::string version2 = Bytes(FontTool::WriteBMFont(SampleDesc("other_0.dds")));
    // The version follows the three signature letters. The file is otherwise whole, so nothing but
    // the version can cause the refusal.
    version2[3] = 2;
    // Covers a wrong version, a wrong signature with the right version, an empty file, a taken
    // name without reload and a reload of an unknown name. The refused "Sample" names other_0.dds,
    // so the checks at the end can tell whether it replaced the first font or left its page
    // registered.
    const struct
    {
        const char* name;
        std::string bytes;
        bool reload;
        const char* message;
    } cases[] = {
        {"Version2", version2, false, "Invalid font file"},
        {"NotFont", "BMG\3" + std::string(40, '\0'), false, "Invalid font file"},
        {"Empty", "", false, "Invalid font file"},
        {"Sample", Bytes(FontTool::WriteBMFont(SampleDesc("other_0.dds"))), false,
         "Font with same name already exists"},
        {"Unknown", Bytes(FontTool::WriteBMFont(SampleDesc())), true, "Font does not exist"},
    };
    for (const auto& refused : cases)
    {
        Common::CAssertCapture asserts;
        EXPECT_FALSE(Load(refused.name, refused.bytes, refused.reload)) << refused.name;
        EXPECT_EQ(asserts.Messages(), std::vector<std::string>{refused.message}) << refused.name;
    }
    Common::CAssertCapture asserts;
    // Calls the manager directly because Load would write the file first.
    EXPECT_FALSE(Manager().LoadFont("Missing", "gui/fonts/missing.fnt", false));
    EXPECT_TRUE(asserts.Contains("Cannot open font info file"));

    EXPECT_EQ(Manager().GetCount(), 1);
    EXPECT_STREQ(Manager().GetAt(0)->GetTexturePath(), "gui\\fonts\\sample_0.dds")
        << "the first font is kept";
    EXPECT_FALSE(Textures().HasTexture("gui\\fonts\\other_0.dds"));
}

TEST_F(Fonts, MalformedFilesAddNothing)
{
    const std::string good = Bytes(FontTool::WriteBMFont(SampleDesc()));
    // Points past the 5-byte header into the block's data, where scaleW lies at offset 4 and
    // scaleH at 6. A zero in either would be the divisor of the glyph rectangles.
    const size_t common = BlockAt(good, 1) + 5;
    const size_t pages = BlockAt(good, 2);
    std::string pastEnd = good;
    // The character block claims 200 bytes, but its six 20-byte records are 120 and the file ends
    // there.
    SetU16(pastEnd, BlockAt(good, 3) + 1, 200);
    std::string scaleW = good;
    SetU16(scaleW, common + 4, 0);
    std::string scaleH = good;
    SetU16(scaleH, common + 6, 0);
    // The page block is cut to the 12 characters of the name and its size set to match. The size
    // is then right, and the missing closing zero is the one fault.
    std::string unterminated = good.substr(0, pages + 5) + "sample_0.dds";
    SetU16(unterminated, pages + 1, 12);
    std::string shortCommon = good;
    // Seven bytes end in the middle of scaleH, which takes bytes 6 and 7, so reading that field
    // would go past the block.
    SetU16(shortCommon, BlockAt(good, 1) + 1, 7);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PastEnd", pastEnd},
        {"NoCharacters", good.substr(0, BlockAt(good, 3))},
        {"HeaderOnly", good.substr(0, 22)},
        {"ScaleW", scaleW},
        {"ScaleH", scaleH},
        {"Unterminated", unterminated},
        {"LongPage", Bytes(FontTool::WriteBMFont(SampleDesc(std::string(246, 'p'))))},
        {"ShortCommon", shortCommon},
    };
    const int textures = Textures().GetCount();
    for (const auto& refused : cases)
    {
        Common::CAssertCapture asserts;
        EXPECT_FALSE(Load(refused.name, refused.bytes)) << refused.name;
        EXPECT_TRUE(asserts.Contains("Invalid font file")) << refused.name;
        EXPECT_FALSE(Manager().HasFont(refused.name)) << refused.name;
    }
    EXPECT_EQ(Manager().GetCount(), 0);
    EXPECT_EQ(Textures().GetCount(), textures);

    // The longest page name that fits: 245 characters after the folder's 10.
    EXPECT_TRUE(Load("Longest", Bytes(FontTool::WriteBMFont(SampleDesc(std::string(245, 'p'))))));
}

TEST_F(Fonts, APartialLastRecordIsIgnoredAndAWrongBlockTypeIsReported)
{
    std::string partial = Bytes(FontTool::WriteBMFont(SampleDesc()));
    const size_t characters = BlockAt(partial, 3);
    // Claims six whole records and 19 bytes of a seventh, one short of a full one. The reader must
    // stop at the last whole record without treating the rest as an error.
    SetU16(partial, characters + 1, uint16_t(6 * FontTool::kGlyphRecordSize + 19));
    partial += std::string(19, '\x41');
    Common::CAssertCapture asserts;
    ASSERT_TRUE(Load("Partial", partial));
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(Manager().GetAt(0)->GetGlyphCount(), 6);
    // The filler bytes would give the partial record the id 0x41414141. Its low 16 bits are tested
    // to show that it was not stored under a cut id either.
    EXPECT_FALSE(Manager().GetAt(0)->HasGlyph(0x41414141 & 0xFFFF));

    std::string retyped = Bytes(FontTool::WriteBMFont(SampleDesc()));
    // Changes the type byte alone. The block is still read by its place in the file, so the line
    // height of 20 comes through and the mismatch costs one assert, not the load.
    retyped[BlockAt(retyped, 1)] = 9;
    ASSERT_TRUE(Load("Retyped", retyped)) << "the walk goes on with the sizes found";
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Invalid block!"});
    EXPECT_EQ(Manager().GetAt(1)->GetLineHeight(), 20);
}

TEST_F(Fonts, AReloadReplacesTheGlyphsAndAFailingOneKeepsTheFontWhole)
{
    ASSERT_TRUE(Load("Sample", Bytes(FontTool::WriteBMFont(SampleDesc()))));
    Font* font = Manager().FindFont("Sample");
    ASSERT_NE(font, nullptr);
    // The reload further down lets go of this page, so it has to be on the device before that.
    ASSERT_TRUE(WaitForPage(*font));

    std::string broken = Bytes(FontTool::WriteBMFont(SampleDesc("other_0.dds")));
    // Skips the 5-byte header and 4 bytes of data to set scaleW to 0. The fault lies in the middle
    // of the file, so a reader that changed the font while reading would leave it half replaced.
    SetU16(broken, BlockAt(broken, 1) + 5 + 4, 0);
    Common::CAssertCapture asserts;
    EXPECT_FALSE(Load("Sample", broken, true));
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Invalid font file"});
    EXPECT_STREQ(font->GetTexturePath(), "gui\\fonts\\sample_0.dds");
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_STREQ(font->GetTexture()->GetName(), "gui\\fonts\\sample_0.dds");
    EXPECT_EQ(font->GetGlyph('A')->xAdvance, 11);
    EXPECT_TRUE(font->IsOutlined());
    // The failed file's page must not stay registered, or a texture without a font would remain.
    EXPECT_FALSE(Textures().HasTexture("gui\\fonts\\other_0.dds"));

    FontTool::FontDesc smaller = SampleDesc("other_0.dds");
    smaller.outline = 0;
    smaller.lineHeight = 9;
    smaller.scaleW = 16;
    smaller.scaleH = 16;
    // Differs from the old 'b' in each value checked below: mask 4 gives channel 0 instead of 3,
    // and x 8 on a page 16 wide gives a left edge of 0.5.
    smaller.glyphs = {Record('b', 8, 4, 4, 4, 5, 4)};
    EXPECT_TRUE(Load("Sample", Bytes(FontTool::WriteBMFont(smaller)), true));
    EXPECT_EQ(Manager().GetCount(), 1);
    // The reload fills the same Font object, so pointers that callers already hold stay good and
    // see the new glyphs.
    EXPECT_EQ(Manager().GetAt(0), font);
    EXPECT_FALSE(font->HasGlyph('A')) << "a reload keeps no glyph of the file before";
    EXPECT_EQ(font->GetGlyph('b')->xAdvance, 5);
    EXPECT_EQ(font->GetGlyph('b')->channel, 0);
    EXPECT_FLOAT_EQ(font->GetGlyph('b')->textureRect.left, 0.5f);
    EXPECT_EQ(font->GetGlyphCount(), 1);
    EXPECT_EQ(font->GetLineHeight(), 9);
    EXPECT_FALSE(font->IsOutlined());
    EXPECT_STREQ(font->GetTexturePath(), "gui\\fonts\\other_0.dds");
    EXPECT_STREQ(font->GetTexture()->GetName(), "gui\\fonts\\other_0.dds");
    EXPECT_FALSE(Textures().HasTexture("gui\\fonts\\sample_0.dds")) << "the old page went with its last user";
    Manager().ReleaseFont(font);
}
} // namespace
