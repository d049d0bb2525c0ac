// LinearEase: the ease curve x itself.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class LinearEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
