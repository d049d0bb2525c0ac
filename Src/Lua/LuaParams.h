// Argument packs pushed when the game calls a script function or starts a script coroutine.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "lua.h"

namespace Gnar
{
// A pack of values; Push puts them on a Lua stack and counts them in m_iCount.
class CLuaParams
{
public:
    virtual ~CLuaParams() = default;
    virtual void Push(lua_State* L) = 0;
    int32_t GetCount() const { return m_iCount; }

protected:
    int32_t m_iCount = 0;
};

// Up to five values of int32, bool or character string; a void* parameter is an empty place
// that pushes nothing.
template <typename A = void*, typename B = void*, typename C = void*, typename D = void*, typename E = void*>
class TLuaParams : public CLuaParams
{
public:
    explicit TLuaParams(A a = A(), B b = B(), C c = C(), D d = D(), E e = E()) : m_values(a, b, c, d, e) {}

    void Push(lua_State* L) override
    {
        m_iCount = 0;
        std::apply([&](auto&... value) { (PushOne(L, value), ...); }, m_values);
    }

    template <size_t Index> auto& Get() { return std::get<Index>(m_values); }

private:
    template <typename T> void PushOne(lua_State* L, const T& value)
    {
        if constexpr (std::is_same_v<T, void*>)
            return;
        else if constexpr (std::is_same_v<T, bool>)
            lua_pushboolean(L, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
            lua_pushstring(L, value);
        else
        {
            static_assert(std::is_same_v<T, int32_t>, "a pack holds int32, bool and strings");
            lua_pushnumber(L, static_cast<lua_Number>(value));
        }
        if constexpr (!std::is_same_v<T, void*>)
            ++m_iCount;
    }

    std::tuple<A, B, C, D, E> m_values{};
};

// A count N and N integers, pushed as numbers.
class CLuaParamsInts : public CLuaParams
{
public:
    static constexpr int32_t kMaxParams = 16;

    // Sets the number of values (clamped to 0..kMaxParams).
    void SetNumParams(int32_t count);
    int32_t GetNumParams() const { return m_iNumParams; }
    // Sets value index (ignored outside 0..kMaxParams-1).
    void SetParam(int32_t index, int32_t value);
    // Value index, 0 outside 0..kMaxParams-1.
    int32_t GetParam(int32_t index) const { return index >= 0 && index < kMaxParams ? m_aParams[index] : 0; }

    // A count of 0 or less asserts "using CLuaParamsInt, but forgot to set number of params?"
    // and pushes nothing.
    void Push(lua_State* L) override;

private:
    int32_t m_iNumParams = 0;
    int32_t m_aParams[kMaxParams] = {};
};
} // namespace Gnar
