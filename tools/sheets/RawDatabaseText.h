// Any sheet database as text: tag, version, tables with their columns and rows, and blobs,
// so a modder can read what a database holds and write it back byte for byte.
//
//   database {
//       format "MARROWHOLDING_DSMGR"
//       version "2010121601"
//       tables [
//           {
//               name "Entries"
//               columns [ { name "Name" flag 0 type 3 count 1 } ]
//               key 0
//               rows [ [ @0 ] ]
//           }
//       ]
//       blobs [ "GeneralConfig.config" hex:44000000 ]
//   }
//
// Row cells follow their column's type: integers and bytes in decimal, 4-byte values in hex,
// blob indexes as @n. A blob holding one text with its terminator is written as the text.
#pragma once

#include <memory>
#include <string>

#include "tools/sheets/DatabaseBuilder.h"

namespace SheetTool
{
std::string DumpRawDatabase(const DataFile& file);
// The database of a raw text; null with a message when the text is not one.
std::unique_ptr<DataFile> ParseRawDatabase(const std::string& text, const std::string& name,
                                           std::string& error);
} // namespace SheetTool
