// AlphaUpdater: The absolute alpha; passed on to the alpha and drawing of the children that inherit it.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class AlphaUpdater : public ValueUpdater
{
public:
    explicit AlphaUpdater(BaseObj* owner);
};
} // namespace ZorGui
