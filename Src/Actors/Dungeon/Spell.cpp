// A spell and its saved record.
#include "Src/Actors/Dungeon/Spell.h"

#include <cstring>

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
        s.Fail("a saved spell names no spell sheet");
}
} // namespace Gnar
