// The kinds of field a sheet holds beside integers, numbers and flags: owned texts, references
// to other cached sheets, and tables (fixed-capacity slot lists) of integers, texts,
// references and owned sub-records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/Utils/SlotList.h"
#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetClassList.h"

namespace Gnar
{
// An owned NUL-terminated text of exactly its stored length plus one; null until read.
class CSheetText
{
public:
    const char* Get() const { return m_pText.get(); }
    bool IsNull() const { return !m_pText; }
    void Assign(const char* text, size_t length);
    void Reset() { m_pText.reset(); }

private:
    std::unique_ptr<char[]> m_pText;
};

// A reference to another sheet, owned by the manager's cache; null when absent.
template <typename T> class TSheetRef
{
public:
    static constexpr int32_t kClassId = TSheetClassId<T>::value;
    T* Get() const { return static_cast<T*>(m_pSheet); }
    CDataSheet*& Base() { return m_pSheet; }
    CDataSheet* GetBase() const { return m_pSheet; }
    explicit operator bool() const { return m_pSheet != nullptr; }

private:
    CDataSheet* m_pSheet = nullptr;
};

using CSheetIntTable = Common::TSlotList<int32_t>;

// A table of sheet pointers of one class. References are only cleared; sub-records are owned.
class CSheetTable
{
public:
    CSheetTable(int32_t classId, int capacity, bool owning)
        : m_list(capacity), m_classId(classId), m_bOwning(owning)
    {
    }
    ~CSheetTable() { Clear(); }
    CSheetTable(const CSheetTable&) = delete;
    CSheetTable& operator=(const CSheetTable&) = delete;

    void Clear();
    // Appends; an owned sub-record that finds no room is deleted. False when it found none.
    bool Append(CDataSheet* sheet);
    int Count() const { return m_list.Count(); }
    int Capacity() const { return m_list.Capacity(); }
    CDataSheet* GetBase(int position) const { return m_list.GetAt(position); }
    // The element's own slot (slots never move), for a reference resolved later.
    CDataSheet** SlotAt(int position) { return &m_list.GetAt(position); }
    int32_t ClassId() const { return m_classId; }
    bool IsOwning() const { return m_bOwning; }

private:
    Common::TSlotList<CDataSheet*> m_list;
    int32_t m_classId;
    bool m_bOwning;
};

// A table of references to sheets of class T.
template <typename T> class TSheetRefs : public CSheetTable
{
public:
    explicit TSheetRefs(int capacity) : CSheetTable(TSheetClassId<T>::value, capacity, false) {}
    T* GetAt(int position) const { return static_cast<T*>(GetBase(position)); }
};

// A table of sub-records of class T that the sheet owns.
template <typename T> class TSheetRecords : public CSheetTable
{
public:
    explicit TSheetRecords(int capacity) : CSheetTable(TSheetClassId<T>::value, capacity, true) {}
    T* GetAt(int position) const { return static_cast<T*>(GetBase(position)); }
};

// A table of owned texts.
class CSheetTextTable
{
public:
    explicit CSheetTextTable(int capacity) : m_list(capacity) {}
    ~CSheetTextTable() { Clear(); }
    CSheetTextTable(const CSheetTextTable&) = delete;
    CSheetTextTable& operator=(const CSheetTextTable&) = delete;

    void Clear();
    // Appends a copy of the text; false (nothing kept) when the table is full.
    bool Append(const char* text, size_t length);
    int Count() const { return m_list.Count(); }
    int Capacity() const { return m_list.Capacity(); }
    const char* GetAt(int position) const { return m_list.GetAt(position); }

private:
    Common::TSlotList<char*> m_list;
};
} // namespace Gnar
