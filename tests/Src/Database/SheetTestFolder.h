// A temporary working folder with a "data/datasheet" tree for sheet tests, and helpers that
// write records and databases into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Src/Database/DataSheetWriteSerializer.h"
#include "tools/sheets/DatabaseBuilder.h"

namespace SheetTest
{
// Makes a fresh folder, works in it while it lives, and removes it at the end.
class CWorkFolder
{
public:
    CWorkFolder();
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // Writes a database under "data/" with its name ("datasheet/Default_toc.db").
    void Write(SheetTool::DataFile& file) const;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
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
