// EnabledUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/EnabledUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
EnabledUpdater::EnabledUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsEnabled(); },
          [](BaseObj& child)
          {
              child.InvalidateEnabled();
              child.SetState(child.CurrentStateName());
          })
{
}
} // namespace ZorGui
