// Fuzz target: the ".db" reader, then every cell of every table read as an integer, a blob
// and a text, every key looked up again, and every blob by index.
#include "Src/Database/CellRef.h"
#include "Src/Database/DataFile.h"
#include "Src/Database/DataSheetReadSerializer.h"
#include "fuzz/SampleDatabases.h"

using namespace Gnar;
using namespace Gnar::DataSheetSerializer;

namespace
{
// Parses the input as a database and, once it is accepted, walks its tables and blobs through
// their accessors. Reading the last byte of what they return makes a wrong start or size show up
// as a bad memory access. Results only feed a running sum, so a wrong value alone fails nothing.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    SheetTool::BuiltDatabases built = Fuzz::BuildSampleDatabases();
    seeds.Add("Default_toc.db", Fuzz::DatabaseBytes(*built.tableOfContents));
    seeds.Add("Default.db", Fuzz::DatabaseBytes(*built.contents));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

uint64_t g_sink = 0; // what was read goes somewhere

void ReadEveryCell(const Table& table)
{
    for (int32_t row = -1; row <= table.rowCount; ++row)
    {
        // The cast keeps the comparison signed: against an unsigned size, -1 would become huge and
        // the loop would never run. With 3 columns it asks for -1 to 3, so both ends are out of
        // range.
        for (int32_t column = -1; column <= int32_t(table.columns.size()); ++column)
        {
            const CellRef cell(&table, row, column);
            int32_t value = 0;
            if (cell.ReadInt(value))
                g_sink += uint32_t(value);
            const uint8_t* start = nullptr;
            int32_t size = 0;
            if (cell.ReadBlob(start, size) && start && size > 0)
                g_sink += start[size - 1];
            // Building the string walks to the terminator, so a text without one reads past its
            // end.
            if (const char* text = cell.ReadText())
                g_sink += std::string(text).size();
        }
        if (const uint8_t* data = table.RowData(row); data && table.rowSize > 0)
            g_sink += data[table.rowSize - 1];
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataFile file("fuzz.db");
    DataSheetReadSerializer serializer(data, size);
    if (!file.Serialize(serializer))
        return 0;
    for (Table& table : file.tables)
    {
        ReadEveryCell(table);
        // The lookups below go through these maps; a table that cannot build them has still had
        // its cells read.
        if (!table.BuildKeyMaps())
            continue;
        for (const auto& [key, row] : table.textKeys)
            g_sink += uint32_t(table.FindTextKey(key) == row);
        for (const auto& [key, row] : table.intKeys)
            g_sink += uint32_t(table.FindIntKey(key) == row);
        for (const auto& [name, index] : table.columnIndex)
            g_sink += uint32_t(table.FindColumn(name) == index) + (table.GetColumn(index) != nullptr);
        g_sink += file.FindTable(table.name) != nullptr;
    }
    // With no blobs this still asks for -1 and 0.
    for (int32_t index = -1; index <= int32_t(file.blobs.size()); ++index)
    {
        const uint8_t* start = nullptr;
        int32_t blobSize = 0;
        if (file.GetBlob(index, start, blobSize) && start && blobSize > 0)
            g_sink += start[blobSize - 1];
        if (const char* text = file.GetBlobText(index))
            g_sink += std::string(text).size();
    }
    return 0;
}
