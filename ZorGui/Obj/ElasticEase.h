// ElasticEase: the ease curve a decaying spring, 2^(-10x) sin(2 pi (x - 0.075) / 0.3) + 1; it rises quickly.
#pragma once

#include "ZorGui/Obj/EaseFunction.h"

namespace ZorGui
{
class ElasticEase : public EaseFunction
{
public:
    float Curve(float x) const override;

protected:
    bool RisesQuickly() const override { return true; }
};
} // namespace ZorGui
