// CLocSourceReader: parsing the sections and fields of a ".loc" source.
#include "tools/locbuild/LocSourceReader.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace LocBuild
{
namespace
{
using Gnar::CLocalizationFile;

// Line feeds are not in the set because std::getline has already taken them. For "  a b\r", first
// is 2 and last is 4, so three characters, "a b", remain.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Decodes raw into text, which must be another string because it is cleared first. On false, text
// holds what was decoded before the bad escape.
bool Unescape(const std::string& raw, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '\\')
        {
            text += raw[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has nothing
        // to escape and is refused.
        if (++i == raw.size())
            return false;
        switch (raw[i])
        {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}
} // namespace

bool CLocSourceReader::Fail(int line, const std::string& message)
{
    m_error = m_path + ":" + std::to_string(line) + ": " + message;
    return false;
}

// Fills the section opened last, through back() of the parallel vectors. Read lets no field
// through before the first section, so they are not empty here.
bool CLocSourceReader::SetField(LocSource& source, int line, const std::string& name,
                                const std::string& value)
{
    CLocalizationFile::Entry& entry = source.entries.back();
    if (name == "text")
    {
        if (!Unescape(value, source.texts.back()))
            return Fail(line, "bad escape in text");
        // No escape produces a zero byte, so one found here stood in the source itself.
        if (source.texts.back().find('\0') != std::string::npos)
            return Fail(line, "a text holds no zero byte");
        source.hasText.back() = true;
        return true;
    }
    if (name == "voice" || name == "font")
    {
        if (value.size() > CLocalizationFile::kMaxNameLength)
            return Fail(line, name + " is longer than 255 bytes");
        (name == "voice" ? entry.voice : entry.fontName) = value;
        // The old value is kept in the condition so that a voice line after the font line does not
        // turn the font text back into a plain one.
        entry.hasFont = entry.hasFont || name == "font";
        return true;
    }
    if (name == "size")
    {
        char* end = nullptr;
        // strtof reports a number out of range through errno and does not clear it on success, so
        // an older error would otherwise fail a good size. The end check also refuses trailing
        // characters, as in "32px".
        errno = 0;
        entry.textSize = std::strtof(value.c_str(), &end);
        if (value.empty() || *end != '\0' || errno != 0)
            return Fail(line, "size is not a number");
        source.hasSize.back() = true;
        return true;
    }
    return Fail(line, "unknown field \"" + name + "\"");
}

bool CLocSourceReader::ReadFile(LocSource& source)
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return Fail(0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Read(text.str(), source);
}

bool CLocSourceReader::Read(const std::string& whole, LocSource& source)
{
    std::istringstream in(whole);
    std::set<std::string> keys;
    int line = 0;
    for (std::string raw; std::getline(in, raw);)
    {
        ++line;
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#')
            continue;
        if (text.front() == '[')
        {
            // The shortest section is "[k]", three characters; "[]" would give an empty key.
            if (text.back() != ']' || text.size() < 3)
                return Fail(line, "a section is \"[key]\"");
            const std::string key = text.substr(1, text.size() - 2);
            if (key.size() > CLocalizationFile::kMaxNameLength)
                return Fail(line, "key is longer than 255 bytes");
            if (!keys.insert(key).second)
                return Fail(line, "key \"" + key + "\" appears twice");
            // The four vectors grow together, so one index means the same key in each of them;
            // SetField and the final checks rely on that.
            source.entries.emplace_back().key = key;
            source.texts.emplace_back();
            source.hasText.push_back(false);
            source.hasSize.push_back(false);
            continue;
        }
        // The raw line is split at its first "=", so "text = a = b" sets the field text to "a =
        // b". Trailing spaces stay in the value too.
        const size_t equals = raw.find('=');
        if (source.entries.empty() || equals == std::string::npos)
            return Fail(line, "expected \"[key]\" or \"field = value\"");
        // The value keeps its inner spaces; one space after "=" is the separator.
        std::string value = raw.substr(equals + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        // The file is read in binary, so lines ending in CR LF still carry their "\r" here.
        while (!value.empty() && value.back() == '\r')
            value.pop_back();
        if (!SetField(source, line, Trim(raw.substr(0, equals)), value))
            return false;
    }
    // These checks wait for the end of the source because the fields of a section may come in any
    // order, size before font included.
    for (size_t i = 0; i < source.entries.size(); ++i)
    {
        if (!source.hasText[i])
            return Fail(0, "key \"" + source.entries[i].key + "\" has no text");
        if (source.hasSize[i] && !source.entries[i].hasFont)
            return Fail(0, "key \"" + source.entries[i].key + "\" has a size but no font");
    }
    return true;
}
} // namespace LocBuild
