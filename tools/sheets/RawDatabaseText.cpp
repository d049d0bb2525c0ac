// Dumping and parsing the raw text form of sheet databases.
#include "tools/sheets/RawDatabaseText.h"

#include <cstdio>
#include <cstring>

#include "Common/Utils/ByteWriter.h"
#include "Src/Database/ISerializer.h"
#include "tools/sheets/SheetRecordWriter.h"
#include "tools/sheets/SourceText.h"

namespace SheetTool
{
using Gnar::DataSheetSerializer::Column;
using Gnar::DataSheetSerializer::LoadInt32;
using Gnar::DataSheetSerializer::Table;

namespace
{
// Writes the high half of a byte first, so 0x4f becomes "4f", the order in which BlobOf reads the
// pairs back.
std::string Hex(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The only zero must be the last byte: "ab\0" is a text, while "a\0b\0" is not and is dumped as
// hex. The size test comes first because an empty blob has no last byte; a single zero byte is the
// empty text.
bool IsTextBlob(const uint8_t* bytes, size_t size)
{
    return size >= 1 && bytes[size - 1] == 0 && !std::memchr(bytes, 0, size - 1);
}

// cell points at the column's first element in the row. Byte elements lie one byte apart, the
// other types four.
std::string Cell(const Column& column, const uint8_t* cell, int32_t element)
{
    switch (column.type)
    {
    case Gnar::DataSheetSerializer::CellByte:
        return std::to_string(cell[element]);
    case Gnar::DataSheetSerializer::CellInt:
        return std::to_string(LoadInt32(cell + element * 4));
    case Gnar::DataSheetSerializer::CellBlob:
        return std::string("@").append(std::to_string(LoadInt32(cell + element * 4)));
    default:
    {
        // Types without a case of their own are shown by their bits, so a floating-point value
        // loses nothing to decimal rounding. "0x" and eight digits with the terminator take 11 of
        // the 16 characters.
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08x", static_cast<uint32_t>(LoadInt32(cell + element * 4)));
        return text;
    }
    }
}

// The field names and their nesting are what TableOf looks up, so a change to either side needs
// the same change in the other.
void DumpTable(const Table& table, CTextOut& out)
{
    out.Open("{");
    out.Line("name " + QuoteText(table.name));
    out.Open("columns [");
    for (const Column& column : table.columns)
        out.Line("{ name " + QuoteText(column.name) + " flag " + (column.flag ? "1" : "0") + " type " +
                 std::to_string(column.type) + " count " + std::to_string(column.count) + " }");
    out.Close("]");
    out.Line("key " + std::to_string(table.keyColumn));
    out.Open("rows [");
    for (int32_t row = 0; row < table.rowCount; ++row)
    {
        std::string line = "[";
        // A column that takes no bytes prints no cells. RowOf skips the same columns, which keeps
        // the number of cells in a row equal on both sides.
        for (const Column& column : table.columns)
            if (column.CellSize() > 0)
                for (int32_t element = 0; element < column.count; ++element)
                    line.append(" ").append(Cell(column, table.RowData(row) + column.offset, element));
        out.Line(line + " ]");
    }
    out.Close("]");
    out.Close("}");
}

// Turns the parsed tree of values into tables and blobs of a DataFile. Its methods return false or
// null after setting the message in the caller's string, which must outlive the parser.
class CRawParser
{
public:
    explicit CRawParser(std::string& error) : m_error(error) {}

    // A later call replaces the earlier message, so when an outer method fails as well, its
    // broader message is the one that remains.
    bool Fail(const SourceValue& at, const std::string& message)
    {
        m_error = "line " + std::to_string(at.line) + ": " + message;
        return false;
    }

    // The value must be a bare word; a text in quotes is refused even if it holds digits. The
    // error gives the record's line because the field itself may be missing.
    bool Integer(const SourceValue& record, const char* field, int32_t& value)
    {
        const SourceValue* found = record.Find(field);
        if (!found || found->kind != SourceValue::Word || !ParseInteger(found->text, value))
            return Fail(record, std::string("an integer ") + field + " is expected");
        return true;
    }

    bool Text(const SourceValue& record, const char* field, std::string& value)
    {
        const SourceValue* found = record.Find(field);
        if (!found || found->kind != SourceValue::String)
            return Fail(record, std::string("a text ") + field + " is expected");
        value = found->text;
        return true;
    }

    // The returned pointer leads into record and is valid as long as that tree is. On null the
    // message is already set, so the caller just stops.
    const SourceValue* List(const SourceValue& record, const char* field)
    {
        const SourceValue* found = record.Find(field);
        if (!found || found->kind != SourceValue::List)
        {
            Fail(record, std::string("a list ") + field + " is expected");
            return nullptr;
        }
        return found;
    }

    bool ColumnOf(const SourceValue& value, Column& column)
    {
        int32_t flag = 0;
        if (value.kind != SourceValue::Record || !Text(value, "name", column.name) ||
            !Integer(value, "flag", flag) || !Integer(value, "type", column.type) ||
            !Integer(value, "count", column.count))
            return Fail(value, "a column { name flag type count } is expected");
        // The flag is read as an integer because the text form has 0 and 1; a value other than 0
        // counts as set.
        column.flag = flag != 0;
        // A negative count, for example, must not reach AddColumn and the row layout computed from
        // the columns.
        if (column.CellSize() < 0)
            return Fail(value, "a column of a negative size");
        return true;
    }

    // Appends one element to bytes: a single byte for a byte column, four bytes for the other
    // types. This is the reverse of Cell.
    bool CellOf(const Column& column, const SourceValue& value, std::vector<uint8_t>& bytes)
    {
        std::string word = value.text;
        const bool blob = column.type == Gnar::DataSheetSerializer::CellBlob;
        if (value.kind != SourceValue::Word || (blob && (word.empty() || word[0] != '@')))
            return Fail(value, "a cell of column " + column.name + " is expected");
        // The "@" is taken from a copy, so the message below can still show the cell as it was
        // written.
        if (blob)
            word.erase(0, 1);
        int32_t cell = 0;
        if (!ParseInteger(word, cell))
            return Fail(value, "'" + value.text + "' is no cell value");
        if (column.type == Gnar::DataSheetSerializer::CellByte)
        {
            if (cell < 0 || cell > 255)
                return Fail(value, "a byte cell holds 0 to 255");
            bytes.push_back(static_cast<uint8_t>(cell));
            return true;
        }
        Common::AppendLittle<uint32_t>(bytes, static_cast<uint32_t>(cell));
        return true;
    }

    // Checks the row against the table's columns, so these must have been added before. item runs
    // on across columns: one column of count 1 and one of count 3 need exactly four items.
    bool RowOf(const Table& table, const SourceValue& row, std::vector<uint8_t>& bytes)
    {
        if (row.kind != SourceValue::List)
            return Fail(row, "a row in [ ] is expected");
        size_t item = 0;
        for (const Column& column : table.columns)
        {
            if (column.CellSize() == 0)
                continue;
            // The bounds test comes before CellOf, which would otherwise be given an item past the
            // end. When CellOf itself fails, its more exact message is kept.
            for (int32_t element = 0; element < column.count; ++element, ++item)
                if (item >= row.items.size() || !CellOf(column, row.items[item], bytes))
                    return item >= row.items.size() ? Fail(row, "the row has too few cells") : false;
        }
        if (item != row.items.size())
            return Fail(row, "the row has too many cells");
        return true;
    }

    bool TableOf(const SourceValue& value, DataFile& file)
    {
        std::string name;
        if (value.kind != SourceValue::Record || !Text(value, "name", name))
            return Fail(value, "a table { name columns key rows } is expected");
        // The table joins the file before its contents are checked; if a check fails,
        // ParseRawDatabase drops the whole file.
        Table& table = file.AddTable(name);
        const SourceValue* columns = List(value, "columns");
        const SourceValue* rows = List(value, "rows");
        if (!columns || !rows || !Integer(value, "key", table.keyColumn))
            return false;
        for (const SourceValue& item : columns->items)
        {
            Column column;
            if (!ColumnOf(item, column))
                return false;
            table.AddColumn(column);
        }
        // Can be checked only once the columns are known. With two columns, keys 0 and 1 pass and
        // 2 fails; a negative key passes too, as AddTextTable's callers use -1 for tables without
        // a key column.
        if (table.keyColumn >= static_cast<int32_t>(table.columns.size()))
            return Fail(value, "the key column is not a column of the table");
        std::vector<uint8_t> bytes;
        for (const SourceValue& row : rows->items)
            if (!RowOf(table, row, bytes))
                return false;
        // SetRows receives nothing but the bytes, and rows of zero bytes would leave no trace of
        // how many there were.
        if (!rows->items.empty() && table.rowSize == 0)
            return Fail(value, "a table whose rows take no bytes holds no rows");
        table.SetRows(std::move(bytes));
        return true;
    }

    bool BlobOf(const SourceValue& value, DataFile& file)
    {
        if (value.kind == SourceValue::String)
        {
            file.AddTextBlob(value.text);
            return true;
        }
        // The prefix has four characters, so an even total length means whole byte pairs.
        // "hex:44000000" has 12 characters and gives four bytes; "hex:" alone is an empty blob.
        if (value.kind != SourceValue::Word || value.text.compare(0, 4, "hex:") != 0 ||
            value.text.size() % 2 != 0)
            return Fail(value, "a blob is a text in quotes or hex:<bytes>");
        std::vector<uint8_t> bytes;
        for (size_t i = 4; i < value.text.size(); i += 2)
        {
            char* end = nullptr;
            const std::string pair = value.text.substr(i, 2);
            const long byte = std::strtol(pair.c_str(), &end, 16);
            // strtol stops at the first character that is no hex digit. For "4g" that is the g,
            // not the terminator, so the pair is refused.
            if (*end != '\0')
                return Fail(value, "'" + pair + "' is no hex byte");
            bytes.push_back(static_cast<uint8_t>(byte));
        }
        file.AddBlob(bytes.data(), static_cast<int32_t>(bytes.size()));
        return true;
    }

private:
    std::string& m_error;
};
} // namespace

// Writes the document that ParseRawDatabase reads.
std::string DumpRawDatabase(const DataFile& file)
{
    CTextOut out;
    out.Open("database {");
    out.Line("format " + QuoteText(file.formatTag));
    out.Line("version " + QuoteText(file.version));
    out.Open("tables [");
    for (const Table& table : file.tables)
        DumpTable(table, out);
    out.Close("]");
    // Blobs are listed without numbers, in stored order, so their place in the list, counted from
    // 0, is what an @n cell refers to. Sorting or dropping one would shift the others.
    out.Open("blobs [");
    for (const Gnar::DataSheetSerializer::Blob& blob : file.blobs)
    {
        const uint8_t* bytes = file.data.data() + blob.offset;
        const size_t size = static_cast<size_t>(blob.size);
        // A text is written without its final zero byte, hence size - 1. Other blobs, empty ones
        // included, keep their exact bytes as hex.
        if (IsTextBlob(bytes, size))
            out.Line(QuoteText(std::string(reinterpret_cast<const char*>(bytes), size - 1)));
        else
            out.Line("hex:" + Hex(bytes, size));
    }
    out.Close("]");
    out.Close("}");
    return out.Text();
}

// Works in two stages: CSourceParser turns the text into a tree, then CRawParser fills a new file
// from it. The first failure returns null and frees the partly filled file.
std::unique_ptr<DataFile> ParseRawDatabase(const std::string& text, const std::string& name,
                                           std::string& error)
{
    SourceValue document;
    CSourceParser parser(text, name);
    if (!parser.ParseDocument("database", document))
    {
        error = parser.Error();
        return nullptr;
    }
    auto file = std::make_unique<DataFile>(name);
    CRawParser raw(error);
    if (document.kind != SourceValue::Record || !raw.Text(document, "format", file->formatTag) ||
        !raw.Text(document, "version", file->version))
    {
        // A document that is no record fails the kind test, which sets no message, so one is given
        // here. A missing format or version has already set its own through Text.
        if (error.empty())
            error = "a database { format version tables blobs } is expected";
        return nullptr;
    }
    const SourceValue* tables = raw.List(document, "tables");
    const SourceValue* blobs = raw.List(document, "blobs");
    if (!tables || !blobs)
        return nullptr;
    for (const SourceValue& table : tables->items)
        if (!raw.TableOf(table, *file))
            return nullptr;
    for (const SourceValue& blob : blobs->items)
        if (!raw.BlobOf(blob, *file))
            return nullptr;
    return file;
}
} // namespace SheetTool
