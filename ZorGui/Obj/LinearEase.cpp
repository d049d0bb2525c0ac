// LinearEase: its curve.
#include "ZorGui/Obj/LinearEase.h"

namespace ZorGui
{
float LinearEase::Curve(float x) const
{
    return x;
}
} // namespace ZorGui
