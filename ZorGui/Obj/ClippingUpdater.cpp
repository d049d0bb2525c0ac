// ClippingUpdater: what it computes and whom it tells.
#include "ZorGui/Obj/ClippingUpdater.h"

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
ClippingUpdater::ClippingUpdater(BaseObj* owner)
    : ValueUpdater(
          owner, [](BaseObj& object) { object.ComputeClipping(); },
          [](BaseObj& child) { child.InvalidateClipping(); })
{
}
} // namespace ZorGui
