// CLuaArgs: argument checks and reads, lookups, results and suspension of the script functions.
#include "Src/Lua/Bindings/LuaArgs.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Common/Assert.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "lauxlib.h"

namespace Gnar
{
namespace
{
// A double holds both 32-bit limits exactly, so the comparisons in Clamped have no rounding error
// at the edges.
constexpr double kIntMin = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int32_t>::max());

// A NaN or infinite id addresses nothing: the script error names the function and the argument.
void CheckFiniteId(lua_State* L, const char* name, int index)
{
    // Missing, non-numeric and finite arguments pass quietly here, and the later read turns the
    // first two into 0. Only NaN and the infinities go on to the error.
    if (index < 1 || index > lua_gettop(L) || !lua_isnumber(L, index) ||
        std::isfinite(lua_tonumber(L, index)))
        return;
    // luaL_error doesn't return: it leaves the calling script function altogether, so Id and
    // SquadId never reach their conversion for such a value.
    luaL_error(L, "%s: argument %d is not a valid id", name ? name : "", index);
}

// Expects a value already rounded or truncated. The limits are tested before the cast because
// casting an out-of-range double to an integer is undefined: 3e9 gives 2147483647. NaN would pass
// both tests, so the callers filter it first.
int32_t Clamped(double whole)
{
    if (whole <= kIntMin)
        return std::numeric_limits<int32_t>::min();
    if (whole >= kIntMax)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}
} // namespace

// The count is taken once, here. Build the object before pushing anything, or the pushed values
// count as arguments; values pushed afterwards stay outside IsPresent.
CLuaArgs::CLuaArgs(lua_State* L, const char* name, const char* suffix)
    : m_pState(L), m_szName(name), m_szSuffix(suffix), m_iCount(lua_gettop(L))
{
}

bool CLuaArgs::IsNumber(int index) const
{
    // lua_isnumber also accepts a string that converts, so "12" passes.
    return IsPresent(index) && lua_isnumber(m_pState, index) != 0;
}

bool CLuaArgs::IsText(int index) const
{
    return IsPresent(index) && lua_isstring(m_pState, index) != 0;
}

bool CLuaArgs::IsBoolean(int index) const
{
    return IsPresent(index) && lua_isboolean(m_pState, index);
}

bool CLuaArgs::CountIn(int minimum, int maximum) const
{
    // Any negative maximum lifts the upper limit, not just -1.
    return m_iCount >= minimum && (maximum < 0 || m_iCount <= maximum);
}

// Only reports: the caller decides whether to stop. ReadCharacter ignores the answer and reads on
// with the defaults. With limits 1 and 3, kinds "nns" and two arguments given, the loop tests two
// kinds and the absent third is accepted.
bool CLuaArgs::Check(int minimum, int maximum, const char* kinds)
{
    bool ok = CountIn(minimum, maximum);
    // Arguments past the count are optional ones not given: they have no kind to fail.
    for (int i = 0; ok && kinds && kinds[i] && i < m_iCount; ++i)
    {
        const int index = i + 1;
        if (kinds[i] == 'n')
            ok = IsNumber(index);
        else if (kinds[i] == 's')
            ok = IsText(index);
        else if (kinds[i] == 'b')
            ok = IsBoolean(index);
    }
    if (!ok)
        Fail();
    return ok;
}

// The flag belongs to this object, so a failed Check followed by the function's own Fail shows one
// message.
void CLuaArgs::Fail()
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    char text[160];
    // snprintf cuts the message at 159 characters and always ends it, so a long name can't overrun
    // the buffer.
    std::snprintf(text, sizeof(text), "%s: %s", m_szName ? m_szName : "", m_szSuffix ? m_szSuffix : "");
    Common::ShowAssert(text);
}

void CLuaArgs::Message(const char* text)
{
    Common::ShowAssert(text);
}

// The gate for all numeric reads: anything that isn't a number becomes 0.0. NaN and the infinities
// come through unchanged, so each conversion below deals with them itself.
double CLuaArgs::Number(int index) const
{
    if (!IsNumber(index))
        return 0.0;
    return static_cast<double>(lua_tonumber(m_pState, index));
}

// For example 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3. NaN is caught first because Clamped can't
// handle it.
int32_t CLuaArgs::ToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The default rounding of the processor: to the nearest, halves to even.
    return Clamped(std::nearbyint(value));
}

// Drops the fraction towards zero: -2.7 gives -2, where ToInt gives -3.
int32_t CLuaArgs::ToTruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    return Clamped(std::trunc(value));
}

int32_t CLuaArgs::Int(int index) const
{
    return ToInt(Number(index));
}

int32_t CLuaArgs::TruncatedInt(int index) const
{
    return ToTruncatedInt(Number(index));
}

// Clamps before narrowing, since a double outside the float range has no defined conversion. 1e300
// and infinity both become the largest float.
float CLuaArgs::Float(int index) const
{
    const double value = Number(index);
    if (std::isnan(value))
        return 0.0f;
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::max();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// Clamping comes before the mask. 65537 gives 1 and -1 gives 65535, while 3e9 first becomes
// 2147483647 and then 65535.
uint16_t CLuaArgs::Id(int index) const
{
    CheckFiniteId(m_pState, m_szName, index);
    return static_cast<uint16_t>(static_cast<uint32_t>(Int(index)) & 0xFFFFu);
}

int16_t CLuaArgs::SquadId(int index) const
{
    CheckFiniteId(m_pState, m_szName, index);
    // Values above 32767 turn negative: 40000 becomes -25536, which Squad then answers with null.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Int(index)) & 0xFFFFu));
}

// Both 255 and -1 have the low byte 0xFF, so both read as -1 here and as 255 through DungeonByte.
int8_t CLuaArgs::Dungeon(int index) const
{
    return static_cast<int8_t>(DungeonByte(index));
}

uint8_t CLuaArgs::DungeonByte(int index) const
{
    return static_cast<uint8_t>(static_cast<uint32_t>(Int(index)) & 0xFFu);
}

const char* CLuaArgs::Text(int index, const char* missing) const
{
    if (!IsText(index))
        return missing;
    // A number argument is converted to a string in its stack slot. The pointer belongs to Lua and
    // holds only while that value stays reachable, so copy the text to keep it longer.
    return lua_tostring(m_pState, index);
}

bool CLuaArgs::Truth(int index) const
{
    return IsPresent(index) && lua_toboolean(m_pState, index) != 0;
}

// The default applies only when the argument is absent. An explicit nil counts as given and reads
// false even if the default is true.
bool CLuaArgs::Truth(int index, bool missing) const
{
    return IsPresent(index) ? lua_toboolean(m_pState, index) != 0 : missing;
}

CLuaManager* CLuaArgs::Host() const
{
    return CLuaManager::FromState(m_pState);
}

// Context and World pass a null along, so a state without a host, context or session ends in null
// lookups.
CLuaBindingContext* CLuaArgs::Context() const
{
    CLuaManager* host = Host();
    return host ? host->GetBindingContext() : nullptr;
}

CActorSession* CLuaArgs::World() const
{
    CLuaBindingContext* context = Context();
    return context ? context->GetWorld() : nullptr;
}

CLuaCoroutine* CLuaArgs::Caller() const
{
    CLuaManager* host = Host();
    return host ? host->FindCoroutine(m_pState) : nullptr;
}

CActorCharacter* CLuaArgs::Character(int index) const
{
    CActorSession* world = World();
    // The id is read only when there is a world, so without one a NaN id raises no script error.
    // Squad reads its id first and raises it either way.
    return world ? world->GetCharacterById(Id(index)) : nullptr;
}

CActorSquad* CLuaArgs::Squad(int index) const
{
    CActorSession* world = World();
    const int16_t squad = SquadId(index);
    // Negative ids are answered here and never reach GetSquad.
    return world && squad >= 0 ? world->GetSquad(squad) : nullptr;
}

CActorDungeon* CLuaArgs::DungeonAt(int8_t dungeon) const
{
    CActorSession* world = World();
    if (!world)
        return nullptr;
    CActorDungeon* found = world->GetDungeon(dungeon);
    if (!found)
        Common::ShowAssert("TArray Index out of range");
    return found;
}

// DungeonAt runs first for its range message. An index that names a dungeon of another kind passes
// it and is left to GetPlayerDungeon.
CActorPlayerDungeon* CLuaArgs::PlayerDungeonAt(int8_t dungeon) const
{
    CActorSession* world = World();
    if (!world || !DungeonAt(dungeon))
        return nullptr;
    return world->GetPlayerDungeon(dungeon);
}

int CLuaArgs::PushNumber(double value) const
{
    lua_pushnumber(m_pState, static_cast<lua_Number>(value));
    return 1;
}

int CLuaArgs::PushInt(int32_t value) const
{
    lua_pushnumber(m_pState, static_cast<lua_Number>(value));
    return 1;
}

int CLuaArgs::PushBool(bool value) const
{
    lua_pushboolean(m_pState, value ? 1 : 0);
    return 1;
}

// Lua treats the number 0 as true, so a script has to compare this result with 0 or 1 instead of
// testing it directly.
int CLuaArgs::PushFlag(bool value) const
{
    return PushInt(value ? 1 : 0);
}

int CLuaArgs::PushText(const char* text) const
{
    // lua_pushstring makes its own copy, so the caller's buffer may go afterwards. Nil still
    // counts as one result.
    if (text)
        lua_pushstring(m_pState, text);
    else
        lua_pushnil(m_pState);
    return 1;
}

// A count of zero or less gives an empty table and never touches values.
int CLuaArgs::PushIntTable(const int32_t* values, int count) const
{
    lua_createtable(m_pState, count > 0 ? count : 0, 0);
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(m_pState, static_cast<lua_Number>(values[i]));
        // The value is on top and the table just below it, hence -2. lua_rawseti pops the value,
        // which leaves the table on top for the next round and as the result.
        lua_rawseti(m_pState, -2, i + 1);
    }
    return 1;
}

int CLuaArgs::PushEmptyTable() const
{
    lua_newtable(m_pState);
    return 1;
}

// The script function must return this result directly, since that is how Lua carries out the
// yield.
int CLuaArgs::Suspend() const
{
    return lua_yield(m_pState, 0);
}

bool CLuaArgs::IsWaitingInYield(const CLuaCoroutine* coroutine)
{
    // A thread that hasn't started or has finished normally doesn't have the status LUA_YIELD, so
    // it answers false, as does a null coroutine or thread.
    return coroutine && coroutine->GetThread() && lua_status(coroutine->GetThread()) == LUA_YIELD;
}
} // namespace Gnar
