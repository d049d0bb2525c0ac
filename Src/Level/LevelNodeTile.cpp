// CLevelNodeTile: reading, copying, writing and instantiating a tile.
#include "Src/Level/LevelNodeTile.h"

#include <tinyxml.h>

#include <cstring>

#include "Src/Level/Level.h"
#include "Src/Level/LevelXml.h"
#include "Src/Level/TilesetEntry.h"

namespace Gnar
{
CLevelNodeTile::CLevelNodeTile(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    const uint32_t key = ReadLevelUInt(element, "GUID");
    const CLevel* level = CLevel::GetCurrent();
    m_pEntry = level ? level->FindTilesetEntry(key) : nullptr;
    m_fScale = ReadLevelFloat(element, "SCALE", 1.0f);
    ReadLevelText(element, "SoundDestruction", m_szDestructionSound, sizeof(m_szDestructionSound));
}

CLevelNodeTile::CLevelNodeTile(const CLevelNodeTile& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_pEntry(source.m_pEntry), m_fScale(source.m_fScale)
{
    std::memcpy(m_szDestructionSound, source.m_szDestructionSound, sizeof(m_szDestructionSound));
    if (octree >= 0)
        Instantiate(octree);
}

TiXmlElement* CLevelNodeTile::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelUInt(*element, "GUID", m_pEntry ? m_pEntry->m_uKey : 0u);
    AddLevelFloat(*element, "SCALE", m_fScale);
    AddLevelText(*element, "SoundDestruction", m_szDestructionSound);
    return element;
}

void CLevelNodeTile::Instantiate(int32_t)
{
    if (!m_pEntry || m_bInstantiated)
        return;
    m_bInstantiated = true;
    if (!m_pEntry->m_bAnimated)
        return;
    for (int32_t i = 1; i < m_pEntry->m_iAnimCount; ++i)
        if (std::strncmp(m_pEntry->m_aszAnimNames[i], "idle", 4) == 0)
            ++m_uIdleAnimations;
}

void CLevelNodeTile::SetTilesetEntry(TilesetEntry* entry, int32_t octree)
{
    m_pEntry = entry;
    Instantiate(octree);
}
} // namespace Gnar
