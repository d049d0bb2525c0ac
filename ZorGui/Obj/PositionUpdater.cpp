// PositionUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/PositionUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
PositionUpdater::PositionUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsPosition(); },
          [](BaseObj& child)
          {
              if (child.IsInheritPosition())
                  child.InvalidatePosition();
          })
{
}
} // namespace ZorGui
