// One table of a sheet database: its columns, its fixed-size rows and the key maps built
// from its key column.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Src/Database/ISerializer.h"

namespace Gnar::DataSheetSerializer
{
class DataFile;

// Cell type codes of a column.
enum ECellType : int32_t
{
    CellInt = 0,
    CellByte = 1,
    CellValue = 2,
    CellBlob = 3,
    CellValue4 = 4,
    CellValue5 = 5,
};

struct Column
{
    std::string name;
    bool flag = false;
    int32_t type = CellInt;
    int32_t count = 0;
    int32_t offset = 0; // computed from the columns before it, not stored

    // Bytes one cell of this column takes in a row; unknown types take none.
    int64_t CellSize() const;
    void Serialize(ISerializer& serializer);
};

class Table
{
public:
    // Reads or writes the table record; false when the input is damaged.
    bool Serialize(ISerializer& serializer);
    // Builds the text or integer key map of the key column; false when a key cell is damaged.
    bool BuildKeyMaps();

    // Column index of a name, -1 when absent; column of an index, null out of range.
    int32_t FindColumn(const std::string& name) const;
    const Column* GetColumn(int32_t index) const;
    // Row of a key, -1 when absent.
    int32_t FindTextKey(const std::string& key) const;
    int32_t FindIntKey(int32_t key) const;

    // The bytes of one row, null out of range.
    const uint8_t* RowData(int32_t row) const;

    // Building a table for writing: columns first, then rows of the row size.
    void AddColumn(const Column& column);
    void SetRows(std::vector<uint8_t> rows);

    const DataFile* file = nullptr;
    std::vector<Column> columns;
    bool keysBuilt = false;
    int32_t keyColumn = -1;
    std::map<std::string, int32_t> textKeys;
    std::map<int32_t, int32_t> intKeys;
    std::map<std::string, int32_t> columnIndex;
    std::vector<uint8_t> rows;
    int32_t rowCount = 0;
    int32_t rowCapacity = 0;
    std::string name;
    int32_t rowSize = 0;

private:
    bool SerializeColumns(ISerializer& serializer);
    bool ComputeLayout();
};
} // namespace Gnar::DataSheetSerializer
