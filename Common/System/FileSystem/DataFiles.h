// The game's entry points to its data files: resolve a data-file name and kind to a path under
// the data folder, open it, read it whole, load it as an XML document.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "Common/System/FileSystem/DataKind.h"

class TiXmlDocument;

namespace Common
{
// A resolved data path holds at most 255 characters.
constexpr size_t kDataPathSize = 256;

struct FileCloser
{
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Clears out and writes the path of name as kind. When the exact path is missing on disk but
// the same path in another letter case exists, that one is written. An empty result asserts
// "GetDataPath failed" unless quiet. Returns the length of the path.
size_t GetDataPath(char (&out)[kDataPathSize], const char* name, int kind, bool quiet = false);
std::string GetDataPath(const char* name, int kind, bool quiet = false);

// Opens the data file for binary reading; false (and no file) when it does not open.
bool OpenDataFile(FilePtr& outFile, const char* name, int kind);

// Reads the rest of the open file from its start into a new buffer that the caller owns.
// Returns the size, 0 (no buffer) when it is empty, -1 when it cannot be held ("not enough
// memory ?") or on a short read ("read error").
long ReadWholeFile(FILE* file, std::unique_ptr<char[]>& outBuffer);
// Reads the whole file of name as kind 7 into a new buffer; 0 when the file is missing ("Cannot
// open font info file"), otherwise as ReadWholeFile.
long ReadWholeDataFile(const char* name, std::unique_ptr<char[]>& outBuffer);

// Parses XML text into the cleared document, its line ends made "\n" as a file read makes them;
// true when it parsed. The parser reads a few bytes past a UTF-8 lead byte even at the end of
// its text, so it parses a copy with zero bytes behind it.
bool ParseXmlText(TiXmlDocument& document, std::string_view text);
// Reads and parses the XML file at the path; false with the parser's "Failed to open file" when
// it does not open.
bool LoadXmlFile(TiXmlDocument& document, const char* path);

// Loads the XML file of name as kind; true when it parsed and has an element. Otherwise logs
// "Missing xml file <name>" with the name as given.
bool LoadXmlDocument(TiXmlDocument& document, const char* name, int kind);
} // namespace Common
