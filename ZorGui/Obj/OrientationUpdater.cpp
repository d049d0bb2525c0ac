// OrientationUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/OrientationUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
// Recomputes an object's absolute orientation and invalidates the child values that depend on it.
// The two inherit flags are independent: a child inheriting only position still needs it
// recomputed when its parent turns.
OrientationUpdater::OrientationUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsOrientation(); },
          [](BaseObj& child)
          {
              if (child.IsInheritPosition())
                  child.InvalidatePosition();
              if (child.IsInheritOrientation())
                  child.InvalidateOrientation();
          })
{
}
} // namespace ZorGui
