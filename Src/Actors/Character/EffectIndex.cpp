// CEffectIndex: the keys of a unit's effects and their upkeep.
#include "Src/Actors/Character/EffectIndex.h"

#include <cstring>

#include "Common/Crc32.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
// Effects are filed under their source and a CRC of their name, so different names can share a
// key; Matches settles that by comparing the text itself. Remove goes by the coroutine's address
// instead.
CEffectIndex::SKey CEffectIndex::Key(uint16_t source, const char* name)
{
    return {source, Common::Crc32String(name ? name : "", 0xFFFFFFFFu)};
}

bool CEffectIndex::Matches(const CLuaCoroutine& coroutine, const char* name)
{
    return std::strcmp(coroutine.GetName(), name ? name : "") == 0;
}

void CEffectIndex::Add(uint16_t source, CLuaCoroutine& coroutine)
{
    m_kEffects.emplace(Key(source, coroutine.GetName()), &coroutine);
}

void CEffectIndex::Remove(uint16_t source, const CLuaCoroutine& coroutine)
{
    const auto range = m_kEffects.equal_range(Key(source, coroutine.GetName()));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == &coroutine)
        {
            // Erasing invalidates the iterator, so the loop ends here; other effects under the key
            // stay.
            m_kEffects.erase(it);
            return;
        }
}
} // namespace Gnar
