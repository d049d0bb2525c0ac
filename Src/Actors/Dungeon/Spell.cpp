// A spell and its saved record.
#include "Src/Actors/Dungeon/Spell.h"

#include <cmath>
#include <cstring>

#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"

namespace Gnar
{
void CSpell::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeFloat(&m_fCooldown);
    char name[kNameSize] = {};
    if (!s.IsReading() && m_pSheet)
        std::strncpy(name, m_pSheet->GetName(), sizeof(name) - 1);
    s.SerializeName(name, kNameSize);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_pSheet = GetSheet<CDataSheet_Spell>(DataSheetManager::GetActive(), name);
    if (!m_pSheet)
        return s.Fail("a saved spell names no spell sheet");
    // Below 0 is a spell cooled down for a while; no number would never be cast again.
    if (!std::isfinite(m_fCooldown))
    {
        LogMessage(LOG_POS, "Spell %s: its saved cooldown is not a number: it starts cooled down", name);
        m_fCooldown = 0.0f;
    }
}
} // namespace Gnar
