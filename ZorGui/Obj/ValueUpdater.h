// ValueUpdater: an updater whose value one member function of its object computes, and whose
// invalidation goes on to each child through one rule. The derived values of every object
// (position, size, orientation, clipping, alpha, enabled, focus owner, focused) are kinds of it.
#pragma once

#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class ValueUpdater : public ObjUpdater
{
public:
    using Compute = void (*)(BaseObj& owner);
    // What a child is told when the value changed.
    using PassOn = void (*)(BaseObj& child);

    ValueUpdater(BaseObj* owner, Compute compute, PassOn passOn)
        : ObjUpdater(owner), m_pCompute(compute), m_pPassOn(passOn)
    {
    }

    void Update() override;
    void Invalidate() override;

private:
    Compute m_pCompute;
    PassOn m_pPassOn;
};
} // namespace ZorGui
