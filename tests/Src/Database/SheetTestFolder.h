// A temporary working folder with a "data/datasheet" tree for sheet tests, and helpers that
// write records and databases into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Src/Database/DataSheetWriteSerializer.h"
#include "Support/TempFolder.h"
#include "tools/sheets/DatabaseBuilder.h"

namespace SheetTest
{
// A fresh data folder that the game reads while it lives, removed at the end.
class CWorkFolder
{
public:
    CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // Writes a database under the data folder with its name ("datasheet/Default_toc.db").
    void Write(SheetTool::DataFile& file) const;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string DataPath(const std::string& name) const { return (m_folder.Path() / "data" / name).string(); }

private:
    TestSupport::CTempFolder m_folder;
    TestSupport::CDataFolderGuard m_guard;
};

// Writes the default table of contents and content database of these sheets.
void WriteDefaultDatabases(const CWorkFolder& folder, const std::vector<SheetTool::SheetRecord>& sheets,
                           const std::vector<std::string>& dependencies = {});

// A record: the class id, then whatever the caller writes.
class CRecord : public Gnar::DataSheetWriteSerializer
{
public:
    explicit CRecord(int32_t classId) { WriteInt(classId); }
    CRecord& Int(int32_t value)
    {
        WriteInt(value);
        return *this;
    }
    CRecord& Float(float value)
    {
        WriteFloat(value);
        return *this;
    }
    CRecord& Text(const std::string& text)
    {
        WriteText(text.data(), static_cast<int32_t>(text.size()));
        return *this;
    }
    SheetTool::SheetRecord As(const std::string& name) const { return {name, Bytes()}; }
};
} // namespace SheetTest
