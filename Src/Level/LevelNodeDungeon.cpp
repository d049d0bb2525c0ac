// CLevelNodeDungeon: the dungeon's ground read from its level file's root.
#include "Src/Level/LevelNodeDungeon.h"

#include <tinyxml.h>

#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/LevelDataFile.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Roots a dungeon level and makes its ground from the root element of the level file. ReadRoot
// chooses the ground class, lets ReadGroundFile fill the object, and then applies texture set and
// placement. The node owns the ground until TakeGround hands it on.
CLevelNodeDungeon::CLevelNodeDungeon(const char* fileName) : CLevelNodeGroup(fileName, kType) {}

CLevelNodeDungeon::~CLevelNodeDungeon() = default;

bool CLevelNodeDungeon::ReadGroundFile(const char* name, int32_t octree)
{
    // m_pGround must exist before this call.
    m_pGround->SetOctreeIndex(octree);
    return ReadLevelDataFile(name, *m_pGround);
}

void CLevelNodeDungeon::ReadRoot(const TiXmlElement& root, int32_t octree, int32_t clan)
{
    // A ground already made or attached is kept, and the root is then ignored.
    if (m_pGround)
        return;
    if (root.FirstChildElement("Textures"))
        m_pGround = std::make_unique<Gfx::CTexturedGround>();
    else
        m_pGround = std::make_unique<Gfx::CNoGround>();
    const TiXmlElement* ground = root.FirstChildElement("Ground");
    const char* path = ground ? LevelChildText(*ground, "Path") : nullptr;
    // Without a path the new ground stays, unread and unplaced; a failed read drops it.
    if (!path)
        return;
    if (!ReadGroundFile(path, octree))
    {
        m_pGround.reset();
        return;
    }
    if ((clan == 0 || clan == 1) && m_pGround->IsTextured())
        static_cast<Gfx::CTexturedGround&>(*m_pGround).ApplyTextureSet(clan);
    m_pGround->SetTransform(GetRotation(), GetPosition());
}
} // namespace Gnar
