// SizeUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/SizeUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
// Hands ValueUpdater two capture-free lambdas, which convert to the plain function pointers it
// stores. Update runs the first on the owner; Invalidate runs the second on each child.
SizeUpdater::SizeUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsSize(); },
          [](BaseObj& child)
          {
              if (child.IsInheritPosition())
                  child.InvalidatePosition();
              if (child.IsInheritSize())
              {
                  child.InvalidateSize();
                  child.InvalidateRedraw();
              }
          })
{
}
} // namespace ZorGui
