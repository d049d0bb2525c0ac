// SubObjUpdater: the per-frame calls of sub-objects.
#include "ZorGui/Obj/SubObjUpdater.h"

#include "ZorGui/SubObj/SubObj.h"

namespace ZorGui
{
// Starts with the flag down because the list is empty; Add raises it and Remove drops it with the
// last entry.
SubObjUpdater::SubObjUpdater(BaseObj* owner) : ObjUpdater(owner)
{
    m_bDirty = 0;
}

void SubObjUpdater::Update()
{
    // Reads the flag without taking it, so the calls repeat on the next update.
    if (!m_bDirty)
        return;
    for (int i = 0; i < m_subObjs.Count(); ++i)
        m_subObjs.GetAt(i)->Reserved();
}

void SubObjUpdater::Add(SubObj* subObj)
{
    if (subObj && m_subObjs.Find(subObj) < 0)
        m_subObjs.Append(subObj);
    m_bDirty = 1;
}

void SubObjUpdater::Remove(SubObj* subObj)
{
    const int position = m_subObjs.Find(subObj);
    if (position < 0)
        return;
    m_subObjs.RemoveAt(position);
    if (m_subObjs.Count() == 0)
        m_bDirty = 0;
}
} // namespace ZorGui
