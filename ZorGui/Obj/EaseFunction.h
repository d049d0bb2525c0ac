// EaseFunction: a curve on 0..1 that eases run through: In follows the curve, Out mirrors it, and
// InOut runs In over the first half and Out over the second. Curves that rise to 1 quickly
// (bounce, elastic) swap In and Out. Every step is computed in float.
#pragma once

namespace ZorGui
{
class EaseFunction
{
public:
    virtual ~EaseFunction() = default;
    // Curve(x), or 1 - Curve(1 - x) for a quickly rising curve.
    virtual float In(float x) const;
    // 1 - Curve(1 - x), or Curve(x) for a quickly rising curve.
    virtual float Out(float x) const;
    virtual float InOut(float x) const;
    virtual float Curve(float x) const = 0;

    // The toolkit's one BackEase, which an ease without a function runs.
    static const EaseFunction& Default();

protected:
    virtual bool RisesQuickly() const { return false; }
};
} // namespace ZorGui
