// vorlund_sheets: builds the game's sheet databases from readable sources and dumps any
// database back to text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Src/Database/DataSheetReadSerializer.h"
#include "tools/sheets/RawDatabaseText.h"
#include "tools/sheets/SheetDatabases.h"

namespace
{
// Turns sheet sources into a pair of database files, rebuilds a database from raw text, and prints
// a database as raw text or as sheet sources. main picks the command by its first word and the
// number of arguments. Build and Write parse their whole input before anything is saved, while the
// two printing commands share ReadDatabase. Messages go to stderr, so stdout holds just the
// printed database. The exit code is 0 for success, 1 for a command that failed and 2 for a
// command line that fits no command.
const char kUsage[] =
    "usage:\n"
    "  vorlund_sheets build <output base> <source.sheets>...   writes <base>_toc.db and <base>.db\n"
    "  vorlund_sheets dump <file.db>                            the database as raw text\n"
    "  vorlund_sheets write <raw text> <file.db>               a database from raw text\n"
    "  vorlund_sheets sheets <content.db>                      the sheets as sources\n";

// Fills file from the bytes at path. An unknown format or version counts as a failure even when
// Serialize itself returns true, and the message prints the tag and version held in file.
bool ReadDatabase(const std::string& path, SheetTool::DataFile& file)
{
    std::vector<uint8_t> bytes;
    if (!SheetTool::LoadBytes(path, bytes))
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    Gnar::DataSheetReadSerializer serializer(bytes.data(), bytes.size());
    if (!file.Serialize(serializer) || file.unknownFormat || file.unknownVersion)
    {
        std::fprintf(stderr, "%s is not a sheet database of this version (tag '%s', version '%s')\n",
                     path.c_str(), file.formatTag.c_str(), file.version.c_str());
        return false;
    }
    return true;
}

// Warnings are printed and the build goes on; errors are all printed, and a single one stops it
// before either database is written.
int Build(const std::string& base, const std::vector<std::string>& sources)
{
    std::vector<SheetTool::SourceSheet> sheets;
    std::string error;
    if (!SheetTool::ParseSheetFiles(sources, sheets, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases(base, sheets);
    for (const std::string& warning : built.warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& message : built.errors)
        std::fprintf(stderr, "%s\n", message.c_str());
    if (!built.errors.empty())
        return 1;
    // The table of contents is saved first, and if that fails the && skips the contents file.
    const bool ok =
        SheetTool::SaveBytes(base + "_toc.db", SheetTool::WriteDatabase(*built.tableOfContents)) &&
        SheetTool::SaveBytes(base + ".db", SheetTool::WriteDatabase(*built.contents));
    return ok ? 0 : 1;
}

int Write(const std::string& source, const std::string& target)
{
    std::vector<uint8_t> bytes;
    if (!SheetTool::LoadBytes(source, bytes))
    {
        std::fprintf(stderr, "cannot read %s\n", source.c_str());
        return 1;
    }
    std::string error;
    // A null result means the text did not parse, with the reason in error; the target file has
    // not been touched by then.
    auto file = SheetTool::ParseRawDatabase(std::string(bytes.begin(), bytes.end()), source, error);
    if (!file)
    {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
        return 1;
    }
    return SheetTool::SaveBytes(target, SheetTool::WriteDatabase(*file)) ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "build")
        return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 3 && args[0] == "write")
        return Write(args[1], args[2]);
    if (args.size() == 2 && (args[0] == "dump" || args[0] == "sheets"))
    {
        SheetTool::DataFile file(args[1]);
        if (!ReadDatabase(args[1], file))
            return 1;
        if (args[0] == "dump")
        {
            std::fputs(SheetTool::DumpRawDatabase(file).c_str(), stdout);
            return 0;
        }
        std::string text;
        std::string error;
        const bool ok = SheetTool::DumpSheets(file, text, error);
        // The text is printed even when DumpSheets fails, so whatever it holds still reaches
        // stdout, with the reason on stderr and exit code 1.
        std::fputs(text.c_str(), stdout);
        std::fputs(error.c_str(), stderr);
        return ok ? 0 : 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
