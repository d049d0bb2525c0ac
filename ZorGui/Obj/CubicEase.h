// CubicEase: the ease curve x cubed.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class CubicEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
