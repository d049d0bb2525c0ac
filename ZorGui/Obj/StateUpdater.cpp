// StateUpdater: the sub-objects follow their object's state.
#include "ZorGui/Obj/StateUpdater.h"

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/SubObj/StateSubObj.h"
#include "ZorGui/SubObj/SubObj.h"

namespace ZorGui
{
// Runs only when the flag was raised, then gives each sub-object a state name chosen from the
// owner's current state.
void StateUpdater::Update()
{
    if (!TakeDirty())
        return;
    const char* state = m_pOwner->GetState();
    for (int i = 0; i < m_pOwner->GetSubObjCount(); ++i)
    {
        SubObj* subObj = m_pOwner->GetSubObjAt(i);
        const StateSubObj* linked = subObj->GetLinkedState(state);
        // Without a link the default is set explicitly, so no earlier state lingers.
        subObj->SetState(linked ? linked->GetName() : subObj->GetDefaultStateName());
    }
}
} // namespace ZorGui
