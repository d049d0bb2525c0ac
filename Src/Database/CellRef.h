// A light reference to one cell of a database table; row or column -1 means no cell.
#pragma once

#include <cstdint>

#include "Src/Database/DataTable.h"

namespace Gnar
{
class CellRef
{
public:
    // Rows and columns outside the table become -1.
    CellRef(const DataSheetSerializer::Table* table, int32_t row, int32_t column);

    bool IsValid() const { return m_pTable && m_row >= 0 && m_column >= 0; }
    int32_t Row() const { return m_row; }
    int32_t Column() const { return m_column; }

    // The cell's first int32; false when there is no cell or it holds fewer than 4 bytes.
    bool ReadInt(int32_t& value) const;
    // The blob the cell's index names: its start and stored size; false for a bad index.
    bool ReadBlob(const uint8_t*& start, int32_t& size) const;
    // The NUL-terminated text of that blob; null when the cell or blob holds none.
    const char* ReadText() const;

private:
    const DataSheetSerializer::Table* m_pTable;
    int32_t m_row;
    int32_t m_column;
};
} // namespace Gnar
