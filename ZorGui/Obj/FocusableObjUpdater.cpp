// FocusableObjUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/FocusableObjUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
FocusableObjUpdater::FocusableObjUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeFocusOwner(); },
          [](BaseObj& child)
          {
              if (!child.IsFocusable())
                  child.InvalidateFocusOwner();
          })
{
}
} // namespace ZorGui
