// AlphaUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/AlphaUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
AlphaUpdater::AlphaUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeAbsAlpha(); },
          [](BaseObj& child)
          {
              if (!child.IsInheritAlpha())
                  return;
              child.InvalidateAlpha();
              child.InvalidateRedraw();
          })
{
}
} // namespace ZorGui
