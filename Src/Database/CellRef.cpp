// Reading single cells of a database table, every index checked.
#include "Src/Database/CellRef.h"

#include "Src/Database/DataFile.h"

namespace Gnar
{
// Narrows a table, row and column to one cell and reads it as a number, a blob or a text. The
// constructor stores -1 for an index outside the table, so later reads need only IsValid. ReadBlob
// and ReadText take the cell's int32 as a blob index and resolve it through the table's file.
CellRef::CellRef(const DataSheetSerializer::Table* table, int32_t row, int32_t column)
    : m_pTable(table), m_row(-1), m_column(-1)
{
    if (!table)
        return;
    if (row >= 0 && row < table->rowCount)
        m_row = row;
    if (table->GetColumn(column))
        m_column = column;
}

bool CellRef::ReadInt(int32_t& value) const
{
    // Set before the checks, so a failed read leaves 0.
    value = 0;
    if (!IsValid())
        return false;
    const DataSheetSerializer::Column& column = *m_pTable->GetColumn(m_column);
    if (column.CellSize() < 4)
        return false;
    const uint8_t* cell = m_pTable->RowData(m_row) + column.offset;
    value = DataSheetSerializer::LoadInt32(cell);
    return true;
}

bool CellRef::ReadBlob(const uint8_t*& start, int32_t& size) const
{
    int32_t blob = -1;
    if (!ReadInt(blob) || !m_pTable->file)
        return false;
    return m_pTable->file->GetBlob(blob, start, size);
}

const char* CellRef::ReadText() const
{
    int32_t blob = -1;
    if (!ReadInt(blob) || !m_pTable->file)
        return nullptr;
    return m_pTable->file->GetBlobText(blob);
}
} // namespace Gnar
