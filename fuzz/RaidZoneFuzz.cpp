// Fuzz target of a raid zone's saved body: the dungeon base, the raid's and the raid dungeon's
// names in 64 bytes each and the world-map point. Whatever the bytes hold, the names stay within
// their fields, unknown names find no sheet, and the zone writes itself again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "FuzzSupport.h"
#include "SerializedBytes.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/QuietSessionHost.h"

namespace
{
Gnar::CQuietSessionHost& Host()
{
    static Gnar::CQuietSessionHost s_host;
    return s_host;
}

Gnar::CActorSession& World()
{
    static Gnar::CActorSession s_world(Host());
    return s_world;
}

std::string Written(Gnar::CActorRaidZone& zone)
{
    std::string bytes;
    Fuzz::WriteSerialized(zone, bytes);
    return bytes;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CActorRaidZone zone(World());
    zone.Init(nullptr, 3, nullptr, 6);
    seeds.Add("bare", Written(zone));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string copy(reinterpret_cast<const char*>(data), size);
    ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
    ZorRenderer::SerializationManager manager;
    Gnar::CActorRaidZone zone(World());
    manager.SerializeRoot(zone, &stream);
    // Without sheets no name can be found, whatever was read.
    if (zone.GetRaid() || zone.GetRaidDungeon())
        __builtin_trap();
    Written(zone);
    return 0;
}
