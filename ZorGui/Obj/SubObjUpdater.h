// SubObjUpdater: the sub-objects that asked for a call in every frame. Its flag stays up while
// any is listed; it drops only when removing a sub-object empties the list.
#pragma once

#include "Common/Utils/SlotList.h"
#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class SubObj;

class SubObjUpdater : public ObjUpdater
{
public:
    static constexpr int kCapacity = 128;

    explicit SubObjUpdater(BaseObj* owner);

    // Each listed sub-object's per-frame call, while the flag is up.
    void Update() override;
    // Lists the sub-object once and raises the flag.
    void Add(SubObj* subObj);
    void Remove(SubObj* subObj);
    int GetCount() const { return m_subObjs.Count(); }

private:
    Common::TSlotList<SubObj*> m_subObjs{kCapacity};
};
} // namespace ZorGui
