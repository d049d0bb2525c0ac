// CLocSourceReader: the readable source of one language's ".loc" file.
//
// The source holds one section per text key:
//   [menu.title]          the key (at most 255 bytes)
//   text = Vorlund        the text; \n, \t and \\ stand for a line break, a tab, a backslash
//   voice = vo_title      optional: the voice line spoken with the text
//   font = Title          optional: a font text, drawn with this font ...
//   size = 32             ... at this size (needs font)
// Lines starting with "#" and blank lines are skipped.
#pragma once

#include <string>
#include <vector>

#include "Src/Game/LocalizationFile.h"

namespace LocBuild
{
struct LocSource
{
    std::vector<Gnar::CLocalizationFile::Entry> entries;
    std::vector<std::string> texts;
    std::vector<bool> hasText;
    std::vector<bool> hasSize;
};

class CLocSourceReader
{
public:
    // path only names the source in error lines.
    explicit CLocSourceReader(std::string path) : m_path(std::move(path)) {}

    // Reads the whole text into source; false after the first error, which Error() holds as
    // "path:line: message".
    bool Read(const std::string& text, LocSource& source);
    // The same for a file.
    bool ReadFile(LocSource& source);
    const std::string& Error() const { return m_error; }

private:
    bool Fail(int line, const std::string& message);
    bool SetField(LocSource& source, int line, const std::string& name, const std::string& value);

    std::string m_path;
    std::string m_error;
};
} // namespace LocBuild
