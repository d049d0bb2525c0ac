// PointerUpdater: the hit tests of one object.
#include "ZorGui/Obj/PointerUpdater.h"

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/System.h"

namespace ZorGui
{
void PointerUpdater::Update()
{
    System* system = System::GetInstance();
    PointerManager* manager = system ? system->FindPointerManager() : nullptr;
    if (!manager || !m_pOwner->IsVisible())
        return;
    PointerManager& pointers = *manager;
    // A pointer that takes the hover leaves the list, so the list is read from its end.
    for (int i = pointers.GetMovedCount() - 1; i >= 0; --i)
        if (Pointer* pointer = pointers.GetMovedAt(i))
            pointer->HitTest(m_pOwner);
}
} // namespace ZorGui
