// A craft order and its saved record.
#include "Src/Actors/Dungeon/Craft.h"

#include <cstring>

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
void CCraft::Serialize(ZorRenderer::Serializer s)
{
    // The order of this list is the saved layout, so moving a field changes how existing records
    // are read.
    for (int32_t* field : {&m_iRoomType, &m_iKind, &m_iRecipeId, &m_iExtraA, &m_iExtraB, &m_iExtraC})
        s.SerializeInteger(field);
    s.SerializeInt16(&m_uRoom);
    s.SerializeInt16(&m_iId);
}

void CCraft::SetIcon(const char* icon)
{
    std::memset(m_szIcon, 0, sizeof(m_szIcon));
    // A null icon leaves the name empty.
    if (icon)
        std::strncpy(m_szIcon, icon, sizeof(m_szIcon) - 1);
}
} // namespace Gnar
