// The language context the application hands to the sheet manager: a database registry of its
// own (never filled), a slot list and the language code.
#pragma once

#include <memory>

#include "Common/Utils/SlotList.h"
#include "Src/Database/DataFileRegistry.h"

namespace Gnar
{
class LanguageContext
{
public:
    LanguageContext();
    // Creates the registry and keeps at most 2 characters of the code.
    void Init(const char* languageCode);
    const char* GetLanguage() const { return m_szLanguage; }
    DataFileRegistry* GetRegistry() const { return m_pRegistry.get(); }

private:
    std::unique_ptr<DataFileRegistry> m_pRegistry;
    [[maybe_unused]] int32_t m_iValue = 0;
    Common::TSlotList<void*> m_slots{128};
    char m_szLanguage[3] = {'w', 'k', '\0'};
};
} // namespace Gnar
