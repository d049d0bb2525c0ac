// Dumping stored sheet records to their readable source.
#include "tools/sheets/SheetRecordDumper.h"

#include <charconv>
#include <cstdlib>

#include "Src/Database/SheetClassRegistry.h"

namespace SheetTool
{
namespace
{
// Turns the stored bytes of a sheet record back into source text. DumpSheetRecord creates an
// instance of the record's class only for its field list, and VisitFields then calls the dumper
// once per field. The bytes carry no field names, so each callback must consume exactly its own
// value from the shared reader, or the fields after it are misread. Nested records run a second
// dumper on the same reader but into a separate text buffer, so their layout can be chosen once
// their lines are known.
constexpr size_t kMaxInlineFields = 8;
constexpr size_t kMaxInlineLength = 110;

// Writes a list of short entries on one line, longer ones one entry per line.
void WriteList(CTextOut& out, const std::string& name, const std::vector<std::string>& entries)
{
    std::string line = name + " [";
    for (const std::string& entry : entries)
        line += " " + entry;
    // The 2 is the closing " ]", so a line of 108 characters still fits and one of 109 is split.
    // Indentation is not counted, and an empty list becomes "name [ ]".
    if (line.size() + 2 <= kMaxInlineLength)
    {
        out.Line(line + " ]");
        return;
    }
    out.Open(name + " [");
    for (const std::string& entry : entries)
        out.Line(entry);
    out.Close("]");
}
} // namespace

// Without a format or precision, to_chars gives the shortest text that parses back to the same
// float, so 0.1f becomes "0.1". 32 characters are more than such a text needs.
std::string FormatNumber(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::string CSheetRecordDumper::ReadText()
{
    std::string text;
    m_in.SerializeString(text);
    return text;
}

// Reads a table's entry count and checks it before a loop trusts it. An entry takes at least 4
// bytes, so a count the rest of the record cannot hold gives 0. The product is taken in 64 bits
// because 0x40000000 * 4 would wrap to 0 in 32 bits and pass.
int32_t CSheetRecordDumper::ReadCount()
{
    int32_t count = 0;
    m_in.SerializeInt(count);
    if (count <= 0 || !m_in.CanRead(static_cast<int64_t>(count) * 4))
        return 0;
    return count;
}

// The visited member is left unnamed and unused here and in the other value callbacks, because the
// value comes from the reader and not from the sheet object.
void CSheetRecordDumper::Integer(const char* name, int32_t&)
{
    int32_t value = 0;
    m_in.SerializeInt(value);
    m_out.Line(std::string(name) + " " + std::to_string(value));
}

void CSheetRecordDumper::Number(const char* name, float&)
{
    float value = 0.0f;
    m_in.SerializeFloat(value);
    m_out.Line(std::string(name) + " " + FormatNumber(value));
}

void CSheetRecordDumper::Flag(const char* name, bool&)
{
    int32_t value = 0;
    m_in.SerializeInt(value);
    // A stored value other than 0 or 1 is shown as its number, so that 2 is written back as 2 and
    // not as 1.
    const std::string shown = value == 1 ? "true" : value == 0 ? "false" : std::to_string(value);
    m_out.Line(std::string(name) + " " + shown);
}

void CSheetRecordDumper::Text(const char* name, Gnar::CSheetText&)
{
    m_out.Line(std::string(name) + " " + QuoteText(ReadText()));
}

// A reference is stored as the sheet's name, so it is dumped like a text and nothing is looked up.
void CSheetRecordDumper::Reference(const char* name, int32_t, Gnar::CDataSheet*&)
{
    m_out.Line(std::string(name) + " " + QuoteText(ReadText()));
}

void CSheetRecordDumper::IntegerTable(const char* name, Gnar::CSheetIntTable&)
{
    std::vector<std::string> entries;
    const int32_t count = ReadCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t value = 0;
        m_in.SerializeInt(value);
        entries.push_back(std::to_string(value));
    }
    WriteList(m_out, name, entries);
}

void CSheetRecordDumper::TextTable(const char* name, Gnar::CSheetTextTable&)
{
    const int32_t count = ReadCount();
    std::vector<std::string> entries;
    // Texts vary in length, so the check in ReadCount does not prove that they all fit, and the
    // loop also stops once the reader has failed.
    for (int32_t i = 0; i < count && !m_in.HasFailed(); ++i)
        entries.push_back(QuoteText(ReadText()));
    WriteList(m_out, name, entries);
}

// Dumps a presence flag and, when it is set, the body behind it. List elements have no name of
// their own, so their head is empty.
void CSheetRecordDumper::DumpBody(const char* name, Gnar::CDataSheet& record, bool inList)
{
    const std::string head = inList ? std::string() : std::string(name) + " ";
    int32_t present = 0;
    m_in.SerializeInt(present);
    if (present == 0 || m_in.HasFailed())
    {
        m_out.Line(head + "none");
        return;
    }
    // A small record of plain values stays on one line.
    CTextOut body;
    // The inner dumper advances the same reader, so m_in stands behind the whole nested record
    // afterwards, whichever layout is chosen.
    CSheetRecordDumper inner(m_in, body);
    record.VisitFields(inner);
    std::vector<std::string> lines;
    size_t start = 0;
    const std::string& text = body.Text();
    // Splitting at newlines is sound because QuoteText escapes those inside texts, so a line break
    // in the body always ends an output line.
    for (size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    std::string joined = head + "{";
    bool plain = lines.size() <= kMaxInlineFields;
    for (const std::string& line : lines)
    {
        // A line ending in an opening bracket starts a block of several lines, which rules out
        // joining. A text that ends in '[' does no harm, since its last character is the closing
        // quote.
        plain = plain && !line.empty() && line.back() != '[' && line.back() != '{';
        joined += " " + line;
    }
    if (plain && joined.size() <= kMaxInlineLength)
    {
        m_out.Line(joined + " }");
        return;
    }
    m_out.Open(head + "{");
    // The lines keep their indentation relative to the body, and Line puts the outer depth in
    // front.
    for (const std::string& line : lines)
        m_out.Line(line);
    m_out.Close("}");
}

void CSheetRecordDumper::SheetTable(const char* name, Gnar::CSheetTable& table)
{
    const int32_t count = ReadCount();
    // A table that does not own its sheets stores only their names. An empty owning table takes
    // this path too and is written as "name [ ]".
    if (!table.IsOwning() || count == 0)
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < count && !m_in.HasFailed(); ++i)
            entries.push_back(QuoteText(ReadText()));
        WriteList(m_out, name, entries);
        return;
    }
    m_out.Open(std::string(name) + " [");
    for (int32_t i = 0; i < count && !m_in.HasFailed(); ++i)
    {
        std::unique_ptr<Gnar::CDataSheet> element = Gnar::CreateSheet(table.ClassId());
        if (!element)
        {
            m_in.CanRead(INT64_MAX); // without the layout nothing after it can be read
            break;
        }
        DumpBody(name, *element, true);
    }
    m_out.Close("]");
}

void CSheetRecordDumper::Record(const char* name, Gnar::CDataSheet& member)
{
    DumpBody(name, member, false);
}

// Fields are written to out before the size checks below, so after a failure there the caller
// holds a partial dump. An unknown class fails before anything is written.
bool DumpSheetRecord(const std::string& name, const uint8_t* record, size_t size, CTextOut& out,
                     std::string& error)
{
    Gnar::DataSheetReadSerializer in(record, size);
    int32_t classId = 0;
    in.SerializeInt(classId);
    const Gnar::SheetClassInfo* info = Gnar::FindSheetClass(classId);
    std::unique_ptr<Gnar::CDataSheet> sheet = Gnar::CreateSheet(classId);
    if (!info || !sheet)
    {
        error = "sheet " + name + ": no sheet class with a reader has the id " + std::to_string(classId);
        return false;
    }
    out.Open("sheet " + QuoteText(name) + " " + info->name + " {");
    CSheetRecordDumper dumper(in, out);
    sheet->VisitFields(dumper);
    out.Close("}");
    if (in.HasFailed())
    {
        error = "sheet " + name + ": the record is shorter than its fields";
        return false;
    }
    // Left-over bytes mean that the field list does not describe the whole record, so the dumped
    // source could not reproduce it.
    if (in.Remaining() > 0)
    {
        error = "sheet " + name + ": " + std::to_string(in.Remaining()) + " bytes follow the record's fields";
        return false;
    }
    return true;
}
} // namespace SheetTool
