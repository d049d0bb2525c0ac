// RedrawUpdater: what it computes.
#include "ZorGui/Obj/RedrawUpdater.h"

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/SubObj/SubObj.h"

namespace ZorGui
{
// Stays idle until its flag is raised, then invalidates the owner's sub-objects in index order.
void RedrawUpdater::Update()
{
    if (!TakeDirty())
        return;
    for (int i = 0; i < m_pOwner->GetSubObjCount(); ++i)
        m_pOwner->GetSubObjAt(i)->Invalidate();
}
} // namespace ZorGui
