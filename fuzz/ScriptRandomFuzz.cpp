// Fuzz target: the arguments a script hands math.random, which draws from the game's
// synchronised generator. The input is up to four arguments, each a kind byte and its bytes:
// a number (eight bytes of a double), a string (a length byte and its bytes), a boolean or nil.
// A draw that succeeds lies in its interval; a call that fails takes no word of the generator.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/Random.h"
#include "Src/Lua/LuaManager.h"
#include "fuzz/FuzzSupport.h"
#include "lauxlib.h"

namespace
{
constexpr uint32_t kSeed = 4099u;

enum EKind : uint8_t
{
    KindNumber = 0,
    KindString = 1,
    KindBoolean = 2,
    KindNil = 3,
};

const Fuzz::CScratchFolder& Folder()
{
    static const Fuzz::CScratchFolder s_folder("scriptrandom");
    static const bool s_entered = [] { return chdir(s_folder.Path().c_str()) == 0; }();
    (void)s_entered;
    return s_folder;
}

std::string Number(double value)
{
    std::string bytes(1, char(KindNumber));
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return bytes;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("unit", std::string());
    seeds.Add("upto6", Number(6.0));
    seeds.Add("between", Number(-3.0) + Number(3.0));
    seeds.Add("empty", Number(4.0) + Number(3.0));
    seeds.Add("huge", Number(1e300));
    seeds.Add("widest", Number(-2147483647.0) + Number(2147483647.0));
    seeds.Add("text", std::string{char(KindString), 2, '1', '0'});
    seeds.Add("three", Number(1.0) + Number(2.0) + std::string(1, char(KindNil)));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// Pushes the arguments the input holds; their count. Numbers are also kept for the check.
int PushArguments(lua_State* L, const uint8_t* data, size_t size, double (&numbers)[4], bool& allNumbers)
{
    int count = 0;
    size_t at = 0;
    allNumbers = true;
    while (at < size && count < 4)
    {
        const uint8_t kind = data[at++] % 4;
        if (kind == KindNumber)
        {
            double value = 0.0;
            if (size - at < sizeof(value))
                break;
            std::memcpy(&value, data + at, sizeof(value));
            at += sizeof(value);
            lua_pushnumber(L, value);
            numbers[count] = value;
        }
        else if (kind == KindString)
        {
            size_t length = 0;
            if (at < size)
            {
                length = data[at];
                ++at;
                length = std::min(length, size - at);
            }
            lua_pushlstring(L, reinterpret_cast<const char*>(data + at), length);
            at += length;
            allNumbers = false;
        }
        else if (kind == KindBoolean)
        {
            lua_pushboolean(L, at < size && (data[at++] & 1));
            allNumbers = false;
        }
        else
        {
            lua_pushnil(L);
            allNumbers = false;
        }
        ++count;
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fuzz::CScratchFolder& folder = Folder();
    Common::CRandom random;
    random.Seed(kSeed);
    Gnar::CLuaManager manager;
    manager.SetRandom(&random);
    if (!manager.StartLua((folder / "user").c_str()))
        return 0;
    lua_State* L = manager.GetState();
    lua_getglobal(L, "math");
    lua_getfield(L, -1, "random");
    lua_remove(L, -2);
    double numbers[4] = {};
    bool allNumbers = true;
    const int count = PushArguments(L, data, size, numbers, allNumbers);
    const int index = random.GetIndex();
    if (lua_pcall(L, count, 1, 0) != 0)
    {
        // A refused call draws nothing.
        if (random.GetIndex() != index)
            std::abort();
        return 0;
    }
    const double drawn = lua_tonumber(L, -1);
    if (count == 0 && !(drawn >= 0.0 && drawn < 1.0))
        std::abort();
    if (count > 0 && allNumbers)
    {
        // A bound is made whole the way Lua makes it; the draw lies between the whole bounds.
        const double high = std::nearbyint(numbers[count - 1]);
        const double low = count == 2 ? std::nearbyint(numbers[0]) : 1.0;
        if (!(drawn >= std::floor(low) - 1.0 && drawn <= std::ceil(high) + 1.0) || drawn != std::floor(drawn))
            std::abort();
    }
    return 0;
}
