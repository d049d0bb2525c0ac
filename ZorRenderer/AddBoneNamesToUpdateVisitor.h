// AddBoneNamesToUpdateVisitor: tells a motion actor to look up a hierarchy's bones again at every
// skin update: each bone's lookup name and, when the hierarchy has override names, its own name
// too. With a target link it works under the lock of the hierarchy's animation manager.
#pragma once

#include "Common/Crc32.h"
#include "ZorRenderer/Hierarchy.h"

namespace ZorRenderer
{
class CMotionActor;

class AddBoneNamesToUpdateVisitor : public PropertyVisitor
{
public:
    VORLUND_CLASS_ID("ZorRenderer::AddBoneNamesToUpdateVisitor")

    AddBoneNamesToUpdateVisitor(Link* link, CMotionActor* actor) : m_pLink(link), m_pActor(actor) {}

    // Releases only a lock it took (none without a link or a manager).
    bool VisitHierarchy(Hierarchy& hierarchy) override;

private:
    Link* m_pLink;
    CMotionActor* m_pActor;
};
} // namespace ZorRenderer
