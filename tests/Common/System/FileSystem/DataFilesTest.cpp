// Data kinds, path resolution under the data folder, opening, reading and XML loading.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Common;
using TestSupport::CDataFolderGuard;
using TestSupport::CTempFolder;
using TestSupport::WriteFile;

namespace
{
// One name and kind with the full path they must resolve to; backslashes in the name come out as
// forward slashes.
struct ResolveCase
{
    const char* name;
    int kind;
    const char* path;
};

// Resolution with the default data folder "data" (nothing of these exists on disk).
const ResolveCase kResolveCases[] = {
    {"localization\\export_en.dum", DATA_KIND_LOCALIZATION, "data/localization/export_en.loc"},
    {"config.xml", DATA_KIND_XML, "data/config.xml"},
    {"lua\\Utility\\Base.lua", DATA_KIND_LUA, "data/lua/Utility/Base.luac"},
    {"3d\\rock.png", DATA_KIND_TEXTURE, "data/3d/rock.dds"},
    {"fx\\glow.fx", DATA_KIND_EFFECT, "data/fx/glow.fxo"},
    {"3d\\models\\imp.x", DATA_KIND_ENGINE, "data/3d/models/imp.zef"},
    {"3d\\models\\imp.x", DATA_KIND_ENGINE_2, "data/3d/models/imp.zef"},
    {"db\\General.sheet", DATA_KIND_DATABASE, "data/db/General.db"},
    {"gui/layouts/Menu.layout", DATA_KIND_ANY, "data/gui/layouts/Menu.layout"},
    {"..\\shared\\levels\\Cave.lvl", DATA_KIND_XML, "data/../shared/levels/Cave.xml"},
    // A name without extension gets the kind's; the dots of ".." are no extension.
    {"..\\levels\\Cave", DATA_KIND_XML, "data/../levels/Cave.xml"},
    {"levels.old\\Cave", DATA_KIND_XML, "data/levels.old/Cave.xml"},
    // Kind 8 keeps the name whole, however many dots it has.
    {"saves\\game.tar.gz", DATA_KIND_ANY, "data/saves/game.tar.gz"},
    {"README", DATA_KIND_ANY, "data/README"},
    {"sounds\\door.wav", 9, "data/sounds/doorUndefined"},
    {"sounds\\door.wav", -1, "data/sounds/doorUndefined"},
};

// Makes each row a test of its own, so one wrong path does not hide the others.
class DataPathResolve : public ::testing::TestWithParam<ResolveCase>
{
};

// googletest finds this function through the namespace of ResolveCase; without it a failing row
// would be shown as raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* out)
{
    *out << c.name << " kind " << c.kind;
}
} // namespace

TEST_P(DataPathResolve, NameAndKindGiveThePath)
{
    const ResolveCase& c = GetParam();
    char path[kDataPathSize];
    // The filler leaves no zero byte behind, so the comparison holds only if GetDataPath
    // terminates the path itself.
    std::memset(path, 'x', sizeof(path));
    const size_t length = GetDataPath(path, c.name, c.kind);
    EXPECT_STREQ(path, c.path);
    EXPECT_EQ(length, std::strlen(c.path));
}

// Test names may not contain slashes or dots, so the rows are named by their index and not by
// their paths.
INSTANTIATE_TEST_SUITE_P(Kinds, DataPathResolve, ::testing::ValuesIn(kResolveCases),
                         [](const ::testing::TestParamInfo<ResolveCase>& info)
                         { return "Case" + std::to_string(info.index); });

TEST(DataKind, ExtensionsOfEveryKind)
{
    // The position in this list is the kind number, 0 to 7; two kinds share ".zef".
    const char* const expected[] = {".luac", ".xml", ".dds", ".fxo", ".zef", ".zef", ".db", ".loc"};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(GetDataKindExtension(kind, "a.b"), expected[kind]) << kind;
    EXPECT_EQ(GetDataKindExtension(DATA_KIND_ANY, "gui/layouts/Menu.layout"), ".layout");
    // An unknown kind yields this word without a dot, which is why "door.wav" of kind 9 resolves
    // to "doorUndefined".
    EXPECT_EQ(GetDataKindExtension(9, "a.b"), "Undefined");
    EXPECT_EQ(GetDataKindExtension(200, "a.b"), "Undefined");
}

TEST(DataKind, OwnExtensionStartsAtTheFirstLoneDot)
{
    // The search stops at the first dot that stands alone, not the last, so "a.b.c" gives ".b.c".
    // A run of dots is skipped as a whole: "a..b" has no extension and "x...y.z" has ".z". A dot
    // with nothing after it gives none either.
    const struct
    {
        const char* name;
        const char* extension;
    } cases[] = {
        {"gui/layouts/Menu.layout", ".layout"},
        {"..\\..\\gui\\Menu.layout", ".layout"},
        {"a.b.c", ".b.c"},
        {"a..b", ""},
        {"x...y.z", ".z"},
        {"noext", ""},
        {"trailing.", ""},
        {".hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOwnExtension(c.name), c.extension) << c.name;
    EXPECT_EQ(FindOwnExtension(nullptr), "");
}

TEST(DataPath, SuffixAddsItsChecksumBeforeTheExtension)
{
    char path[kDataPathSize];
    // The suffix does not appear as text: the path gets an underscore and the decimal CRC-32 of
    // "High", computed from the start value 0xFFFFFFFF, and the given extension replaces ".png".
    const size_t length = GetDataProvider().Resolve(path, sizeof(path), ".dds", "High", "3d\\rock.png");
    const std::string expected = "data/3d/rock_" + std::to_string(Crc32String("High", 0xFFFFFFFFu)) + ".dds";
    EXPECT_EQ(std::string(path), expected);
    EXPECT_EQ(length, expected.size());
}

TEST(DataPath, TooLongOrEmptyNamesFail)
{
    CAssertCapture asserts;
    // The longest path that fits has 255 characters: 5 for "data/", 246 for the name and 4 for
    // ".xml". One more character must fail.
    const std::string fits(255 - std::strlen("data/") - std::strlen(".xml"), 'n');
    const std::string tooLong = fits + "n";
    char path[kDataPathSize];
    EXPECT_EQ(GetDataPath(path, fits.c_str(), DATA_KIND_XML), 255u);
    EXPECT_EQ(asserts.Count(), 0u);

    std::memset(path, 'x', sizeof(path));
    EXPECT_EQ(GetDataPath(path, tooLong.c_str(), DATA_KIND_XML), 0u);
    // A failed call leaves an empty string in the buffer, not a cut path that could name some
    // other file.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"GetDataPath failed"});

    asserts.Clear();
    // The last argument silences the assertion; the result is still 0, so the caller has to check
    // it. Empty and null names fail the same way as long ones.
    EXPECT_EQ(GetDataPath(path, tooLong.c_str(), DATA_KIND_XML, true), 0u);
    EXPECT_EQ(GetDataPath(path, "", DATA_KIND_XML, true), 0u);
    EXPECT_EQ(GetDataPath(path, nullptr, DATA_KIND_XML, true), 0u);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(DataPath, DataFolderCanBeMoved)
{
    CTempFolder tree;
    // The folder is given with a trailing slash here and without one in other tests; the resolved
    // path has a single slash either way.
    CDataFolderGuard guard(tree / "data/");
    EXPECT_EQ(GetDataPath("config.xml", DATA_KIND_XML), tree / "data/config.xml");
}

TEST(DataPath, MissingCaseIsFoundOnDisk)
{
    CTempFolder tree;
    WriteFile(tree / "data/Localization/Export_EN.loc", "loc");
    // Gui and gui differ in case alone, so a search that ignores case could meet either one. The
    // test needs a file system that keeps them apart.
    WriteFile(tree / "data/Gui/menu.xml", "upper folder");
    WriteFile(tree / "data/gui/menu.xml", "exact");
    CDataFolderGuard guard(tree / "data");

    EXPECT_EQ(GetDataPath("localization\\export_en.dum", DATA_KIND_LOCALIZATION),
              tree / "data/Localization/Export_EN.loc");
    // The exact name wins when it exists.
    EXPECT_EQ(GetDataPath("gui\\menu.xml", DATA_KIND_XML), tree / "data/gui/menu.xml");
    // Nothing matches: the path stays as resolved.
    EXPECT_EQ(GetDataPath("Localization\\missing.dum", DATA_KIND_LOCALIZATION),
              tree / "data/Localization/missing.loc");

    FilePtr file;
    // Opening uses the same search that ignores case, so a name written in capitals reaches
    // Export_EN.loc.
    ASSERT_TRUE(OpenDataFile(file, "LOCALIZATION\\EXPORT_EN.dum", DATA_KIND_LOCALIZATION));
    // The fourth byte stays zero and ends the three bytes read, so they can be compared as a
    // string.
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, 3, file.get()), 3u);
    EXPECT_STREQ(bytes, "loc");
}

TEST(DataFile, OpenFailsForMissingFilesAndFolders)
{
    CTempFolder tree;
    // On Linux a folder can be opened for reading like a file, so a successful open alone does not
    // prove that the name is a file.
    std::filesystem::create_directories(tree / "data/folder.xml");
    CDataFolderGuard guard(tree / "data");
    FilePtr file;
    EXPECT_FALSE(OpenDataFile(file, "missing.xml", DATA_KIND_XML));
    EXPECT_FALSE(file);
    EXPECT_FALSE(OpenDataFile(file, "folder.xml", DATA_KIND_XML));
    EXPECT_FALSE(file);
}

TEST(DataFile, ReadWholeFile)
{
    CTempFolder tree;
    // The explicit length keeps the zero byte in the middle: 4 + 1 + 4 = 9. A reader that treated
    // the file as a string would stop after "head".
    const std::string bytes("head\0tail", 9);
    WriteFile(tree / "data/localization/full.loc", bytes);
    WriteFile(tree / "data/localization/empty.loc", "");
    CDataFolderGuard guard(tree / "data");
    CAssertCapture asserts;

    std::unique_ptr<char[]> buffer;
    EXPECT_EQ(ReadWholeDataFile("localization\\full.dum", buffer), 9);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(std::string(buffer.get(), 9), bytes);

    // The buffer still holds the previous file here, so the call must release it. An empty file
    // and a missing one both return 0 with no buffer; the assertion message is what tells them
    // apart.
    EXPECT_EQ(ReadWholeDataFile("localization\\empty.dum", buffer), 0);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(asserts.Count(), 0u);

    EXPECT_EQ(ReadWholeDataFile("localization\\none.dum", buffer), 0);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Cannot open font info file"});
}

// Texts that end inside a UTF-8 sequence (the parser steps over the whole sequence, so they are
// parsed from a padded copy) fail cleanly, as do an empty text and a file that does not open.
TEST(DataFile, CutXmlTextsAnEmptyOneAndAMissingFileFailCleanly)
{
    struct SCase
    {
        const char* what;
        std::string text;
    };
    // C8 and D9 start two-byte sequences and F0 a four-byte one, so each text ends before its last
    // sequence is complete, each time in a different part of the parser.
    const SCase cases[] = {
        {"an element's text", "<Level>\n<Ground>\n<Path>level\xC8\xC8s/central.grou\xC8\xC8\xC8nd\xC8"},
        {"an attribute",
         "<?xml v-ersion=<Image na\"0\" />\n<Ime angame=\"B\" left=\"" + std::string(40, '\xD9')},
        {"an element's name", "<a><b\xC8"},
        {"an entity", "<a>&\xF0"},
    };
    for (const SCase& c : cases)
    {
        // A new document for each text, so an error left by one case cannot satisfy the next.
        TiXmlDocument document;
        EXPECT_FALSE(ParseXmlText(document, c.text)) << c.what;
        EXPECT_TRUE(document.Error()) << c.what;
    }
    // A text parses into a cleared document; an empty text is an error.
    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlText(document, "<a>x\r\ny\rz</a>"));
    // Both kinds of line end become a newline, and TinyXML then condenses white space in text to
    // one blank.
    EXPECT_STREQ(document.FirstChildElement()->GetText(), "x y z");
    EXPECT_FALSE(ParseXmlText(document, ""));
    EXPECT_EQ(document.FirstChildElement(), nullptr) << "cleared first";
    EXPECT_FALSE(LoadXmlFile(document, "/nonexistent/vorlund.xml"));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

TEST(DataFile, LoadXmlDocumentNeedsAnElement)
{
    CTempFolder tree;
    WriteFile(tree / "data/good.xml", "<Config revision=\"4\"><Lang>en</Lang></Config>");
    WriteFile(tree / "data/comment.xml", "<!-- nothing here -->");
    WriteFile(tree / "data/broken.xml", "<Config><Lang>en</Config>");
    CDataFolderGuard guard(tree / "data");
    CLogCapture log;

    TiXmlDocument good;
    ASSERT_TRUE(LoadXmlDocument(good, "good.xml", DATA_KIND_XML));
    EXPECT_STREQ(good.FirstChildElement()->Value(), "Config");
    EXPECT_EQ(log.Count(), 0u);

    // A file without an element, one that does not parse and one that does not exist give the same
    // log line. It shows the name as the caller passed it: "missing.txt" keeps its extension
    // although the XML kind looks for ".xml".
    for (const char* name : {"comment.xml", "broken.xml", "missing.txt"})
    {
        log.Clear();
        TiXmlDocument document;
        EXPECT_FALSE(LoadXmlDocument(document, name, DATA_KIND_XML)) << name;
        EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string("Missing xml file ") + name});
    }
}
