// The sheet base and the owned field kinds.
#include "Src/Database/DataSheet.h"

#include <cstring>

#include "Src/Database/SheetFields.h"

namespace Gnar
{
// Implements the sheet's name and the owned text, sheet list and text list. Each text is copied
// into its own NUL-terminated buffer, while the sheet list takes over the pointers it is given if
// it is the owning kind.
CDataSheet::CDataSheet(int32_t classId) : m_iClassId(classId) {}

void CDataSheet::SetName(const char* name)
{
    const size_t length = name ? strnlen(name, kNameCapacity - 1) : 0;
    std::memcpy(m_szName, name ? name : "", length);
    m_szName[length] = '\0';
}

void CSheetText::Assign(const char* text, size_t length)
{
    m_pText = std::make_unique<char[]>(length + 1);
    if (length > 0)
        std::memcpy(m_pText.get(), text, length);
    m_pText[length] = '\0';
}

void CSheetTable::Clear()
{
    if (m_bOwning)
        for (int i = 0; i < m_list.Count(); ++i)
            delete m_list.GetAt(i);
    m_list.Clear();
}

bool CSheetTable::Append(CDataSheet* sheet)
{
    if (m_list.Append(sheet) >= 0)
        return true;
    // An owning table deletes a sheet its list refuses, so the caller must not use the pointer
    // after false.
    if (m_bOwning)
        delete sheet;
    return false;
}

void CSheetTextTable::Clear()
{
    for (int i = 0; i < m_list.Count(); ++i)
        delete[] m_list.GetAt(i);
    m_list.Clear();
}

bool CSheetTextTable::Append(const char* text, size_t length)
{
    auto copy = std::make_unique<char[]>(length + 1);
    if (length > 0)
        std::memcpy(copy.get(), text, length);
    copy[length] = '\0';
    if (m_list.Append(copy.get()) < 0)
        return false;
    // Ownership passes to the list only once it has accepted the pointer; until then the copy
    // frees itself.
    copy.release();
    return true;
}
} // namespace Gnar
