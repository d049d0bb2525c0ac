// SaveHeader: its six fields, little-endian, in order.
#include "Src/SaveManager/SaveHeader.h"

namespace Gnar
{
void SaveHeader::Serialize(ZorRenderer::Serializer serializer)
{
    serializer.SerializeUInt(&m_uScenarioKey);
    serializer.SerializeByte(&m_uLocalDungeon);
    serializer.SerializeInteger(&m_iByteSum);
    serializer.SerializeInt64(&m_iUserId);
    serializer.SerializeInt64(&m_iCampaignId);
    serializer.SerializeInteger(&m_iVersion);
}
} // namespace Gnar
