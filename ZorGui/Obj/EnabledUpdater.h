// EnabledUpdater: The absolute enabled flag; passed on to every child, which then takes its current state.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class EnabledUpdater : public ValueUpdater
{
public:
    explicit EnabledUpdater(BaseObj* owner);
};
} // namespace ZorGui
