// The temporary work folder of the sheet tests.
#include "Src/Database/SheetTestFolder.h"

#include <unistd.h>

namespace SheetTest
{
CWorkFolder::CWorkFolder() : m_previous(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "vorlund_sheets_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot make a temporary folder";
    m_path = pattern;
    std::filesystem::create_directories(m_path / "data" / "datasheet");
    std::filesystem::current_path(m_path);
}

CWorkFolder::~CWorkFolder()
{
    std::filesystem::current_path(m_previous);
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

void CWorkFolder::Write(SheetTool::DataFile& file) const
{
    WriteBytes(file.name, SheetTool::WriteDatabase(file));
}

void CWorkFolder::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    ASSERT_TRUE(SheetTool::SaveBytes((m_path / "data" / name).string(), bytes));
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
