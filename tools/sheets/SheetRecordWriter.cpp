// Writing sheet records from their readable source.
#include "tools/sheets/SheetRecordWriter.h"

#include <cerrno>
#include <cstdlib>

#include "Src/Database/SheetClassRegistry.h"

namespace SheetTool
{
// Turns a parsed source record into the bytes of a sheet record. WriteSheetRecord writes the class
// id and lets the class's VisitFields call the writer field by field. Each callback finds its
// value by name, so the order in the source does not matter, and appends it to the stream in the
// shared context. Errors are collected while writing goes on with a substitute value, so one run
// can report several. CheckAllUsed has to come after VisitFields, because it compares the source
// with the names asked for until then.
bool ParseInteger(const std::string& word, int32_t& value)
{
    if (word.empty())
        return false;
    // strtoll reports overflow through errno and does not reset it, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" is 16, "10" is 10, and a leading zero means
    // octal, so "010" is 8.
    const long long parsed = std::strtoll(word.c_str(), &end, 0);
    // The range covers signed and unsigned 32-bit values, so a bit pattern can be given as
    // 0xFFFFFFFF, which is stored as -1. On failure value stays as it was.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > static_cast<long long>(UINT32_MAX))
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
    return true;
}

// The context and the source record are kept by reference and must outlive the writer.
CSheetRecordWriter::CSheetRecordWriter(WriteContext& context, const SourceValue& record, std::string where)
    : m_context(context), m_record(record), m_where(std::move(where))
{
}

void CSheetRecordWriter::Error(const SourceValue* at, const std::string& message)
{
    const std::string line = at && at->line ? " (line " + std::to_string(at->line) + ")" : "";
    m_context.errors.push_back(m_where + line + ": " + message);
}

// Looks up a field and checks its kind. A null result means either a missing field, which is no
// error and is written as zero or empty, or a wrong kind, which has been reported here.
const SourceValue* CSheetRecordWriter::Take(const char* name, SourceValue::EKind kind, const char* what)
{
    // The name is marked before the lookup, so a field of the wrong kind is not reported again as
    // unknown.
    m_used.insert(name);
    const SourceValue* value = m_record.Find(name);
    if (value && value->kind != kind)
    {
        Error(value, std::string("field ") + name + " takes " + what);
        return nullptr;
    }
    return value;
}

// Also serves list items, which have not been through Take, so the kind is checked here. After an
// error parsed is still 0, and the four bytes are written all the same.
void CSheetRecordWriter::WriteInteger(const SourceValue& value, const char* name)
{
    int32_t parsed = 0;
    if (value.kind != SourceValue::Word || !ParseInteger(value.text, parsed))
        Error(&value, std::string("field ") + name + " takes an integer, not '" + value.text + "'");
    m_context.out.WriteInt(parsed);
}

void CSheetRecordWriter::Integer(const char* name, int32_t&)
{
    const SourceValue* value = Take(name, SourceValue::Word, "an integer");
    if (!value)
    {
        m_context.out.WriteInt(0);
        return;
    }
    WriteInteger(*value, name);
}

void CSheetRecordWriter::Number(const char* name, float&)
{
    const SourceValue* value = Take(name, SourceValue::Word, "a number");
    float parsed = 0.0f;
    if (value)
    {
        char* end = nullptr;
        // strtof also reads "inf", the form FormatNumber gives an infinite value.
        parsed = std::strtof(value->text.c_str(), &end);
        if (value->text.empty() || *end != '\0')
            Error(value, std::string("field ") + name + " takes a number, not '" + value->text + "'");
    }
    m_context.out.WriteFloat(parsed);
}

void CSheetRecordWriter::Flag(const char* name, bool&)
{
    const SourceValue* value = Take(name, SourceValue::Word, "true, false or an integer");
    if (!value)
        m_context.out.WriteInt(0);
    else if (value->text == "true" || value->text == "false")
        m_context.out.WriteInt(value->text == "true" ? 1 : 0);
    else
        WriteInteger(*value, name);
}

void CSheetRecordWriter::Text(const char* name, Gnar::CSheetText&)
{
    const SourceValue* value = Take(name, SourceValue::String, "a text in quotes");
    const std::string text = value ? value->text : std::string();
    m_context.out.WriteText(text.data(), static_cast<int32_t>(text.size()));
}

// Writes a sheet name and notes it in the context's references for the caller. An empty name
// refers to nothing and is not noted, and a value of the wrong kind is written as an empty name.
void CSheetRecordWriter::WriteName(const SourceValue& value)
{
    if (value.kind != SourceValue::String)
        Error(&value, "a sheet name in quotes is expected, not '" + value.text + "'");
    const std::string text = value.kind == SourceValue::String ? value.text : std::string();
    if (!text.empty())
        m_context.references.insert(text);
    m_context.out.WriteText(text.data(), static_cast<int32_t>(text.size()));
}

void CSheetRecordWriter::Reference(const char* name, int32_t, Gnar::CDataSheet*&)
{
    const SourceValue* value = Take(name, SourceValue::String, "a sheet name in quotes");
    if (!value)
    {
        m_context.out.WriteInt(0);
        return;
    }
    WriteName(*value);
}

// Writes the count even when the list is missing or of the wrong kind. After a null result the
// count is 0 and the caller must write no entries; otherwise it must write one per item. A list
// over capacity is reported but still written in full, so count and entries agree.
const SourceValue* CSheetRecordWriter::TakeList(const char* name, int capacity)
{
    const SourceValue* list = Take(name, SourceValue::List, "a list in [ ]");
    const int count = list ? static_cast<int>(list->items.size()) : 0;
    if (count > capacity)
        Error(list, std::string("field ") + name + " holds at most " + std::to_string(capacity) +
                        " entries, not " + std::to_string(count));
    m_context.out.WriteInt(count);
    return list;
}

void CSheetRecordWriter::IntegerTable(const char* name, Gnar::CSheetIntTable& table)
{
    if (const SourceValue* list = TakeList(name, table.Capacity()))
        for (const SourceValue& item : list->items)
            WriteInteger(item, name);
}

void CSheetRecordWriter::TextTable(const char* name, Gnar::CSheetTextTable& table)
{
    const SourceValue* list = TakeList(name, table.Capacity());
    if (!list)
        return;
    for (const SourceValue& item : list->items)
    {
        if (item.kind != SourceValue::String)
            Error(&item, std::string("field ") + name + " takes texts in quotes");
        m_context.out.WriteText(item.text.data(), static_cast<int32_t>(item.text.size()));
    }
}

// A sub-record is a flag, 0 for none or 1 followed by the body, which matches what DumpBody reads.
void CSheetRecordWriter::WriteSubRecord(const SourceValue& value, Gnar::CDataSheet& record, const char* name)
{
    if (value.IsWord("none"))
    {
        m_context.out.WriteInt(0);
        return;
    }
    if (value.kind != SourceValue::Record)
    {
        Error(&value, std::string("field ") + name + " takes records in { } or none");
        m_context.out.WriteInt(0);
        return;
    }
    m_context.out.WriteInt(1);
    // The nested writer has its own set of used names, so equal names in the outer and inner
    // record do not hide each other. The field name is added to the location in its messages.
    CSheetRecordWriter writer(m_context, value, m_where + " " + name);
    record.VisitFields(writer);
    writer.CheckAllUsed();
}

void CSheetRecordWriter::SheetTable(const char* name, Gnar::CSheetTable& table)
{
    const SourceValue* list = TakeList(name, table.Capacity());
    if (!list)
        return;
    for (const SourceValue& item : list->items)
    {
        // The count is already in the stream, so each item has to write its entry on all paths,
        // including the failing ones.
        if (!table.IsOwning())
        {
            WriteName(item);
            continue;
        }
        std::unique_ptr<Gnar::CDataSheet> element = Gnar::CreateSheet(table.ClassId());
        if (!element)
        {
            Error(&item, std::string("no sheet class has the id ") + std::to_string(table.ClassId()));
            m_context.out.WriteInt(0);
            continue;
        }
        WriteSubRecord(item, *element, name);
    }
}

void CSheetRecordWriter::Record(const char* name, Gnar::CDataSheet& member)
{
    // Take accepts a single kind, but a record field may be the word none or a record, so the
    // lookup and the marking are done here.
    m_used.insert(name);
    const SourceValue* value = m_record.Find(name);
    if (!value)
    {
        m_context.out.WriteInt(0);
        return;
    }
    WriteSubRecord(*value, member, name);
}

// Catches misspelled field names, which would otherwise look like missing fields and quietly
// become zero.
void CSheetRecordWriter::CheckAllUsed()
{
    for (const auto& [name, value] : m_record.fields)
        if (!m_used.count(name))
            Error(&value, "the class has no field " + name);
}

bool WriteSheetRecord(int32_t classId, const SourceValue& record, const std::string& where,
                      WriteContext& context)
{
    std::unique_ptr<Gnar::CDataSheet> sheet = Gnar::CreateSheet(classId);
    if (!sheet)
    {
        context.errors.push_back(where + ": no sheet class has the id " + std::to_string(classId));
        return false;
    }
    // The context can hold errors of earlier records, so success means that the number has not
    // grown: 2 before and 2 after is a success. After a failure the bytes written so far remain in
    // the stream.
    const size_t errors = context.errors.size();
    context.out.WriteInt(classId);
    CSheetRecordWriter writer(context, record, where);
    sheet->VisitFields(writer);
    writer.CheckAllUsed();
    return context.errors.size() == errors;
}
} // namespace SheetTool
