// FocusedUpdater: The absolute focused flag; passed on to the children that inherit the focus, which then
// take their current state.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class FocusedUpdater : public ValueUpdater
{
public:
    explicit FocusedUpdater(BaseObj* owner);
};
} // namespace ZorGui
