// CLevelNodeTile: reading, copying, writing and instantiating a tile.
#include "Src/Level/LevelNodeTile.h"

#include <tinyxml.h>

#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelXml.h"
#include "Src/Level/TilesetEntry.h"

namespace Gnar
{
// Reads, copies, writes and shows a tile: the entry, scale and sound name are stored, and the
// graphics object is built from them later. The copy constructor, given an octree of 0 or more,
// and SetTilesetEntry both reach Instantiate, which builds the object at most once. Position,
// rotation and scale may be set before that: the setters store them and Instantiate applies what
// is stored. Once the object exists, the setters also pass the value on to its link.
CLevelNodeTile::CLevelNodeTile(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    const uint32_t key = ReadLevelUInt(element, "GUID");
    // The key is looked up only here, so the current level must already hold its tileset when its
    // tiles are read. Without a current level the entry stays null and Instantiate does nothing.
    const CLevel* level = CLevel::GetCurrent();
    m_pEntry = level ? level->FindTilesetEntry(key) : nullptr;
    m_fScale = ReadLevelFloat(element, "SCALE", 1.0f);
    ReadLevelText(element, "SoundDestruction", m_szDestructionSound, sizeof(m_szDestructionSound));
}

CLevelNodeTile::CLevelNodeTile(const CLevelNodeTile& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_pEntry(source.m_pEntry), m_fScale(source.m_fScale)
{
    // The entry pointer is shared with the source, but the source's object is not taken over.
    std::memcpy(m_szDestructionSound, source.m_szDestructionSound, sizeof(m_szDestructionSound));
    // Inside a constructor this runs the tile's own Instantiate, even when a derived node is being
    // built.
    if (octree >= 0)
        Instantiate(octree);
}

CLevelNodeTile::~CLevelNodeTile() = default;

void CLevelNodeTile::SetPosition(const Common::Vector3& position)
{
    CLevelNode::SetPosition(position);
    if (m_pObject)
        m_pObject->GetLink().SetPosition(Common::FixedVector3::FromVector3(position));
}

void CLevelNodeTile::SetRotation(const Common::Quaternion& rotation)
{
    CLevelNode::SetRotation(rotation);
    if (m_pObject)
        m_pObject->GetLink().SetRotation(rotation);
}

void CLevelNodeTile::SetScale(float scale)
{
    if (m_pObject)
        m_pObject->GetLink().SetScale(scale);
    m_fScale = scale;
}

void CLevelNodeTile::SetVisible(bool visible)
{
    CLevelNode::SetVisible(visible);
    if (m_pObject)
        m_pObject->GetLink().SetHidden(!visible);
}

TiXmlElement* CLevelNodeTile::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelUInt(*element, "GUID", m_pEntry ? m_pEntry->m_uKey : 0u);
    AddLevelFloat(*element, "SCALE", m_fScale);
    AddLevelText(*element, "SoundDestruction", m_szDestructionSound);
    return element;
}

void CLevelNodeTile::Instantiate(int32_t octree)
{
    // An existing object makes a second call do nothing, so the idle count is not raised twice.
    if (!m_pEntry || m_pObject)
        return;
    Gfx::CObjectDesc desc;
    Common::CopyBounded(desc.m_szModelFile, m_pEntry->m_szModelPath);
    if (m_pEntry->m_bAnimated)
    {
        // Animation path 0 serves as the skeleton file, which is why the loop below starts at 1.
        Common::CopyBounded(desc.m_szSkeletonFile, m_pEntry->m_aszAnimPaths[0]);
        desc.m_bAnimated = true;
    }
    desc.m_position = Common::FixedVector3::FromVector3(GetPosition());
    desc.m_iOctree = octree;
    desc.m_bTeamPainter = m_pEntry->m_bTeamColour;
    desc.m_fRadiusMultiplier = m_pEntry->m_fRadiusMultiplier;
    // Things hang on an attachable tile's nodes: they are its own, in the props look.
    desc.m_bPropsPainter = m_pEntry->m_bAttachable;
    m_pObject = Gfx::CObject::Create(desc);
    m_pObject->SetActiveLook(m_pEntry->m_bActivable);
    // Must follow the creation, because SetScale reaches the link only when there is an object.
    SetScale(m_fScale);
    if (m_pEntry->m_bAnimated)
    {
        for (int32_t i = 1; i < m_pEntry->m_iAnimCount; ++i)
        {
            m_pObject->LoadAnimation(m_pEntry->m_aszAnimPaths[i], m_pEntry->m_aszAnimNames[i]);
            // Only the first four letters count and case matters: "idle2" is counted, "Idle" is
            // not.
            if (std::strncmp(m_pEntry->m_aszAnimNames[i], "idle", 4) == 0)
                ++m_uIdleAnimations;
        }
    }
    m_pObject->GetLink().SetPosition(Common::FixedVector3::FromVector3(GetPosition()));
    // The description above is given no rotation, so the object gets it here.
    m_pObject->GetLink().SetRotation(GetRotation());
}

void CLevelNodeTile::SetTilesetEntry(TilesetEntry* entry, int32_t octree)
{
    m_pEntry = entry;
    Instantiate(octree);
}
} // namespace Gnar
