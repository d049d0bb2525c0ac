// Particle-effect level nodes.
#include "Src/Level/LevelNodeParticle.h"

#include <tinyxml.h>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Ray.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{

// Launches a particle effect for a level node and passes later changes of position, rotation and
// visibility on to it. The node keeps the effect's id, not a pointer, and GetFx looks it up again
// through the world's effect manager on each use. An effect that has gone therefore shows up as
// null, and the setters then just store their value in the node.
CLevelNodeParticle::CLevelNodeParticle(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    ReadLevelText(element, "FileName", m_szFileName, sizeof(m_szFileName));
}

CLevelNodeParticle::CLevelNodeParticle(const CLevelNodeParticle& source, int32_t octree, int32_t type)
    : CLevelNode(source, type)
{
    Common::CopyBounded(m_szFileName, source.m_szFileName);
    // The source's effect id is not copied, so the two nodes do not share one effect; the copy
    // launches its own here or has none.
    if (octree >= 0)
        Instantiate(octree);
}

Gfx::CFxManager* CLevelNodeParticle::FxManager() const
{
    const Gfx::CWorld* world = GetWorld();
    return world ? world->GetFxManager() : nullptr;
}

CLevelNodeParticle::~CLevelNodeParticle()
{
    // A negative id means that no effect was ever launched.
    if (m_iFxId < 0)
        return;
    // The manager gets the id and a fade time of 0.5, so the fade does not depend on this node,
    // which is gone by then.
    if (Gfx::CFxManager* manager = FxManager())
        manager->RemoveFxById(m_iFxId, kFadeOutTime);
}

Gfx::CFx* CLevelNodeParticle::GetFx() const
{
    Gfx::CFxManager* manager = FxManager();
    // The id is tested first, so the manager is not asked for -1.
    return manager && m_iFxId >= 0 ? manager->GetFx(m_iFxId) : nullptr;
}

void CLevelNodeParticle::SetPosition(const Common::Vector3& position)
{
    CLevelNode::SetPosition(position);
    if (Gfx::CFx* fx = GetFx())
        fx->GetLink().SetPosition(Common::FixedVector3::FromVector3(position));
}

void CLevelNodeParticle::SetRotation(const Common::Quaternion& rotation)
{
    CLevelNode::SetRotation(rotation);
    if (Gfx::CFx* fx = GetFx())
        fx->GetLink().SetRotation(rotation);
}

void CLevelNodeParticle::SetVisible(bool visible)
{
    CLevelNode::SetVisible(visible);
    if (Gfx::CFx* fx = GetFx())
        fx->GetLink().SetHidden(!visible);
}

TiXmlElement* CLevelNodeParticle::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelText(*element, "FileName", m_szFileName);
    return element;
}

bool CLevelNodeParticle::IntersectRay(const Common::Vector3& origin, const Common::Vector3& direction,
                                      float& distance) const
{
    const Gfx::CFx* fx = GetFx();
    // The centre comes from the effect's object, not from the node's stored position.
    const Common::Vector3 centre =
        fx ? fx->m_pObject->GetLink().GetPosition().ToVector3() : Common::Vector3();
    const Common::HitResult hit = Common::RaySphereIntersect(centre, Common::Ray(origin, direction), 1.0f);
    // Written on a miss too, so a caller must check the return value before using the distance.
    distance = hit.distance;
    return hit.hit;
}

void CLevelNodeParticle::Instantiate(int32_t octree)
{
    // The test is for a live effect and not for a stored id, so a node whose effect has ended can
    // launch it again.
    if (octree < 0 || GetFx())
        return;
    Gfx::CFxDesc desc;
    desc.m_offset = GetPosition();
    desc.m_iOctree = octree;
    // When no effect comes back, m_iFxId keeps its earlier value.
    if (const Gfx::CFx* fx = Gfx::AddFx(m_szFileName, FxManager(), nullptr, desc))
        m_iFxId = fx->m_iId;
}
} // namespace Gnar
