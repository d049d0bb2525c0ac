// The sample sheet sources: they build without errors or dangling references, every sheet
// reads through the manager as its class, and every sheet class with a reader occurs in them,
// as a sheet or as a sub-record.
#include <gtest/gtest.h>

#include <set>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/SheetClassRegistry.h"
#include "Src/Database/SheetFieldVisitor.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;

namespace
{
// Collects the class ids of the sub-records a sheet holds in its tables, recursively.
class CSubRecordClasses : public ISheetFieldVisitor
{
public:
    explicit CSubRecordClasses(std::set<int32_t>& ids) : m_ids(ids) {}

    void Integer(const char*, int32_t&) override {}
    void Number(const char*, float&) override {}
    void Flag(const char*, bool&) override {}
    void Text(const char*, CSheetText&) override {}
    void Reference(const char*, int32_t, CDataSheet*&) override {}
    void IntegerTable(const char*, CSheetIntTable&) override {}
    void TextTable(const char*, CSheetTextTable&) override {}
    void SheetTable(const char*, CSheetTable& table) override
    {
        if (!table.IsOwning())
            return;
        for (int i = 0; i < table.Count(); ++i)
        {
            m_ids.insert(table.GetBase(i)->GetSheetClassId());
            table.GetBase(i)->VisitFields(*this);
        }
    }
    void Record(const char*, CDataSheet& member) override { member.VisitFields(*this); }

private:
    std::set<int32_t>& m_ids;
};

class SampleSheetsTest : public SheetTest::CSheetClassTest
{
};

TEST_F(SampleSheetsTest, EverySheetClassReadsFromTheSampleData)
{
    std::vector<SheetTool::SourceSheet> sources;
    std::string error;
    ASSERT_TRUE(SheetTool::ParseSheetFiles(SheetTest::SampleSheetSources(), sources, error)) << error;
    SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    EXPECT_TRUE(built.warnings.empty()) << built.warnings.front();
    m_folder.Write(*built.tableOfContents);
    m_folder.Write(*built.contents);
    m_manager.Init(&m_language);

    std::set<int32_t> ids;
    for (const SheetTool::SourceSheet& source : sources)
    {
        SCOPED_TRACE(source.name);
        const SheetClassInfo* info = FindSheetClass(source.className.c_str());
        ASSERT_NE(info, nullptr);
        CDataSheet* sheet = Resolve(source.name.c_str(), info->id);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetSheetClassId(), info->id);
        ids.insert(info->id);
        CSubRecordClasses subRecords(ids);
        sheet->VisitFields(subRecords);
    }
    EXPECT_FALSE(m_log.Contains("ERROR"));

    for (const SheetClassInfo& info : RegisteredSheetClasses())
        EXPECT_TRUE(ids.count(info.id)) << info.name << " has no sheet in the sample data";
    // Every class of the class list has a reader but the one whose layout no record defines.
    EXPECT_EQ(RegisteredSheetClasses().size(), static_cast<size_t>(kSheetClassCount - 1));
    EXPECT_EQ(FindSheetClass(SheetClass_DLCPackage), nullptr);
    for (const char* fixed :
         {"GeneralConfig.config", "SkinEffects.skineffects", "SSAO.ssao", "Clouds.clouds", "Credits.credits",
          "Mushroom.raid", "Treasure.raid", "Material.raid", "UI.soundgroup", "MusicDefault.soundgroup",
          "Weapons.soundgroup", "Misc.soundgroup", "Voice.soundgroup", "Ambient.soundgroup",
          "camera_play.camera", "camera_construct.camera", "CloudBorder.shader"})
        EXPECT_NE(m_manager.SheetNameToId(fixed), -1) << fixed;
}
} // namespace
