// CPair: a plain pair used in tables and serialisation.
#pragma once

namespace Common
{
template <typename A, typename B> struct CPair
{
    A first{};
    B second{};

    bool operator==(const CPair& other) const { return first == other.first && second == other.second; }
    bool operator!=(const CPair& other) const { return !(*this == other); }
};
} // namespace Common
