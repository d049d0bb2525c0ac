// QuadraticEase: the ease curve x squared.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class QuadraticEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
