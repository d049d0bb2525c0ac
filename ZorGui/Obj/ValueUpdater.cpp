// ValueUpdater: the computation and the children it tells.
#include "ZorGui/Obj/ValueUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
void ValueUpdater::Update()
{
    if (TakeDirty() && m_pCompute)
        m_pCompute(*m_pOwner);
}

void ValueUpdater::Invalidate()
{
    if (!MarkDirty() || !m_pPassOn)
        return;
    for (int i = 0; i < m_pOwner->GetChildCount(); ++i)
        m_pPassOn(*m_pOwner->GetChildAt(i));
}
} // namespace ZorGui
