// The temporary work folder of the sheet tests.
#include "Src/Database/SheetTestFolder.h"

namespace SheetTest
{
// Turns sheet records into database files in a temporary data folder: WriteDefaultDatabases builds
// a table of contents and a content database, and Write serializes each for WriteBytes to save.
// The guard is built from m_folder, so m_folder has to stay declared first.
CWorkFolder::CWorkFolder() : m_guard(m_folder / "data") {}

void CWorkFolder::Write(SheetTool::DataFile& file) const
{
    WriteBytes(file.name, SheetTool::WriteDatabase(file));
}

void CWorkFolder::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    // A failed ASSERT leaves only this helper, so the calling test runs on without the file.
    ASSERT_TRUE(SheetTool::SaveBytes(DataPath(name), bytes));
}

void WriteDefaultDatabases(const CWorkFolder& folder, const std::vector<SheetTool::SheetRecord>& sheets,
                           const std::vector<std::string>& dependencies)
{
    std::vector<std::string> names;
    for (const auto& sheet : sheets)
        names.push_back(sheet.name);
    auto toc = SheetTool::BuildTableOfContents("datasheet/Default_toc.db", names, "c0ffee", dependencies);
    auto content = SheetTool::BuildContents("datasheet/Default.db", sheets);
    folder.Write(*toc);
    folder.Write(*content);
}
} // namespace SheetTest
