// PositionUpdater: The absolute position; passed on to the children that inherit the position.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class PositionUpdater : public ValueUpdater
{
public:
    explicit PositionUpdater(BaseObj* owner);
};
} // namespace ZorGui
