// Reading, writing and key maps of one database table. Every count and size read is checked
// against the bytes left in the input before anything is allocated.
#include "Src/Database/DataTable.h"

#include <cstring>
#include <limits>

#include "Src/Database/DataFile.h"

namespace Gnar::DataSheetSerializer
{
namespace
{
// The least bytes one column record takes: name length, flag, type, count.
constexpr int64_t kMinColumnRecord = 4 + 1 + 4 + 4;
} // namespace

// Computed in 64 bits because count comes from the input: 0x40000000 integers would overflow 32
// bits. A negative count gives a negative size, which ComputeLayout refuses.
int64_t Column::CellSize() const
{
    switch (type)
    {
    case CellInt:
    case CellValue:
    case CellBlob:
    case CellValue4:
    case CellValue5:
        return static_cast<int64_t>(count) * 4;
    case CellByte:
        return count;
    default:
        return 0;
    }
}

// The order of these calls is the stored layout, shared by reading and writing.
void Column::Serialize(ISerializer& serializer)
{
    serializer.Marker("Column::Serialize");
    serializer.SerializeString(name);
    serializer.SerializeBool(flag);
    serializer.SerializeInt(type);
    serializer.SerializeInt(count);
}

bool Table::SerializeColumns(ISerializer& serializer)
{
    int32_t count = static_cast<int32_t>(columns.size());
    serializer.SerializeInt(count);
    if (serializer.IsReading())
    {
        // Each column needs at least 13 bytes, so a count of 1000 is refused unless 13000 bytes
        // are left. This stops a damaged count from causing a huge allocation.
        if (count < 0 || !serializer.CanRead(count * kMinColumnRecord))
            return false;
        columns.assign(static_cast<size_t>(count), Column());
    }
    for (Column& column : columns)
    {
        column.Serialize(serializer);
        if (serializer.HasFailed())
            return false;
    }
    return true;
}

// Places the cells one after another without padding. Columns of one integer, three bytes and one
// blob get offsets 0, 4 and 7 and a row size of 11.
bool Table::ComputeLayout()
{
    columnIndex.clear();
    int64_t size = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        Column& column = columns[i];
        const int64_t cell = column.CellSize();
        if (cell < 0 || size + cell > std::numeric_limits<int32_t>::max())
            return false;
        column.offset = static_cast<int32_t>(size);
        // When two columns share a name, the later one is found by it.
        columnIndex[column.name] = static_cast<int32_t>(i);
        size += cell;
    }
    rowSize = static_cast<int32_t>(size);
    return true;
}

bool Table::Serialize(ISerializer& serializer)
{
    serializer.Marker("Table::Serialize");
    serializer.SerializeString(name);
    serializer.Marker("Table::SerializeColumns");
    if (!SerializeColumns(serializer))
        return false;
    serializer.Marker("Table::ComputeLayout");
    // When writing, the layout already stands from AddColumn; when reading, the row size is needed
    // below to split the data into rows.
    if (serializer.IsReading() && !ComputeLayout())
        return false;

    // When reading, this value is replaced by the stored size.
    int32_t dataSize = rowCount * rowSize;
    serializer.SerializeInt(dataSize);
    if (!serializer.IsReading())
    {
        serializer.SerializeBytes(rows.data(), dataSize);
        serializer.SerializeInt(keyColumn);
        return true;
    }
    if (dataSize < 0 || !serializer.CanRead(dataSize))
        return false;
    // With 25 bytes of data and a row size of 11 there are 2 rows and 3 bytes left over. A row
    // size of 0 gives no rows, and all the data is skipped.
    rowCount = rowSize > 0 ? dataSize / rowSize : 0;
    rowCapacity = rowCount;
    serializer.Marker("Table::Rows");
    rows.assign(static_cast<size_t>(rowCount) * static_cast<size_t>(rowSize), 0);
    serializer.SerializeBytes(rows.data(), static_cast<int32_t>(rows.size()));
    // Bytes of a last, partial row belong to no row; the next field follows them.
    const int32_t rest = dataSize - static_cast<int32_t>(rows.size());
    std::vector<uint8_t> skipped(static_cast<size_t>(rest));
    serializer.SerializeBytes(skipped.data(), rest);
    serializer.Marker("Table::KeyColumn");
    serializer.SerializeInt(keyColumn);
    // A negative value means the table has no key. The upper bound is checked here because
    // BuildKeyMaps indexes the columns without a check.
    if (keyColumn >= static_cast<int32_t>(columns.size()))
        return false;
    return !serializer.HasFailed();
}

// A table without a key column succeeds but leaves keysBuilt false. A key of any type other than
// integer or blob sets it with both maps empty.
bool Table::BuildKeyMaps()
{
    if (keyColumn < 0)
        return true;
    const Column& key = columns[static_cast<size_t>(keyColumn)];
    const bool textKeysWanted = key.type == CellBlob;
    const bool intKeysWanted = key.type == CellInt;
    // A key cell with no elements has no bytes in the row, so loading an integer from it would
    // read a neighbouring cell or run past the row.
    if ((textKeysWanted || intKeysWanted) && key.count < 1)
        return false;
    for (int32_t row = 0; row < rowCount; ++row)
    {
        const uint8_t* cell = RowData(row) + key.offset;
        // When a key occurs more than once, the last row wins; the same goes for text keys.
        if (intKeysWanted)
            intKeys[LoadInt32(cell)] = row;
        if (!textKeysWanted)
            continue;
        // A blob cell holds an integer that the owning file turns into text, so file must be set
        // before text keys are built.
        const char* text = file ? file->GetBlobText(LoadInt32(cell)) : nullptr;
        // Rows handled so far stay in the map, but keysBuilt is not set.
        if (!text)
            return false;
        textKeys[text] = row;
    }
    keysBuilt = true;
    return true;
}

int32_t Table::FindColumn(const std::string& columnName) const
{
    const auto found = columnIndex.find(columnName);
    return found == columnIndex.end() ? -1 : found->second;
}

const Column* Table::GetColumn(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(columns.size()))
        return nullptr;
    return &columns[static_cast<size_t>(index)];
}

int32_t Table::FindTextKey(const std::string& key) const
{
    const auto found = textKeys.find(key);
    return found == textKeys.end() ? -1 : found->second;
}

int32_t Table::FindIntKey(int32_t key) const
{
    const auto found = intKeys.find(key);
    return found == intKeys.end() ? -1 : found->second;
}

const uint8_t* Table::RowData(int32_t row) const
{
    if (row < 0 || row >= rowCount || rowSize <= 0)
        return nullptr;
    return rows.data() + static_cast<size_t>(row) * static_cast<size_t>(rowSize);
}

void Table::AddColumn(const Column& column)
{
    columns.push_back(column);
    // Recomputed after each column so that the row size is ready when SetRows divides by it.
    ComputeLayout();
}

// Drops a partial last row: 25 bytes at a row size of 11 become 2 rows of 22 bytes in all. Columns
// added afterwards would change the row size under the stored bytes.
void Table::SetRows(std::vector<uint8_t> rowBytes)
{
    rows = std::move(rowBytes);
    rowCount = rowSize > 0 ? static_cast<int32_t>(rows.size() / static_cast<size_t>(rowSize)) : 0;
    rows.resize(static_cast<size_t>(rowCount) * static_cast<size_t>(rowSize));
    rowCapacity = rowCount;
}
} // namespace Gnar::DataSheetSerializer
