// BackEase: the ease curve (1 - sin(pi x) / 2) x squared: it eases into its end without overshooting.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class BackEase : public EaseFunction
{
public:
    float Curve(float x) const override;
};
} // namespace ZorGui
