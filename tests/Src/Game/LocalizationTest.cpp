// The ".loc" file: its layout, loading into the text table and voice registry, damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Game/Localization.h"
#include "Src/Game/LocalizationFile.h"
#include "Src/Game/VoiceRegistry.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorGui/StringTable.h"

using Gnar::CLocalizationFile;
using Gnar::CLocalizedTexts;
using Gnar::CVoiceRegistry;
using Gnar::LoadLocalization;
using TestSupport::CDataFolderGuard;
using TestSupport::CTempFolder;
using TestSupport::WriteFile;

namespace
{
// Writes the number as four bytes, lowest first, whatever the byte order of the machine: 12
// becomes 0C 00 00 00.
std::string U32(uint32_t value)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((value >> shift) & 0xFF));
    return out;
}

// A string in an entry is its length and then its characters, without a zero byte. "menu:quit"
// takes 4 + 9 = 13 bytes, and an empty string is just the four bytes of its length.
std::string Name(const std::string& text)
{
    return U32(uint32_t(text.size())) + text;
}

// Sets only the key and the voice. The text itself is not part of an entry: Build receives it in a
// second list.
CLocalizationFile::Entry Plain(const std::string& key, const std::string& voice)
{
    CLocalizationFile::Entry entry;
    entry.key = key;
    entry.voice = voice;
    return entry;
}

CLocalizationFile::Entry Font(const std::string& key, const std::string& voice, const std::string& font,
                              float size)
{
    CLocalizationFile::Entry entry = Plain(key, voice);
    entry.hasFont = true;
    entry.fontName = font;
    entry.textSize = size;
    return entry;
}

// Two plain entries (the second without voice) and one font entry without voice.
std::string SampleFile()
{
    // Each text belongs to the entry at the same place in the first list. The font entry stands in
    // the middle on purpose, so that the tests see Build move it, with its text, behind the plain
    // ones.
    return CLocalizationFile::Build(
        {Plain("menu:quit", "vo_quit"), Font("intro:title", "", "Title", 48.0f), Plain("menu:options", "")},
        {"Quit", "Deep below", "Options"});
}

// Each test gets its own data folder, text table and voice registry. The texts are declared before
// the table, so the block the table points into is freed after the table.
class LocalizationLoad : public ::testing::Test
{
protected:
    void WriteLanguage(const std::string& code, const std::string& bytes)
    {
        WriteFile(m_tree / ("data/localization/export_" + code + ".loc"), bytes);
    }

    CTempFolder m_tree;
    CDataFolderGuard m_guard{m_tree / "data"};
    CLocalizedTexts m_texts;
    ZorGui::StringTable m_table;
    CVoiceRegistry m_voices;
};
} // namespace

TEST(LocalizationFile, BuildWritesTheLayoutByteForByte)
{
    // The header holds the number of plain entries, the number of font entries and the offset of
    // the texts. That offset is 12 for the header, 28 and 24 for the plain entries and 36 for the
    // font entry, 100 in all. Text lengths count the closing zero byte, so "Quit" has 5.
    // 0x42400000 is the float 48.0 as bits. The explicit 24 keeps the string from ending at its
    // first zero byte.
    const std::string expected = U32(2) + U32(1) + U32(12 + 28 + 24 + 36) +
                                 // plain entries: key, voice, text length
                                 Name("menu:quit") + Name("vo_quit") + U32(5) + Name("menu:options") +
                                 Name("") + U32(8) +
                                 // font entry: key, voice, font, size, text length
                                 Name("intro:title") + Name("") + Name("Title") + U32(0x42400000) + U32(11) +
                                 // texts: the plain ones, then the font ones
                                 std::string("Quit\0Options\0Deep below\0", 24);
    EXPECT_EQ(SampleFile(), expected);
}

TEST(LocalizationFile, ParseFindsEveryText)
{
    const std::string file = SampleFile();
    CLocalizationFile parsed;
    std::string error;
    ASSERT_TRUE(parsed.Parse(file.data(), file.size(), error)) << error;
    // Stops the test on a wrong count, since the third entry is read below.
    ASSERT_EQ(parsed.GetEntries().size(), 3u);
    EXPECT_EQ(parsed.GetTextBlockOffset(), 100u);
    // The font entry was given second but is read back last, after both plain entries.
    const auto& font = parsed.GetEntries()[2];
    EXPECT_TRUE(font.hasFont);
    EXPECT_EQ(font.key, "intro:title");
    EXPECT_EQ(font.fontName, "Title");
    EXPECT_EQ(font.textSize, 48.0f);
    // The font table's texts follow the plain table's.
    EXPECT_EQ(font.textOffset, 13u);
    // The offset counts from the start of the text block, not of the file: "Quit" takes 5 bytes
    // and "Options" 8, which gives 13. The length 11 is the ten letters and blanks of "Deep below"
    // and its zero byte.
    EXPECT_EQ(font.textLength, 11u);
}

TEST(LocalizationFile, DamagedFilesAreRejectedWhole)
{
    const std::string good = SampleFile();
    // The first key's length comes right after the header of three four-byte numbers.
    const size_t keyLengthAt = 12;
    // Byte 36: past the header, the key length with the 9 letters of "menu:quit", and the voice
    // length with the 7 of "vo_quit".
    const size_t textLengthAt = 12 + 4 + 9 + 4 + 7;
    // Byte 83: past the header, both plain entries, the font entry's key with its length, and the
    // length of its empty voice.
    const size_t fontNameLengthAt = 12 + 28 + 24 + 4 + 11 + 4;
    // Each case damages one place of a good file of 124 bytes. An offset of 125 lies past the end,
    // and one of 4 lies inside the header. A text length of 0 leaves no room even for the zero
    // byte. With a plain count of 3 the font entry is read as a plain one, and what follows no
    // longer fits.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header cut short", good.substr(0, 11)},
        {"offset past the end", good.substr(0, 8) + U32(uint32_t(good.size() + 1)) + good.substr(12)},
        {"offset inside the header", good.substr(0, 8) + U32(4) + good.substr(12)},
        {"key runs past the entries", good.substr(0, keyLengthAt) + U32(5000) + good.substr(keyLengthAt + 4)},
        {"negative key length", good.substr(0, keyLengthAt) + U32(0xFFFFFFFF) + good.substr(keyLengthAt + 4)},
        {"key longer than 255", good.substr(0, keyLengthAt) + U32(256) + good.substr(keyLengthAt + 4)},
        {"text runs past the end", good.substr(0, textLengthAt) + U32(200) + good.substr(textLengthAt + 4)},
        {"text without its zero byte", good.substr(0, good.size() - 1) + "x"},
        {"empty text", good.substr(0, textLengthAt) + U32(0) + good.substr(textLengthAt + 4)},
        {"more entries than the file holds", U32(3) + good.substr(4)},
        {"font name runs into the texts",
         good.substr(0, fontNameLengthAt) + U32(100) + good.substr(fontNameLengthAt + 4)},
        {"file cut inside the text block", good.substr(0, good.size() - 5)},
    };
    for (const auto& c : cases)
    {
        CLocalizationFile parsed;
        std::string error;
        EXPECT_FALSE(parsed.Parse(c.bytes.data(), c.bytes.size(), error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A failed parse leaves no entries behind, not even those read before the damage.
        EXPECT_TRUE(parsed.GetEntries().empty()) << c.what;
    }
}

TEST_F(LocalizationLoad, TextsAndVoicesReachTheirTables)
{
    WriteLanguage("en", SampleFile());
    ASSERT_TRUE(LoadLocalization("en", m_texts, m_table, &m_voices));

    ASSERT_EQ(m_texts.blockSize, 24u);
    EXPECT_STREQ(m_table.GetText("menu:quit"), "Quit");
    // The id of a text is the checksum of its key with this start value. The voice registry is
    // searched by the same number, so a text and its voice share one key.
    EXPECT_STREQ(m_table.GetTextById(Common::Crc32String("menu:options", 0xFFFFFFFFu)), "Options");
    // The table points into the text block the application keeps.
    EXPECT_EQ(m_table.GetText("menu:quit"), m_texts.block.get());
    const char* font = nullptr;
    float size = 0.0f;
    const char* titleText = m_table.GetFontText("intro:title", font, size);
    EXPECT_STREQ(titleText, "Deep below");
    // The font text starts 13 bytes into the block, after "Quit" and "Options" with their zero
    // bytes.
    EXPECT_EQ(titleText, m_texts.block.get() + 13);
    EXPECT_STREQ(font, "Title");
    EXPECT_EQ(size, 48.0f);
    // The font text is not a plain text: the key reads as itself there.
    EXPECT_STREQ(m_table.GetText("intro:title"), "intro:title");

    // An empty voice of a plain entry registers nothing; a font entry always registers one.
    EXPECT_EQ(m_voices.GetCount(), 2u);
    const auto* quit = m_voices.Find(Common::Crc32String("menu:quit", 0xFFFFFFFFu));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->name, "vo_quit");
    // The load type tells the two kinds apart: a voice from a plain entry has 3, one from a font
    // entry has 4.
    EXPECT_EQ(quit->loadType, 3);
    const auto* title = m_voices.Find(Common::Crc32String("intro:title", 0xFFFFFFFFu));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->name, "");
    EXPECT_EQ(title->loadType, 4);
    EXPECT_EQ(m_voices.Find(Common::Crc32String("menu:options", 0xFFFFFFFFu)), nullptr);
}

TEST_F(LocalizationLoad, WithoutSoundTheTextsStillLoad)
{
    WriteLanguage("en", SampleFile());
    // A null registry is allowed and means that the voices are passed over.
    ASSERT_TRUE(LoadLocalization("en", m_texts, m_table, nullptr));
    // The two plain texts, "__empty__" and the font key "Title" registered as its own text.
    EXPECT_EQ(m_table.GetTextCount(), 4u);
    EXPECT_EQ(m_table.GetFontTextCount(), 1u);
}

TEST_F(LocalizationLoad, MissingLanguageFallsBackToEnglish)
{
    WriteLanguage("en", SampleFile());
    const std::string french = CLocalizationFile::Build({Plain("menu:quit", "")}, {"Quitter"});
    WriteLanguage("fr", french);
    // The German file exists but is empty, which must count the same as no file.
    WriteLanguage("de", "");

    // A language with a file of its own is used as it is, without a look at the English one.
    ASSERT_TRUE(LoadLocalization("fr", m_texts, m_table, &m_voices));
    EXPECT_STREQ(m_table.GetText("menu:quit"), "Quitter");

    // No file, an empty file, or a code that is no language: English.
    for (const char* code : {"it", "de", "../en", "", static_cast<const char*>(nullptr)})
    {
        // A new table for each code, so that "Quit" can only come from this load and not from an
        // earlier one.
        ZorGui::StringTable table;
        CLocalizedTexts texts;
        // The code may be null, so the message prints a word in its place.
        ASSERT_TRUE(LoadLocalization(code, texts, table, nullptr)) << (code ? code : "null");
        EXPECT_STREQ(table.GetText("menu:quit"), "Quit") << (code ? code : "null");
    }
}

TEST_F(LocalizationLoad, NoFileAtAllLeavesTheGameWithoutTexts)
{
    // Collects the messages of failed asserts, so that they can be compared below.
    Common::CAssertCapture asserts;
    EXPECT_FALSE(LoadLocalization("fr", m_texts, m_table, &m_voices));
    EXPECT_EQ(m_table.GetTextCount(), 1u); // "__empty__" alone
    EXPECT_EQ(m_texts.block, nullptr);
    // The message comes twice: once for the French file and once for the English one tried after
    // it.
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Cannot open font info file", "Cannot open font info file"}));
}

TEST_F(LocalizationLoad, DamagedFileRegistersNothing)
{
    std::string file = SampleFile();
    // The text block shrinks from 24 to 21 bytes, while the font text still claims 11 bytes from
    // offset 13. The two plain texts are whole, yet they must not be registered either: the file
    // is checked before anything reaches the tables.
    file.resize(file.size() - 3); // the last text loses its end
    WriteLanguage("en", file);
    Common::CLogCapture log;
    EXPECT_FALSE(LoadLocalization("en", m_texts, m_table, &m_voices));
    EXPECT_EQ(m_table.GetTextCount(), 1u); // "__empty__" alone
    EXPECT_EQ(m_table.GetFontTextCount(), 0u);
    EXPECT_EQ(m_voices.GetCount(), 0u);
    EXPECT_EQ(m_texts.block, nullptr);
    // The log names the file with a backslash and the ending "dum", although it lies on the disk
    // as export_en.loc. Whoever changes that message must change this text too.
    EXPECT_TRUE(log.Contains("Localization file localization\\export_en.dum rejected: "));
}

TEST(LocalizationData, EnglishSampleLoads)
{
    // Reads the sample data from the build folder, so these two tests depend on that data and not
    // on a file written here.
    CDataFolderGuard guard(VORLUND_BINARY_DIR "/data");
    CLocalizedTexts texts;
    ZorGui::StringTable table;
    CVoiceRegistry voices;
    ASSERT_TRUE(LoadLocalization("en", texts, table, &voices));
    EXPECT_STREQ(table.GetText("menu:title"), "Vorlund");
    // The line break is a real character within the text, not a backslash and an n.
    EXPECT_STREQ(table.GetText("voiceactedmess:maxpopreached.description"),
                 "Your dungeon cannot house more monsters.\nBuild more rooms to make space.");
    const char* font = nullptr;
    float size = 0.0f;
    EXPECT_NE(table.GetFontText("loading:tip", font, size), nullptr);
    EXPECT_STREQ(font, "Body");
    EXPECT_EQ(size, 18.0f);
    // The voice is found through the key of the text it speaks.
    const auto* voice =
        voices.Find(Common::Crc32String("voiceactedmess:maxpopreached.description", 0xFFFFFFFFu));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->name, "vo_maxpopreached");
    EXPECT_EQ(voice->loadType, 3);
}

TEST(LocalizationData, TheSampleTextsOfTheEconomysLabelsTakeTheirValues)
{
    CDataFolderGuard guard(VORLUND_BINARY_DIR "/data");
    CLocalizedTexts texts;
    ZorGui::StringTable table;
    ASSERT_TRUE(LoadLocalization("en", texts, table, nullptr));
    char buffer[64];
    // Looks the text up by its key and puts the value in its place. The kind of value must suit
    // the text: a number here, a string in the next call. Both results are 29 characters long and
    // fit the buffer.
    ZorGui::StringTable::Sprintf(&table, buffer, sizeof(buffer), "message:ingameevent.description_7", 3);
    EXPECT_STREQ(buffer, "Your dungeon reached level 3.");
    ZorGui::StringTable::Sprintf(&table, buffer, sizeof(buffer), "message:gamealert.description_0", "Digger");
    EXPECT_STREQ(buffer, "Achievement completed: Digger");
    // The last two texts take no value, so they are read straight from the table.
    EXPECT_STREQ(table.GetText("message:gamealert.description_8"), "You gained a tech point.");
    EXPECT_STREQ(table.GetText("voiceactedmess:newsquad.description"), "A new squad can be formed.");
}
