// CLuaArgs: the reader and pusher every script function uses. It checks the count and the kinds
// of the arguments (stopping at the first failure) and shows one message "<name>: <suffix>";
// it reads numbers, ids, dungeons, texts and truth values as the game takes them, finds the
// objects they name in the caller's world, pushes results, and suspends the calling script.
#pragma once

#include <cstdint>

#include "lua.h"

namespace Gnar
{
class CActorCharacter;
class CActorDungeon;
class CActorPlayerDungeon;
class CActorSession;
class CActorSquad;
class CLuaBindingContext;
class CLuaCoroutine;
class CLuaManager;

class CLuaArgs
{
public:
    // The arguments of the function called name; its message is "<name>: <suffix>".
    CLuaArgs(lua_State* L, const char* name, const char* suffix = "Bad Arguments");

    int Count() const { return m_iCount; }
    lua_State* State() const { return m_pState; }

    // Kinds. A number is a number or a string that converts to one; a text is a string or a
    // number; a checked boolean is a Lua boolean.
    bool IsNumber(int index) const;
    bool IsText(int index) const;
    bool IsBoolean(int index) const;
    bool IsPresent(int index) const { return index >= 1 && index <= m_iCount; }

    // Checks the count (minimum..maximum; maximum -1: no limit) and the kinds of the arguments
    // given in order ('n' number, 's' text, 'b' boolean, anything else unchecked), up to the
    // first failure or the last argument given. Shows the message and answers false on a
    // failure, true otherwise.
    bool Check(int minimum, int maximum, const char* kinds);
    // Whether the count lies in minimum..maximum (maximum -1: no limit); no message.
    bool CountIn(int minimum, int maximum) const;
    // Shows "<name>: <suffix>" (once per call of the function).
    void Fail();
    // Shows a text of the function's own.
    static void Message(const char* text);

    // Numbers. Integers are rounded to the nearest (halves to even); a missing or non-numeric
    // argument reads 0; NaN reads 0 and numbers past the 32-bit range (infinities too) the
    // nearest 32-bit value.
    double Number(int index) const;
    int32_t Int(int index) const;
    int32_t TruncatedInt(int index) const;
    float Float(int index) const;
    // Generic ids keep their low 16 bits; squad ids are signed 16 bits; dungeon indexes one
    // byte, signed (-1 for none or every player) or unsigned (255).
    uint16_t Id(int index) const;
    int16_t SquadId(int index) const;
    int8_t Dungeon(int index) const;
    uint8_t DungeonByte(int index) const;
    // The text of a string or number argument, else missing (none or "", as the function says).
    const char* Text(int index, const char* missing = nullptr) const;
    // Lua truth: nil, false and a missing argument are false.
    bool Truth(int index) const;
    // The truth of an argument given, else the default.
    bool Truth(int index, bool missing) const;

    // The rounding every read uses.
    static int32_t ToInt(double value);
    static int32_t ToTruncatedInt(double value);

    // Where the function runs.
    CLuaManager* Host() const;
    CLuaBindingContext* Context() const;
    CActorSession* World() const;
    // The registered coroutine that calls, or null (the main state, a thread of the script's own).
    CLuaCoroutine* Caller() const;

    // Lookups in the caller's world; null when nothing has the id.
    CActorCharacter* Character(int index) const;
    CActorSquad* Squad(int index) const;
    // A dungeon by index ("TArray Index out of range" outside the world's dungeons).
    CActorDungeon* DungeonAt(int8_t dungeon) const;
    // A player dungeon by index (its message, and null, for another kind).
    CActorPlayerDungeon* PlayerDungeonAt(int8_t dungeon) const;

    // Results; each answers the count it pushed.
    int PushNothing() const { return 0; }
    int PushNumber(double value) const;
    int PushInt(int32_t value) const;
    int PushBool(bool value) const;
    // The numbers 1 or 0.
    int PushFlag(bool value) const;
    // A string, or nil without text.
    int PushText(const char* text) const;
    // A new table of the values at keys 1 .. count.
    int PushIntTable(const int32_t* values, int count) const;
    int PushEmptyTable() const;

    // Suspends the calling thread with no values (Lua's own error where it cannot suspend).
    int Suspend() const;
    // Whether the coroutine's thread waits in a yield, the only state it may be resumed from.
    static bool IsWaitingInYield(const CLuaCoroutine* coroutine);

private:
    lua_State* m_pState;
    const char* m_szName;
    const char* m_szSuffix;
    int m_iCount;
    bool m_bFailed = false;
};

// The suffixes of the script functions' messages.
inline constexpr const char* kBadArguments = "Bad arguments";
inline constexpr const char* kBadArgumentsCapital = "Bad Arguments";

// The one-unit queries: the unit of the only argument handed to read, which answers the results.
template <typename Read> int ReadCharacter(lua_State* L, const char* name, const char* suffix, Read read)
{
    CLuaArgs args(L, name, suffix);
    args.Check(1, 1, "n");
    return read(args, args.Character(1));
}

// The squad of the only argument, or null.
inline CActorSquad* QuerySquad(CLuaArgs& args)
{
    args.Check(1, 1, "n");
    return args.Squad(1);
}
} // namespace Gnar
