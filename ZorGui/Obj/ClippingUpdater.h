// ClippingUpdater: The clip and local visible rectangles; passed on to every child.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class ClippingUpdater : public ValueUpdater
{
public:
    explicit ClippingUpdater(BaseObj* owner);
};
} // namespace ZorGui
