// SineEase: the ease curve 1 - sin((1 - x) pi / 2).
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class SineEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
