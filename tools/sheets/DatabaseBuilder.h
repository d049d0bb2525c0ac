// Builds sheet databases in memory: a table of contents ("Info", "Entries", "Dependencies")
// and its content database ("Contents" with each sheet's record), and writes them out in the
// exact format the game reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Src/Database/DataFile.h"

namespace SheetTool
{
using Gnar::DataSheetSerializer::DataFile;

struct SheetRecord
{
    std::string name;
    std::vector<uint8_t> record; // class id and body
};

// A table with one text column per name and one row per entry of rows (blob indexes).
Gnar::DataSheetSerializer::Table& AddTextTable(DataFile& file, const std::string& table,
                                               const std::vector<std::string>& columns,
                                               const std::vector<std::vector<std::string>>& rows,
                                               int32_t keyColumn);

std::unique_ptr<DataFile> BuildTableOfContents(const std::string& name,
                                               const std::vector<std::string>& sheets,
                                               const std::string& checksum,
                                               const std::vector<std::string>& dependencies);
std::unique_ptr<DataFile> BuildContents(const std::string& name, const std::vector<SheetRecord>& sheets);

std::vector<uint8_t> WriteDatabase(DataFile& file);
// Writes the file's bytes to path; false with a message on standard error when it fails.
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool LoadBytes(const std::string& path, std::vector<uint8_t>& bytes);
} // namespace SheetTool
