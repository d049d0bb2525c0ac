// FocusedUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/FocusedUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
FocusedUpdater::FocusedUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsFocused(); },
          [](BaseObj& child)
          {
              if (!child.IsInheritFocus())
                  return;
              child.InvalidateFocused();
              child.SetState(child.CurrentStateName());
          })
{
}
} // namespace ZorGui
