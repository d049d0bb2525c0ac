// Loading the localised texts of one language at start-up.
#pragma once

#include <cstddef>
#include <memory>

namespace ZorGui
{
class StringTable;
}

namespace Gnar
{
class CVoiceRegistry;

// What the application object keeps of the loaded texts: the text block the text table points
// into, alive until the interface is gone.
struct CLocalizedTexts
{
    std::unique_ptr<char[]> block;
    size_t blockSize = 0;
};

// Loads "localization\export_<code>.dum" (data kind 7, so the ".loc" file of that name) for the
// two-letter language code, or the English file when that one is missing or empty. Hands every
// text to the text table and every voice name to the voice registry (when there is one); the
// text block goes to texts. A damaged file is rejected whole with a log line: nothing is
// registered and false is returned, and the game goes on without texts.
bool LoadLocalization(const char* languageCode, CLocalizedTexts& texts, ZorGui::StringTable& table,
                      CVoiceRegistry* voices);
} // namespace Gnar
