// Small helpers the game's code compiles in: colour packing, the effect-texture constant copy,
// the index sort and the last-element lookup.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Common/Assert.h"
#include "Common/Utils/Array.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
// Red in the top byte, alpha in the low one; each channel × 255, at most 255, truncated
// (values below 0 are not raised).
inline uint32_t PackColorRGBA8(float r, float g, float b, float a)
{
    const auto channel = [](float value)
    { return uint32_t(int32_t(std::min(value * 255.0f, 255.0f))) & 0xFF; };
    return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | channel(a);
}

// Copies the constant "USE_EFFECT_TEX", or else "EFFECT_TEX_OPACITY", of the layout's data into
// destination, at most capacity bytes; the bytes copied (0 when neither is there; "No Layout!  "
// without a layout).
inline uint32_t CopyEffectTextureConstant(const InputLayout* layout, const unsigned char* data,
                                          uint32_t dataSize, void* destination, uint32_t capacity)
{
    if (!layout)
    {
        ENGINE_ASSERT(false, "No Layout!  ");
        return 0;
    }
    uint32_t offset = 0;
    uint32_t size = 0;
    layout->GetOffsetAndSize("USE_EFFECT_TEX", false, offset, size);
    if (size == 0)
        layout->GetOffsetAndSize("EFFECT_TEX_OPACITY", false, offset, size);
    if (size == 0 || !data || uint64_t(offset) + size > dataSize)
        return 0;
    const uint32_t copied = std::min(size, capacity);
    std::memcpy(destination, data + offset, copied);
    return copied;
}

// Sorts indices[first..last] by less(elements[a], elements[b]): the middle one is the pivot,
// moved to the end; those the comparison with the pivot rejects go before it. A range outside
// the array ("Invalid Index !") sorts nothing.
template <typename T, typename Less>
void QuickSortIndices(Common::TArray<int32_t>& indices, const T* elements, int32_t first, int32_t last,
                      Less less)
{
    if (first < 0 || last >= indices.Count())
    {
        ENGINE_ASSERT(false, "Invalid Index !");
        return;
    }
    if (first >= last)
        return;
    const int32_t middle = first + (last - first) / 2;
    std::swap(indices[middle], indices[last]);
    const T& pivot = elements[indices[last]];
    int32_t store = first;
    for (int32_t i = first; i < last; ++i)
        if (!less(pivot, elements[indices[i]]))
            std::swap(indices[i], indices[store++]);
    std::swap(indices[store], indices[last]);
    QuickSortIndices(indices, elements, first, store - 1, less);
    QuickSortIndices(indices, elements, store + 1, last, less);
}

// The array's last element; null, with "TArray Index out of range", for an empty array.
template <typename T> T* GetLastElement(Common::TArray<T>& array)
{
    if (array.Count() <= 0)
    {
        ENGINE_ASSERT(false, "TArray Index out of range");
        return nullptr;
    }
    return &array[array.Count() - 1];
}
} // namespace ZorRenderer
