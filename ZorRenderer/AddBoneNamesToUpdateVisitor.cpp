// Bone names a motion actor looks up again.
#include "ZorRenderer/AddBoneNamesToUpdateVisitor.h"

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/MotionActor.h"

namespace ZorRenderer
{
// Gathers a hierarchy's bone names and hands them to the motion actor in one call, so that
// CAnimManager::UpdateSkinBones searches for those names again instead of relying on a cached
// index.
bool AddBoneNamesToUpdateVisitor::VisitHierarchy(Hierarchy& hierarchy)
{
    Common::CMutex* lock =
        m_pLink && hierarchy.GetAnimManager() ? &hierarchy.GetAnimManager()->GetLock() : nullptr;
    if (lock)
        lock->Lock();
    if (m_pActor)
    {
        std::vector<std::string> names;
        for (int i = 0; i < hierarchy.GetBoneCount(); ++i)
            names.push_back(hierarchy.GetBoneLookupName(i));
        // Own names follow all the lookup names: 3 bones with override names give a list of 6.
        if (hierarchy.HasOverrideNames())
            for (int i = 0; i < hierarchy.GetBoneCount(); ++i)
                names.push_back(hierarchy.GetBoneName(i));
        m_pActor->AddBoneNamesToUpdate(names);
    }
    if (lock)
        lock->Unlock();
    return true;
}
} // namespace ZorRenderer
