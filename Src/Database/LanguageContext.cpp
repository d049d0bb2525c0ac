// The language context record.
#include "Src/Database/LanguageContext.h"

#include <cstring>

namespace Gnar
{
// Keeps a language code of at most two characters: Init turns "french" into "fr", and a null code
// into an empty one.
LanguageContext::LanguageContext()
{
    m_slots.Clear();
}

void LanguageContext::Init(const char* languageCode)
{
    m_pRegistry = std::make_unique<DataFileRegistry>();
    const size_t length = languageCode ? strnlen(languageCode, 2) : 0;
    std::memcpy(m_szLanguage, languageCode ? languageCode : "", length);
    m_szLanguage[length] = '\0';
}
} // namespace Gnar
