// Building sheet databases from sources, the schema checksum and dumping sheets.
#include "tools/sheets/SheetDatabases.h"

#include <cstdio>
#include <map>

#include "Common/Crc32.h"
#include "Src/Database/CellRef.h"
#include "Src/Database/SheetClassRegistry.h"
#include "tools/sheets/SheetRecordDumper.h"
#include "tools/sheets/SheetRecordWriter.h"

namespace SheetTool
{
namespace
{
// Writes each field's name and encoding, with the class and capacity of tables.
class CSchemaPrinter : public Gnar::ISheetFieldVisitor
{
public:
    // The values are ignored, since only the shape of a class matters here. Small letters mark
    // single fields and capitals mark tables, so "r" is one reference and "R" a table that does
    // not own its sheets.
    void Integer(const char* name, int32_t&) override { Add(name, "i"); }
    void Number(const char* name, float&) override { Add(name, "f"); }
    void Flag(const char* name, bool&) override { Add(name, "b"); }
    void Text(const char* name, Gnar::CSheetText&) override { Add(name, "t"); }
    void Reference(const char* name, int32_t classId, Gnar::CDataSheet*&) override
    {
        Add(name, "r", classId);
    }
    void IntegerTable(const char* name, Gnar::CSheetIntTable& table) override
    {
        Add(name, "I", table.Capacity());
    }
    void TextTable(const char* name, Gnar::CSheetTextTable& table) override
    {
        Add(name, "T", table.Capacity());
    }
    void SheetTable(const char* name, Gnar::CSheetTable& table) override
    {
        Add(name, table.IsOwning() ? "S" : "R", table.ClassId(), table.Capacity());
    }
    void Record(const char* name, Gnar::CDataSheet& member) override
    {
        // The member's own fields are not visited; its class id stands for them.
        Add(name, "m", member.GetSheetClassId());
    }
    std::string text;

private:
    // An unused number stays -1 so that entries have one form: an integer table named levels with
    // capacity 8 gives "levels:I8,-1;". snprintf cuts an entry at 255 characters.
    void Add(const char* name, const char* kind, int first = -1, int second = -1)
    {
        char entry[256];
        std::snprintf(entry, sizeof(entry), "%s:%s%d,%d;", name, kind, first, second);
        text += entry;
    }
};

// ok tells an unreadable file from an empty one, as both give an empty string.
std::string ReadFile(const std::string& path, bool& ok)
{
    std::vector<uint8_t> bytes;
    ok = LoadBytes(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

// Describes the registered classes in one string, in registry order, and takes its CRC. A class
// with id 7 named Item and one float speed adds "7Item{speed:f-1,-1;}". Renaming, reordering or
// resizing a field changes the string, and BuildSheetDatabases stores the result in the table of
// contents.
std::string SchemaChecksum()
{
    CSchemaPrinter printer;
    for (const Gnar::SheetClassInfo& info : Gnar::RegisteredSheetClasses())
    {
        printer.text += std::to_string(info.id) + info.name + "{";
        info.create()->VisitFields(printer);
        printer.text += "}";
    }
    char hex[16];
    // Leading zeros are kept, so the checksum has eight digits.
    std::snprintf(hex, sizeof(hex), "%08x", Common::Crc32String(printer.text.c_str(), 0xFFFFFFFFu));
    return hex;
}

// The files are parsed in the given order into the same vector. The first file that cannot be read
// or parsed ends the run with its error.
bool ParseSheetFiles(const std::vector<std::string>& paths, std::vector<SourceSheet>& sheets,
                     std::string& error)
{
    for (const std::string& path : paths)
    {
        bool ok = false;
        const std::string text = ReadFile(path, ok);
        if (!ok)
        {
            error = "cannot read " + path;
            return false;
        }
        CSourceParser parser(text, path);
        if (!parser.ParseSheets(sheets))
        {
            error = parser.Error();
            return false;
        }
    }
    return true;
}

// Errors are collected instead of ending the build at the first one. Both databases are built even
// then, without the sheets of unknown class, so a caller has to look at errors before saving them.
BuiltDatabases BuildSheetDatabases(const std::string& base, const std::vector<SourceSheet>& sheets)
{
    BuiltDatabases built;
    std::vector<SheetRecord> records;
    std::vector<std::string> names;
    std::map<std::string, std::string> seen;
    WriteContext context;
    for (const SourceSheet& sheet : sheets)
    {
        // emplace does not replace an existing name, so earlier still gives the place of the first
        // sheet. The repeated sheet is reported but goes through the remaining steps as well.
        const auto [earlier, fresh] = seen.emplace(sheet.name, sheet.where);
        if (!fresh)
            context.errors.push_back(sheet.where + ": sheet " + sheet.name + " is also given at " +
                                     earlier->second);
        const Gnar::SheetClassInfo* info = Gnar::FindSheetClass(sheet.className.c_str());
        if (!info)
        {
            context.errors.push_back(sheet.where + ": no sheet class " + sheet.className);
            continue;
        }
        // One output buffer serves the sheets in turn and must be emptied, or a record would begin
        // with the bytes of the one before. Errors and references in the context keep adding up.
        context.out.Bytes().clear();
        WriteSheetRecord(info->id, sheet.record, sheet.where + " " + sheet.name, context);
        records.push_back({sheet.name, context.out.Bytes()});
        // names and records grow together, so the Entries rows and the Contents rows list the same
        // sheets in the same order.
        names.push_back(sheet.name);
    }
    // Looked at after the loop because a sheet may refer to one that is given later. Referenced
    // names become dependencies whether given or not; a name not given adds a warning, not an
    // error.
    std::vector<std::string> dependencies(context.references.begin(), context.references.end());
    for (const std::string& reference : dependencies)
        if (!seen.count(reference))
            built.warnings.push_back("sheet " + reference + " is referenced but not given");
    built.errors = std::move(context.errors);
    built.tableOfContents = BuildTableOfContents(base + "_toc.db", names, SchemaChecksum(), dependencies);
    built.contents = BuildContents(base + ".db", records);
    return built;
}

// A row that cannot be dumped adds a line to error and the loop goes on, so text can hold the
// other sheets even when the result is false.
bool DumpSheets(const DataFile& contents, std::string& text, std::string& error)
{
    const Gnar::DataSheetSerializer::Table* table = contents.FindTable("Contents");
    if (!table)
    {
        error = contents.name + " has no Contents table";
        return false;
    }
    const int32_t nameColumn = table->FindColumn("Name");
    const int32_t streamColumn = table->FindColumn("DataStream");
    CTextOut out;
    bool ok = true;
    for (int32_t row = 0; row < table->rowCount; ++row)
    {
        const char* name = Gnar::CellRef(table, row, nameColumn).ReadText();
        const uint8_t* record = nullptr;
        int32_t size = 0;
        // A row without a readable name is shown by its number, counted from 0, so that its
        // messages can still be traced.
        const std::string shown = name ? name : "row " + std::to_string(row);
        if (!Gnar::CellRef(table, row, streamColumn).ReadBlob(record, size))
        {
            error += shown + ": no record\n";
            ok = false;
            continue;
        }
        std::string problem;
        if (!DumpSheetRecord(shown, record, static_cast<size_t>(size), out, problem))
        {
            error += problem + "\n";
            ok = false;
        }
    }
    text = out.Text();
    return ok;
}
} // namespace SheetTool
