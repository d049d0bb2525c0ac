// SizeUpdater: The absolute size; passed on to the positions of the children that inherit the position and
// the sizes and drawings of those that inherit the size.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class SizeUpdater : public ValueUpdater
{
public:
    explicit SizeUpdater(BaseObj* owner);
};
} // namespace ZorGui
