// The system script functions: coroutine results and waits, the synchronised random numbers,
// named variables, logging, data scripts, sessions, the OK box and the floating cell text.
// Everything here runs alike on every peer except what only shows (the box, the text, logs).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Gui/MsgBoxOk.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetManager.h"
#include "ZorGui/StringTable.h"
#include "ZorGui/System.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr uint8_t kEveryPlayer = 255;
// The longest text of a logged key or value, and of a floating text.
constexpr size_t kShortText = 127;
constexpr size_t kLogLine = 512;
constexpr uint32_t kCellTextColour = 0xFFFFFF00u;
constexpr const char* kOnlyIntegers = "Only integers should be sent as return values.";

// The value of argument i as a return value: rounded, 0 (after the message) when it is none.
int32_t ReturnValue(const CLuaArgs& args, int index)
{
    if (!args.IsNumber(index))
    {
        CLuaArgs::Message(kOnlyIntegers);
        return 0;
    }
    return args.Int(index);
}

// The generator the rules draw from: the one the scripts' own draws use, else the world's.
Common::CRandom* SharedRandom(const CLuaArgs& args)
{
    if (CLuaManager* host = args.Host(); host && host->GetRandom())
        return host->GetRandom();
    CLuaBindingContext* context = args.Context();
    return context ? &context->GetRandom() : nullptr;
}

// Queues the resumption of a coroutine on every peer in one lockstep turn.
void QueueResume(CNetManager* driver, int32_t coroutine)
{
    if (!driver || coroutine < 0)
        return;
    CNetCommandResumeCoroutineData data;
    data.m_iCoroutine = coroutine;
    driver->AddPendingCommand(new CNetCommandResumeCoroutine(data));
}

// A path a script may load: a data script named relative to the data folder, never one that
// climbs out of it or names a place of its own.
bool IsDataScriptPath(const char* path)
{
    if (!path || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':'))
        return false;
    const std::string text = path;
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = text.find_first_of("/\\", start);
        const std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// The text of a logged key or value: a boolean, a number ("%f"), a string, else nothing.
std::string TableVarText(lua_State* L, int index)
{
    char text[kShortText + 1] = {};
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        std::snprintf(text, sizeof(text), "%s", lua_toboolean(L, index) ? "true" : "false");
        break;
    case LUA_TNUMBER:
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(lua_tonumber(L, index)));
        break;
    case LUA_TSTRING:
        std::snprintf(text, sizeof(text), "%s", lua_tostring(L, index));
        break;
    default:
        break;
    }
    return text;
}
// The text with each "%s" replaced by the next value (none left: nothing) and "%%" by "%". A
// script's text is data: no other sequence is read as a format.
std::string SubstituteTexts(const char* format, const char* const* values, int count)
{
    std::string text;
    int next = 0;
    for (const char* at = format; *at; ++at)
    {
        if (at[0] == '%' && (at[1] == 's' || at[1] == '%'))
        {
            if (at[1] == '%')
                text += '%';
            else if (next < count)
                text += values[next++];
            ++at;
            continue;
        }
        text += *at;
    }
    return text;
}
} // namespace

int dkSetCoroutineReturn(lua_State* L)
{
    CLuaArgs args(L, "dkSetCoroutineReturn");
    if (!args.CountIn(1, CLuaCoroutine::kMaxValues))
        CLuaArgs::Message("dkSetCoroutineReturn must have at least 1 param.");
    CLuaCoroutine* caller = args.Caller();
    const int count = args.Count() < CLuaCoroutine::kMaxValues ? args.Count() : CLuaCoroutine::kMaxValues;
    for (int i = 1; i <= count; ++i)
    {
        const int32_t value = ReturnValue(args, i);
        if (caller)
            caller->SetValue(i, value);
    }
    return 0;
}

int LuaSetResumeParams(lua_State* L)
{
    CLuaArgs args(L, "LuaSetResumeParams");
    if (args.Count() < 2)
    {
        args.Fail();
        return 0;
    }
    if (!args.IsNumber(1))
        args.Fail();
    int count = args.Count() - 1;
    if (count > CLuaCoroutine::kMaxValues)
    {
        CLuaArgs::Message("Wrong number of returns provided.");
        count = CLuaCoroutine::kMaxValues;
    }
    int32_t values[CLuaCoroutine::kMaxValues] = {};
    for (int i = 0; i < count; ++i)
        values[i] = ReturnValue(args, i + 2);
    // The action takes them as the results of the function it waits in, when it next goes on.
    if (CActorCharacter* character = args.Character(1))
        character->SetActionReturns(count, values);
    return 0;
}

int LuaWaitForClick(lua_State* L)
{
    CLuaArgs args(L, "LuaWaitForClick", "Bad Arguments, expected none");
    if (args.Count() != 0)
        args.Fail();
    if (CLuaCoroutine* caller = args.Caller())
    {
        caller->SetWaitCount(caller->GetWaitCount() + 1);
        caller->SetClickWait(true);
    }
    return args.Suspend();
}

int LuaWait(lua_State* L)
{
    CLuaArgs args(L, "LuaWait");
    if (CLuaCoroutine* caller = args.Caller())
    {
        if (args.Count() == 0)
            caller->SetResumeFlag(true);
        else if (args.Count() == 1 && args.IsNumber(1))
        {
            const float seconds = args.Float(1);
            caller->SetWaitTimer(seconds);
            if (seconds < 0.0f)
                caller->SetResumeFlag(false);
        }
    }
    return args.Suspend();
}

int LuaWaitForCallback(lua_State* L)
{
    CLuaArgs args(L, "LuaWaitForCallback", "Bad Arguments, expected none");
    if (args.Count() != 0)
        args.Fail();
    if (CLuaCoroutine* caller = args.Caller())
        caller->SetWaitCount(caller->GetWaitCount() + 1);
    return args.Suspend();
}

int LuaRandom(lua_State* L)
{
    CLuaArgs args(L, "LuaRandom");
    args.Check(2, 2, "nn");
    const int32_t minimum = args.Int(1);
    const int32_t maximum = args.Int(2);
    if (maximum < minimum)
    {
        CLuaArgs::Message("Expected order of arguments: min value then max value");
        return args.PushInt(0);
    }
    if (maximum == minimum)
        return args.PushInt(minimum);
    Common::CRandom* random = SharedRandom(args);
    if (!random)
        return args.PushInt(minimum);
    // The bounds are compared and spanned as signed numbers: one word is drawn, and a span of
    // every 32-bit value takes the word itself.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maximum) - minimum) + 1u;
    const uint32_t word = random->Rand32();
    const uint32_t offset = span > 0xFFFFFFFFull ? word : static_cast<uint32_t>(word % span);
    return args.PushInt(static_cast<int32_t>(static_cast<uint32_t>(minimum) + offset));
}

int LuaSet(lua_State* L)
{
    CLuaArgs args(L, "LuaSetVar");
    args.Check(2, 2, "s");
    CLuaManager* host = args.Host();
    const char* name = args.Text(1);
    if (!host || !name || !args.IsPresent(2))
        return 0;
    switch (lua_type(L, 2))
    {
    case LUA_TBOOLEAN:
        host->SetBoolVar(name, args.Truth(2));
        break;
    case LUA_TNUMBER:
        host->SetFloatVar(name, args.Float(2));
        break;
    case LUA_TSTRING:
        if (args.IsNumber(2))
            host->SetFloatVar(name, args.Float(2));
        else
            host->SetStringVar(name, args.Text(2));
        break;
    default:
        break;
    }
    return 0;
}

int LuaAssert(lua_State* L)
{
    CLuaArgs args(L, "LuaAssert");
    const char* text = args.Count() == 1 ? args.Text(1, "") : "";
    LogMessage(LOG_POS, "%s", text);
    Common::ShowAssert(text);
    return 0;
}

int LuaLog(lua_State* L)
{
    CLuaArgs args(L, "Log", "Bad Arguments, You probably used a formated string without string.format");
    args.Check(1, 1, "s");
    CLuaBindingContext* context = args.Context();
    const CNetManager* driver = context ? context->GetDriver() : nullptr;
    char line[kLogLine];
    std::snprintf(line, sizeof(line), "Step %d: %s", driver ? driver->GetStepCount() : 0, args.Text(1, ""));
    LogMessage(LOG_POS, "%s", line);
    return 0;
}

int LuaLogTableVar(lua_State* L)
{
    CLuaArgs args(L, "LuaLogTableVar");
    const std::string key = args.IsPresent(1) ? TableVarText(L, 1) : std::string();
    const std::string value = args.IsPresent(2) ? TableVarText(L, 2) : std::string();
    if (!value.empty())
        LogMessage(LOG_POS, "%s: %s", key.c_str(), value.c_str());
    return 0;
}

int LuaRequire(lua_State* L)
{
    CLuaArgs args(L, "LuaRequire");
    args.Check(1, 1, "s");
    const char* path = args.Text(1, "");
    CLuaManager* host = args.Host();
    if (!host || !*path)
        return 0;
    if (!IsDataScriptPath(path))
    {
        LogMessage(LOG_POS, "LuaRequire: '%s' is not a data script", path);
        return 0;
    }
    host->LoadFile(path, nullptr, false);
    return 0;
}

int dkSendCommandResumeCoroutine(lua_State* L)
{
    CLuaArgs args(L, "dkSendCommandResumeCoroutine");
    CLuaCoroutine* caller = args.Caller();
    CLuaBindingContext* context = args.Context();
    if (caller && context)
        QueueResume(context->GetDriver(), caller->GetId());
    return 0;
}

int dkHost(lua_State* L)
{
    CLuaArgs args(L, "dkHost");
    CLuaBindingContext* context = args.Context();
    if (CNetManager* driver = context ? context->GetDriver() : nullptr)
        driver->CreateSession();
    return 0;
}

int dkJoin(lua_State* L)
{
    CLuaArgs args(L, "dkJoin");
    CLuaBindingContext* context = args.Context();
    if (CNetManager* driver = context ? context->GetDriver() : nullptr)
        driver->JoinSession(args.Text(1, ""));
    return 0;
}

int dkShowMsgBoxOk(lua_State* L)
{
    CLuaArgs args(L, "dkShowMsgBoxOk");
    if (!args.Check(2, 3, "ns") && !args.CountIn(2, 3))
        return 0;
    const uint8_t dungeon = args.DungeonByte(1);
    const bool wait = args.Truth(3, true);
    CLuaCoroutine* caller = args.Caller();
    // The caller waits on every peer, so that every peer resumes it in the turn of the OK.
    if (wait && caller)
        caller->SetWaitCount(caller->GetWaitCount() + 1);
    CLuaBindingContext* context = args.Context();
    CMsgBoxOk* box = context ? context->GetMessageBox() : nullptr;
    const bool local = context && (dungeon == kEveryPlayer || dungeon == uint8_t(context->GetLocalDungeon()));
    if (box && local)
    {
        // The addressed player's OK releases the caller, for every player the host's OK.
        const bool releases = dungeon != kEveryPlayer || context->IsLockstepHost();
        const int32_t waiting = wait && caller && releases ? caller->GetId() : -1;
        CNetManager* driver = context->GetDriver();
        box->SetReleaseFunction([driver](int32_t coroutine) { QueueResume(driver, coroutine); });
        box->Show(args.Text(2, ""), waiting, false);
    }
    return wait ? args.Suspend() : 0;
}

int dkAddInGameText(lua_State* L)
{
    CLuaArgs args(L, "dkAddInGameText", "Bad arguments");
    args.Check(3, -1, "nns");
    const int8_t dungeon = args.Dungeon(1);
    const int32_t cell = args.Int(2);
    const char* key = args.Text(3, "");
    const char* values[3] = {};
    int count = 0;
    for (int i = 4; i <= args.Count() && count < 3; ++i)
        values[count++] = args.Text(i, "");
    ZorGui::System* gui = ZorGui::System::GetInstance();
    ZorGui::StringTable none;
    ZorGui::StringTable& texts = gui ? gui->GetStringTable() : none;
    const char* localized = texts.GetText(key);
    const char* format = localized ? localized : key;
    std::string text = args.Count() <= 3 ? std::string(format) : SubstituteTexts(format, values, count);
    if (text.size() > kShortText)
        text.resize(kShortText);
    CLuaBindingContext* context = args.Context();
    if (CActorSession* world = context ? context->GetWorld() : nullptr)
        world->GetHost().AddCellInGameText(dungeon, cell, text.c_str(), kCellTextColour);
    return 0;
}
} // namespace Gnar::LuaBindings
