// OrientationUpdater: The absolute orientation; passed on to the positions of the children that inherit the
// position and the orientations of those that inherit the orientation.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class OrientationUpdater : public ValueUpdater
{
public:
    explicit OrientationUpdater(BaseObj* owner);
};
} // namespace ZorGui
