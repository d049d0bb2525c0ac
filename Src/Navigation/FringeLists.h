// The step shared by the cell and zone fringe searches once their now list is used up: the
// later list becomes the now list, or, when it is empty, the overflow list does under the
// next threshold.
#pragma once

#include <utility>

#include "Common/Utils/Array.h"

namespace Gnar
{
// The threshold a fresh pass starts from, above any total.
constexpr float kNoFringeThreshold = 1e9f;

template <typename T>
void NextFringe(Common::TArray<T>& now, Common::TArray<T>& later, Common::TArray<T>& overflow,
                float& threshold, float& nextThreshold)
{
    now.RemoveAll();
    if (!later.IsEmpty())
    {
        std::swap(now, later);
        return;
    }
    std::swap(now, overflow);
    threshold = nextThreshold;
    nextThreshold = kNoFringeThreshold;
}
} // namespace Gnar
