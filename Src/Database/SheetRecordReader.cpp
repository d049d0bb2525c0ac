// The record reader of every sheet class and the class-id check in front of it.
#include "Src/Database/SheetRecordReader.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/SheetClassRegistry.h"

namespace Gnar
{
namespace
{
// Every table element takes at least 4 bytes (an int32, a text length or a present flag).
constexpr int64_t kMinElementSize = 4;
} // namespace

// Reads one stored sheet record into an object. ReadSheetRecord checks the stored class id, then
// hands a CSheetRecordReader to the sheet's VisitFields, which calls back one method per field;
// nested records run through the same reader. Field names are ignored, so values are matched by
// position alone, and a value that is not wanted must still be read past. References to other
// sheets are queued with the manager during the read and filled in after the outermost record.
std::string ReadSheetString(DataSheetSerializer::ISerializer& serializer)
{
    std::string text;
    serializer.SerializeString(text);
    return text;
}

void CSheetRecordReader::Integer(const char*, int32_t& value)
{
    m_serializer.SerializeInt(value);
}

void CSheetRecordReader::Number(const char*, float& value)
{
    m_serializer.SerializeFloat(value);
}

void CSheetRecordReader::Flag(const char*, bool& value)
{
    int32_t stored = 0;
    m_serializer.SerializeInt(stored);
    // Exactly 1 means true; a stored 0, 2 or -1 gives false.
    value = stored == 1;
}

bool CSheetRecordReader::ReadString(std::string& text)
{
    text = ReadSheetString(m_serializer);
    return !m_serializer.HasFailed();
}

void CSheetRecordReader::Text(const char*, CSheetText& text)
{
    std::string stored;
    ReadString(stored);
    text.Assign(stored.data(), stored.size());
}

void CSheetRecordReader::ReadReference(int32_t classId, CDataSheet** slot)
{
    // Cleared first, so the pointer is null on the early return below and until the manager
    // resolves it.
    if (slot)
        *slot = nullptr;
    std::string name;
    // The name is taken off the stream before the other tests, so a reference with no slot or
    // manager still leaves the next field in step.
    if (!ReadString(name) || name.empty() || !m_pManager || !slot)
        return;
    m_pManager->DeferReference(std::move(name), classId, slot);
}

void CSheetRecordReader::Reference(const char*, int32_t classId, CDataSheet*& sheet)
{
    ReadReference(classId, &sheet);
}

int32_t CSheetRecordReader::ReadCount()
{
    int32_t count = 0;
    m_serializer.SerializeInt(count);
    if (count <= 0)
        return 0;
    // The constant is 64-bit, so the product cannot overflow: a count of 2,000,000,000 asks for
    // 8,000,000,000 bytes.
    if (!m_serializer.CanRead(count * kMinElementSize))
        return 0;
    return count;
}

void CSheetRecordReader::IntegerTable(const char*, CSheetIntTable& table)
{
    table.Clear();
    const int32_t count = ReadCount();
    // Needs no failure test, as ReadCount has already checked for four bytes per integer.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t value = 0;
        m_serializer.SerializeInt(value);
        table.Append(value);
    }
}

void CSheetRecordReader::TextTable(const char*, CSheetTextTable& table)
{
    table.Clear();
    const int32_t count = ReadCount();
    // A text can be longer than the minimum ReadCount checked, so the data may still run out
    // midway.
    for (int32_t i = 0; i < count && !m_serializer.HasFailed(); ++i)
    {
        std::string text;
        ReadString(text);
        table.Append(text.data(), text.size());
    }
}

CDataSheet* CSheetRecordReader::ReadSubRecord(int32_t classId)
{
    int32_t present = 0;
    m_serializer.SerializeInt(present);
    if (present == 0 || m_serializer.HasFailed())
        return nullptr;
    std::unique_ptr<CDataSheet> record = CreateSheet(classId);
    if (!record)
    {
        // Without the class's layout the rest of the record cannot be kept in step.
        LogMessage(LOG_POS, "(DataSheetManager) ERROR: No reader for sub-record class id %d\n", classId);
        // The result is ignored: the impossible size is requested for its effect on the
        // serializer, whose HasFailed the table loops test.
        m_serializer.CanRead(INT64_MAX);
        return nullptr;
    }
    record->VisitFields(*this);
    // Ownership passes to the caller.
    return record.release();
}

void CSheetRecordReader::SheetTable(const char*, CSheetTable& table)
{
    table.Clear();
    const int32_t count = ReadCount();
    for (int32_t i = 0; i < count && !m_serializer.HasFailed(); ++i)
    {
        if (!table.IsOwning())
        {
            // A reference that finds no room is read past and kept nowhere.
            ReadReference(table.ClassId(), table.Append(nullptr) ? table.SlotAt(table.Count() - 1) : nullptr);
            continue;
        }
        // References inside the sub-record are queued with addresses within it. The mark lets them
        // be withdrawn if the table refuses the element; otherwise the manager would later write
        // into freed memory.
        const size_t mark = m_pManager ? m_pManager->DeferredReferenceCount() : 0;
        CDataSheet* element = ReadSubRecord(table.ClassId());
        if (!element)
            continue; // an absent sub-record takes no slot
        if (!table.Append(element) && m_pManager)
            m_pManager->DropDeferredReferences(mark); // the sub-record was deleted
    }
}

// Fills a member that already exists, unlike ReadSubRecord, so an absent record leaves its values
// as they were.
void CSheetRecordReader::Record(const char*, CDataSheet& member)
{
    int32_t present = 0;
    m_serializer.SerializeInt(present);
    if (present != 0 && !m_serializer.HasFailed())
        member.VisitFields(*this);
}

bool ReadSheetRecord(DataSheetSerializer::ISerializer& serializer, CDataSheet* sheet,
                     DataSheetManager* manager, int32_t sheetId, bool cache)
{
    if (!sheet)
        return false;
    int32_t storedId = 0;
    serializer.SerializeInt(storedId);
    if (storedId < 1)
        return false;
    if (storedId != sheet->GetSheetClassId())
    {
        // The record is of another layout than the object: it is refused, never read into it.
        Common::ShowAssert("Read class Id does not match with data sheet class Id");
        if (!FindSheetClass(storedId))
            LogMessage(LOG_POS, "Un-supported class id : %d\n", storedId);
        return false;
    }
    if (cache && manager)
        manager->EnterCache(sheetId, sheet);
    CSheetRecordReader reader(serializer, manager);
    if (manager)
        manager->BeginRecordRead();
    sheet->VisitFields(reader);
    // A short record is logged but still counts as read: EndRecordRead must follow to match
    // BeginRecordRead, and the result is true.
    if (serializer.HasFailed())
        LogMessage(
            LOG_POS,
            "(DataSheetManager) ERROR: The record of sheet %d (class id %d) is shorter than its fields; "
            "the missing fields keep their defaults.\n",
            sheetId, storedId);
    if (manager)
        manager->EndRecordRead();
    return true;
}
} // namespace Gnar
