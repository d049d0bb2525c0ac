// CircleEase: the ease curve 1 - sqrt(1 - x squared), a quarter circle.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class CircleEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
