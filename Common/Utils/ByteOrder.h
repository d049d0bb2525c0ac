// Fixed-width unsigned values at a byte position, little-endian (the order of every file the
// game writes) or big-endian (the serializer's swap option), whatever the host's own order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Common
{
namespace ByteOrderDetail
{
template <typename T> constexpr T Swap(T value)
{
    if constexpr (sizeof(T) == 1)
        return value;
    else if constexpr (sizeof(T) == 2)
        return T(__builtin_bswap16(uint16_t(value)));
    else if constexpr (sizeof(T) == 4)
        return T(__builtin_bswap32(uint32_t(value)));
    else
        return T(__builtin_bswap64(uint64_t(value)));
}

template <typename T>
constexpr bool kWord = std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
                       (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
} // namespace ByteOrderDetail

// The unsigned word of a value's width, for moving any 1-, 2-, 4- or 8-byte value through the
// functions below.
template <typename T>
using WordOf = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <typename T> T LoadLittle(const void* bytes)
{
    static_assert(ByteOrderDetail::kWord<T>);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return std::endian::native == std::endian::little ? value : ByteOrderDetail::Swap(value);
}

template <typename T> void StoreLittle(void* bytes, T value)
{
    static_assert(ByteOrderDetail::kWord<T>);
    if constexpr (std::endian::native != std::endian::little)
        value = ByteOrderDetail::Swap(value);
    std::memcpy(bytes, &value, sizeof(T));
}

template <typename T> T LoadBig(const void* bytes)
{
    return ByteOrderDetail::Swap(LoadLittle<T>(bytes));
}

template <typename T> void StoreBig(void* bytes, T value)
{
    StoreLittle<T>(bytes, ByteOrderDetail::Swap(value));
}

// One order or the other, as a run decides.
template <typename T> T LoadOrdered(const void* bytes, bool bigEndian)
{
    return bigEndian ? LoadBig<T>(bytes) : LoadLittle<T>(bytes);
}

template <typename T> void StoreOrdered(void* bytes, T value, bool bigEndian)
{
    if (bigEndian)
        StoreBig<T>(bytes, value);
    else
        StoreLittle<T>(bytes, value);
}
} // namespace Common
