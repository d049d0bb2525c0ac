// From sheet sources to the game's databases and back: builds a table of contents and its
// content database, and dumps the sheets of a content database as sources.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/sheets/DatabaseBuilder.h"
#include "tools/sheets/SourceText.h"

namespace SheetTool
{
struct BuiltDatabases
{
    std::unique_ptr<DataFile> tableOfContents;
    std::unique_ptr<DataFile> contents;
    std::vector<std::string> errors;
    std::vector<std::string> warnings; // references to sheets the sources do not hold
};

// The databases "<base>_toc.db" and "<base>.db" of these sheets, in source order.
BuiltDatabases BuildSheetDatabases(const std::string& base, const std::vector<SourceSheet>& sheets);
// Parses the sources of several files; false with the first error.
bool ParseSheetFiles(const std::vector<std::string>& paths, std::vector<SourceSheet>& sheets,
                     std::string& error);

// The data-structure checksum: the CRC-32 of every registered class's field list, in hex.
std::string SchemaChecksum();

// The sources of every sheet of a content database ("Contents" with "Name" and "DataStream").
bool DumpSheets(const DataFile& contents, std::string& text, std::string& error);
} // namespace SheetTool
