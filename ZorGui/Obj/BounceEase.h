// BounceEase: the ease curve four parabolic bounces rising to 1; it rises quickly.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class BounceEase : public EaseFunction
{
public:
    float Curve(float x) const override;

protected:
    bool RisesQuickly() const override { return true; }
};
} // namespace ZorGui
