// Fuzz target: the script functions of the game called with what a script may hand them. A
// sample world (the small scenario with two units in each player dungeon, a room and a build
// order) stands behind a script host; each call of the input names a function by its place
// in the registration and gives up to seven arguments: numbers (NaN, infinities and huge ids
// too), short or long strings, tables, booleans and nil. The calls run in a thread of their own,
// so the functions that suspend may; none may crash the game.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavMap.h"
#include "fuzz/SampleDatabases.h"
#include "tests/Src/Session/SessionTestHost.h"

using namespace Gnar;

namespace
{
constexpr int kMaxArguments = 7;
constexpr size_t kLongString = 300;

enum EKind : uint8_t
{
    KindNumber = 0,
    KindSmall,
    KindNaN,
    KindInfinity,
    KindHuge,
    KindString,
    KindLongString,
    KindTable,
    KindBoolean,
    KindNil,
    KindCount
};

// A script host that keeps the names of the functions it registers, in order.
class CNamingHost : public CLuaManager
{
public:
    void RegisterHook(lua_State*, const char* name, lua_CFunction) override { m_kNames.push_back(name); }
    std::vector<std::string> m_kNames;
};

struct SWorld
{
    SWorld() : folder("luabindings")
    {
        Fuzz::WriteSampleDatabases(folder);
        if (chdir(folder.Path().c_str()) != 0)
            std::abort();
        language.Init("en");
        sheets.Init(&language);
        host.m_pSheets = &sheets;
        world = std::make_unique<CActorSession>(host);
        world->Init(GetSheet<CDataSheet_Scenario>(&sheets, "SmallDungeon.scenario"), 1, false);
        for (int i = 0; i < 4; ++i)
            world->SpawnCharacter(static_cast<int8_t>(1 + i % 2), 1 + i, "Imp.character",
                                  static_cast<int8_t>(1 + i % 2), 0, 0);
        if (CActorDungeon* dungeon = world->GetDungeon(1); dungeon && dungeon->GetGrid())
            dungeon->AddRoom(new CActorRoom(*world, 1, "kitchen.room", {0.0f, 0.0f, 0.0f, 1.0f},
                                            dungeon->GetGrid()->CellToPosition(3, 3).ToVector3()),
                             CActorDungeon::kNewRoomId);
        lua.SetRandom(&host.GetRandom());
        host.SetScripts(&lua);
        lua.StartLua("");
        context = std::make_unique<CLuaBindingContext>(*world);
        context->Attach(&lua);
    }
    // The world goes first: its units leave their squads through the scripts, which need the host.
    ~SWorld()
    {
        world.reset();
        host.SetScripts(nullptr);
        context.reset();
    }
    SWorld(const SWorld&) = delete;
    SWorld& operator=(const SWorld&) = delete;
    Fuzz::CScratchFolder folder;
    LanguageContext language;
    DataSheetManager sheets;
    SessionTest::CTestHost host;
    std::unique_ptr<CActorSession> world;
    CNamingHost lua;
    std::unique_ptr<CLuaBindingContext> context;
};

SWorld& World()
{
    static SWorld s_world;
    return s_world;
}

// Pushes one argument of the input at `at`; false when the input ends first.
bool PushArgument(lua_State* L, const uint8_t* data, size_t size, size_t& at)
{
    if (at >= size)
        return false;
    switch (data[at++] % KindCount)
    {
    case KindNumber:
    {
        double value = 0.0;
        if (size - at < sizeof(value))
            return false;
        std::memcpy(&value, data + at, sizeof(value));
        at += sizeof(value);
        lua_pushnumber(L, value);
        return true;
    }
    case KindSmall:
        if (at >= size)
            return false;
        lua_pushnumber(L, static_cast<int8_t>(data[at++]) * 0.5);
        return true;
    case KindNaN:
        lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN());
        return true;
    case KindInfinity:
        lua_pushnumber(L, (at < size && (data[at++] & 1)) ? -HUGE_VAL : HUGE_VAL);
        return true;
    case KindHuge:
        lua_pushnumber(L, (at < size && (data[at++] & 1)) ? 65537.0 : 1e300);
        return true;
    case KindString:
    {
        const size_t length = at < size ? data[at++] % 32 : 0;
        const size_t available = length < size - at ? length : size - at;
        lua_pushlstring(L, reinterpret_cast<const char*>(data + at), available);
        at += available;
        return true;
    }
    case KindLongString:
        lua_pushstring(L, (std::string(kLongString, 'k') + "%s%d%n%%").c_str());
        return true;
    case KindTable:
        lua_newtable(L);
        return true;
    case KindBoolean:
        lua_pushboolean(L, at < size && (data[at++] & 1));
        return true;
    default:
        lua_pushnil(L);
        return true;
    }
}

// A call of the named function with the arguments, each a kind byte and its bytes.
std::string Call(uint16_t function, const std::string& arguments)
{
    std::string bytes;
    bytes.push_back(static_cast<char>(function & 0xFF));
    bytes.push_back(static_cast<char>(function >> 8));
    bytes.push_back(static_cast<char>(arguments.size() / 2));
    return bytes + arguments;
}

std::string SmallNumber(int8_t twice)
{
    return std::string{char(KindSmall), char(twice)};
}

// A call of the function of that name with count arguments, as bytes.
std::string CallNamed(const std::string& name, int count, const std::string& arguments)
{
    const std::vector<std::string>& names = World().lua.m_kNames;
    const auto found = std::find(names.begin(), names.end(), name);
    const uint16_t function = static_cast<uint16_t>(found - names.begin());
    std::string bytes{char(function & 0xFF), char(function >> 8), char(count)};
    return bytes + arguments;
}

std::string Number(double value)
{
    std::string bytes{char(KindNumber)};
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return bytes;
}

std::string Text(const std::string& text)
{
    return std::string{char(KindString), char(text.size())} + text;
}

// A squad of the first units, its skill, a transport order and its worker, and sounds.
std::string SquadItemSoundCalls()
{
    const std::string yes{char(KindBoolean), 1};
    return CallNamed("dkCreateSquad", 1, SmallNumber(2)) +
           CallNamed("dkSetCharacterSquad", 2, SmallNumber(2) + SmallNumber(0)) +
           CallNamed("dkLaunchSquadSkill", 5,
                     yes + Text("AISquad") + SmallNumber(4) + SmallNumber(0) + SmallNumber(6)) +
           CallNamed("dkGetSquadMostAggro", 2, SmallNumber(0) + SmallNumber(2)) +
           CallNamed("dkCreateTransportRequest", 5,
                     Text("AISquad") + SmallNumber(2) + SmallNumber(10) + SmallNumber(-2) + SmallNumber(8)) +
           CallNamed("dkRegisterItemWorker", 2, SmallNumber(2) + SmallNumber(2)) +
           CallNamed("dkWaitRequestResume", 3, SmallNumber(2) + SmallNumber(2) + SmallNumber(2)) +
           CallNamed("dkDropOffItem", 3, SmallNumber(2) + SmallNumber(2) + yes) +
           CallNamed("dkPlay3DSoundCell", 3, Text("hum") + SmallNumber(2) + SmallNumber(10)) +
           CallNamed("dkStop3DSound", 1, SmallNumber(-2));
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::vector<std::string>& names = World().lua.m_kNames;
    for (uint16_t i = 0; i < names.size(); i += 7)
        seeds.Add("call" + std::to_string(i),
                  Call(i, SmallNumber(2) + SmallNumber(4)) +
                      Call(uint16_t(i + 1), std::string{char(KindNaN), char(KindNil)}));
    seeds.Add("strings", Call(0, std::string{char(KindLongString), char(KindTable)}) +
                             Call(5, std::string{char(KindString), 3, 'a', 'b', 'c', char(KindHuge), 1}));
    seeds.Add("squads_items_sounds", SquadItemSoundCalls());
    // Reaches at the ends of the integers, around the first units.
    seeds.Add(
        "wide_reaches",
        CallNamed("dkGetOppositeDirectionCell", 3, SmallNumber(2) + SmallNumber(4) + Number(-2147483648.0)) +
            CallNamed("dkGetRandomCell", 4,
                      SmallNumber(2) + SmallNumber(20) + Number(2147483647.0) + SmallNumber(2)));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SWorld& world = World();
    lua_State* L = world.lua.GetState();
    const std::vector<std::string>& names = world.lua.m_kNames;
    if (names.empty())
        std::abort();
    size_t at = 0;
    while (size - at >= 3)
    {
        const uint16_t index = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        const int wanted = data[at + 2] % (kMaxArguments + 1);
        at += 3;
        lua_State* thread = lua_newthread(L);
        lua_getglobal(thread, names[index % names.size()].c_str());
        int count = 0;
        while (count < wanted && PushArgument(thread, data, size, at))
            ++count;
        lua_resume(thread, count);
        lua_settop(L, 0);
    }
    return 0;
}
