// Building and writing sheet databases.
#include "tools/sheets/DatabaseBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Common/Utils/ByteWriter.h"
#include "Src/Database/DataSheetWriteSerializer.h"

namespace SheetTool
{
using Gnar::DataSheetSerializer::CellBlob;
using Gnar::DataSheetSerializer::Column;
using Gnar::DataSheetSerializer::Table;

namespace
{
// The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    Common::AppendLittle<uint32_t>(bytes, static_cast<uint32_t>(value));
}
} // namespace

// A cell holds the index of a blob, while the text itself goes into the file's blobs. A row
// shorter than columns is filled up with empty texts, and items beyond the last column are
// ignored.
Table& AddTextTable(DataFile& file, const std::string& tableName, const std::vector<std::string>& columns,
                    const std::vector<std::vector<std::string>>& rows, int32_t keyColumn)
{
    Table& table = file.AddTable(tableName);
    for (const std::string& columnName : columns)
    {
        Column column;
        column.name = columnName;
        column.type = CellBlob;
        column.count = 1;
        table.AddColumn(column);
    }
    table.keyColumn = keyColumn;
    std::vector<uint8_t> bytes;
    // Indexes are appended row by row in column order, the layout the columns above describe. With
    // two columns, the rows {a, b} and {c} give four indexes, the last one for an empty text.
    for (const auto& row : rows)
        for (size_t i = 0; i < columns.size(); ++i)
            AppendInt(bytes, file.AddTextBlob(i < row.size() ? row[i] : std::string()));
    table.SetRows(std::move(bytes));
    return table;
}

// Entries is keyed by its Name column, index 0; Info and Dependencies pass -1 as their key column.
// The checksum is the single cell of Info.
std::unique_ptr<DataFile> BuildTableOfContents(const std::string& name,
                                               const std::vector<std::string>& sheets,
                                               const std::string& checksum,
                                               const std::vector<std::string>& dependencies)
{
    auto file = std::make_unique<DataFile>(name);
    AddTextTable(*file, "Info", {"MD5"}, {{checksum}}, -1);
    std::vector<std::vector<std::string>> entries;
    for (const std::string& sheet : sheets)
        entries.push_back({sheet});
    AddTextTable(*file, "Entries", {"Name"}, entries, 0);
    std::vector<std::vector<std::string>> needed;
    for (const std::string& sheet : dependencies)
        needed.push_back({sheet});
    AddTextTable(*file, "Dependencies", {"Name"}, needed, -1);
    return file;
}

// The record column holds binary data with its own length, so the rows are built here with AddBlob
// instead of through AddTextTable. Rows keep the order of sheets.
std::unique_ptr<DataFile> BuildContents(const std::string& name, const std::vector<SheetRecord>& sheets)
{
    auto file = std::make_unique<DataFile>(name);
    Table& table = file->AddTable("Contents");
    for (const char* columnName : {"Name", "DataStream"})
    {
        Column column;
        column.name = columnName;
        column.type = CellBlob;
        column.count = 1;
        table.AddColumn(column);
    }
    table.keyColumn = 0;
    std::vector<uint8_t> rows;
    for (const SheetRecord& sheet : sheets)
    {
        AppendInt(rows, file->AddTextBlob(sheet.name));
        AppendInt(rows, file->AddBlob(sheet.record.data(), static_cast<int32_t>(sheet.record.size())));
    }
    table.SetRows(std::move(rows));
    return file;
}

// The serializer gathers the whole file in memory; nothing reaches the disk until the bytes are
// passed to SaveBytes.
std::vector<uint8_t> WriteDatabase(DataFile& file)
{
    Gnar::DataSheetWriteSerializer serializer;
    file.Serialize(serializer);
    return serializer.Bytes();
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path target(path);
    std::error_code error;
    // A bare file name has no parent, and there is no directory to create. The error is not
    // examined here: a directory that could not be made shows up as the failed write below.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        // The stream lives in its own block so that the file is closed before the rename, since
        // Windows can refuse to rename an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open or to write stays in its failed state, so this one test
        // after flushing covers opening, writing and flushing.
        if (!out.flush())
        {
            std::fprintf(stderr, "cannot write %s\n", temporary.string().c_str());
            return false;
        }
    }
    // Replaces an existing target. The error_code form reports failure through error instead of
    // throwing, so the caller gets false and a message.
    std::filesystem::rename(temporary, target, error);
    if (error)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// Replaces the old contents of bytes, but leaves them alone when the file cannot be opened. An
// empty file is a success with no bytes.
bool LoadBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
} // namespace SheetTool
