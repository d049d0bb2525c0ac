// Loading the localised texts of one language at start-up.
#include "Src/Game/Localization.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Logger.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Src/Game/LocalizationFile.h"
#include "Src/Game/VoiceRegistry.h"
#include "ZorGui/StringTable.h"

namespace Gnar
{
namespace
{
// The language code becomes part of a file name: only two ASCII letters are taken.
bool IsLanguageCode(const char* code)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The tests run left to right and stop at the end of a short string: for "e" the second
    // character is the zero byte, which is no letter, so code[2] is not read.
    return code && isLetter(code[0]) && isLetter(code[1]) && code[2] == '\0';
}

std::string FileNameOf(const char* code)
{
    char name[64];
    std::snprintf(name, sizeof(name), "localization\\export_%s.dum", code);
    return name;
}

long ReadLanguageFile(const char* languageCode, std::string& name, std::unique_ptr<char[]>& file)
{
    const char* code = IsLanguageCode(languageCode) ? languageCode : "en";
    name = FileNameOf(code);
    long size = Common::ReadWholeDataFile(name.c_str(), file);
    // English is the last resort and is not tried twice. A missing "de" file leads on to the
    // English one, and name is changed with it, so a later log line names the file that was really
    // read.
    if (size > 0 || std::strcmp(code, "en") == 0)
        return size;
    name = FileNameOf("en");
    return Common::ReadWholeDataFile(name.c_str(), file);
}
} // namespace

bool LoadLocalization(const char* languageCode, CLocalizedTexts& texts, ZorGui::StringTable& table,
                      CVoiceRegistry* voices)
{
    std::string name;
    std::unique_ptr<char[]> file;
    const long size = ReadLanguageFile(languageCode, name, file);
    if (size <= 0)
        return false;

    CLocalizationFile parsed;
    std::string error;
    // Parse checks the whole file before the loop below registers anything, so a rejected file
    // leaves the table and the voices untouched.
    if (!parsed.Parse(file.get(), size_t(size), error))
    {
        LogMessage(LOG_POS, "Localization file %s rejected: %s", name.c_str(), error.c_str());
        return false;
    }

    // Parse has made sure that the offset is not beyond the size, so this cannot wrap. It may be
    // 0, when the file has no entries.
    const size_t blockSize = size_t(size) - parsed.GetTextBlockOffset();
    std::unique_ptr<char[]> block(new char[blockSize > 0 ? blockSize : 1]);
    std::memcpy(block.get(), file.get() + parsed.GetTextBlockOffset(), blockSize);

    for (const CLocalizationFile::Entry& entry : parsed.GetEntries())
    {
        const char* text = block.get() + entry.textOffset;
        const uint32_t id = ZorGui::StringTable::MakeId(entry.key.c_str());
        if (!entry.hasFont)
        {
            table.SetText(entry.key.c_str(), text);
            if (voices && !entry.voice.empty())
                voices->LoadVoice(id, entry.voice.c_str(), CVoiceRegistry::kVoice2D);
            continue;
        }
        table.SetFontText(entry.key.c_str(), text, entry.fontName.c_str(), entry.textSize);
        if (voices)
            voices->LoadVoice(id, entry.voice.c_str(), CVoiceRegistry::kVoice3D);
    }
    // Moving the unique_ptr hands over ownership without moving the bytes, so the text pointers
    // given to the table stay valid.
    texts.block = std::move(block);
    texts.blockSize = blockSize;
    return true;
}
} // namespace Gnar
