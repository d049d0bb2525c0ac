// FocusableObjUpdater: The focus owner; passed on to the children that are not focusable themselves.
#pragma once

#include "ZorGui/Obj/ValueUpdater.h"

namespace ZorGui
{
class FocusableObjUpdater : public ValueUpdater
{
public:
    explicit FocusableObjUpdater(BaseObj* owner);
};
} // namespace ZorGui
