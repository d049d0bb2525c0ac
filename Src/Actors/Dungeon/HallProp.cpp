// The saved form of a hall prop: which node it placed, and the cells it stands along.
#include "Src/Actors/Dungeon/HallProp.h"

#include <cstdio>
#include <cstring>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/LevelNode.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeGroup.h"

namespace Gnar
{
namespace
{
// The node type saved for a prop without a node.
constexpr uint32_t kNoNode = 2;
constexpr int32_t kFileNameSize = 256;
} // namespace

void CHallProp::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    s.SerializeByte(&m_iDungeon);
    uint32_t type = m_pNode ? static_cast<uint32_t>(m_pNode->GetType()) : kNoNode;
    s.SerializeUInt(&type);
    if (type == static_cast<uint32_t>(CLevelNodeElement::kType))
    {
        char file[kFileNameSize] = {};
        Common::Quaternion rotation;
        Common::Vector3 position;
        if (!reading)
        {
            // The element's file: a level's hall prop is named apart from the file it loads.
            const auto* element = dynamic_cast<const CLevelNodeGroup*>(m_pNode);
            std::snprintf(file, sizeof(file), "%s", element ? element->GetFileName() : m_pNode->GetName());
            rotation = m_pNode->GetRotation();
            position = m_pNode->GetPosition();
        }
        s.SerializeChars(file, kFileNameSize);
        s.SerializeVec4(&rotation);
        s.SerializeVec3(&position);
        if (reading && !s.HasFailed())
        {
            if (std::memchr(file, '\0', sizeof(file)) == nullptr)
                s.Fail("a hall prop's file name does not end inside its field");
            else if (CActorSession* session = CActorSession::GetReadOwner(s.GetManager()))
                m_pNode = CreateElementInDungeon(*session, m_iDungeon, file, rotation, position);
        }
    }
    s.SerializeIntArray(m_aCells);
}
} // namespace Gnar
