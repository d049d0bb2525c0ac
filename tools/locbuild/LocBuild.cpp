// vorlund_locbuild: builds the ".loc" file of one language from its readable source.
//
// The source holds one section per text key:
//   [menu.title]          the key (at most 255 bytes)
//   text = Vorlund        the text; \n, \t and \\ stand for a line break, a tab, a backslash
//   voice = vo_title      optional: the voice line spoken with the text
//   font = Title          optional: a font text, drawn with this font ...
//   size = 32             ... at this size (needs font)
// Lines starting with "#" and blank lines are skipped. Plain texts are written first, then
// font texts, each group in source order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Src/Game/LocalizationFile.h"

namespace
{
using Gnar::CLocalizationFile;

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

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
        if (++i == raw.size())
            return false;
        switch (raw[i])
        {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case '\\': text += '\\'; break;
        default: return false;
        }
    }
    return true;
}

struct Source
{
    std::vector<CLocalizationFile::Entry> entries;
    std::vector<std::string> texts;
    std::vector<bool> hasText;
    std::vector<bool> hasSize;
};

class Reader
{
public:
    explicit Reader(const std::string& path) : m_path(path) {}

    bool Fail(int line, const std::string& message)
    {
        std::cerr << m_path << ":" << line << ": " << message << "\n";
        return false;
    }

    bool SetField(Source& source, int line, const std::string& name, const std::string& value)
    {
        CLocalizationFile::Entry& entry = source.entries.back();
        if (name == "text")
        {
            if (!Unescape(value, source.texts.back()))
                return Fail(line, "bad escape in text");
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
            entry.hasFont = entry.hasFont || name == "font";
            return true;
        }
        if (name == "size")
        {
            char* end = nullptr;
            errno = 0;
            entry.textSize = std::strtof(value.c_str(), &end);
            if (value.empty() || *end != '\0' || errno != 0)
                return Fail(line, "size is not a number");
            source.hasSize.back() = true;
            return true;
        }
        return Fail(line, "unknown field \"" + name + "\"");
    }

    bool Read(Source& source)
    {
        std::ifstream in(m_path, std::ios::binary);
        if (!in)
            return Fail(0, "cannot be read");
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
                if (text.back() != ']' || text.size() < 3)
                    return Fail(line, "a section is \"[key]\"");
                const std::string key = text.substr(1, text.size() - 2);
                if (key.size() > CLocalizationFile::kMaxNameLength)
                    return Fail(line, "key is longer than 255 bytes");
                if (!keys.insert(key).second)
                    return Fail(line, "key \"" + key + "\" appears twice");
                source.entries.emplace_back().key = key;
                source.texts.emplace_back();
                source.hasText.push_back(false);
                source.hasSize.push_back(false);
                continue;
            }
            const size_t equals = raw.find('=');
            if (source.entries.empty() || equals == std::string::npos)
                return Fail(line, "expected \"[key]\" or \"field = value\"");
            // The value keeps its inner spaces; one space after "=" is the separator.
            std::string value = raw.substr(equals + 1);
            if (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            while (!value.empty() && value.back() == '\r')
                value.pop_back();
            if (!SetField(source, line, Trim(raw.substr(0, equals)), value))
                return false;
        }
        for (size_t i = 0; i < source.entries.size(); ++i)
        {
            if (!source.hasText[i])
                return Fail(0, "key \"" + source.entries[i].key + "\" has no text");
            if (source.hasSize[i] && !source.entries[i].hasFont)
                return Fail(0, "key \"" + source.entries[i].key + "\" has a size but no font");
        }
        return true;
    }

private:
    std::string m_path;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vorlund_locbuild <source.txt> <output.loc>\n";
        return 2;
    }
    Source source;
    if (!Reader(argv[1]).Read(source))
        return 1;
    const std::string bytes = CLocalizationFile::Build(source.entries, source.texts);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
    {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
