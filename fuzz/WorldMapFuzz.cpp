// Fuzz target of the world map's saved record: the sheet's name in 32 bytes, the points as
// 48-byte records, the travels as 20-byte records and the five dungeon points. Whatever the
// bytes hold, a map keeps at most 25 points and 1024 travels, a refused read keeps each list as
// it was or nothing of it, and a map that read writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "FuzzSupport.h"
#include "SerializedBytes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/QuietSessionHost.h"
#include "Src/WorldMap/WorldMap.h"
#include "Src/WorldMap/WorldMapPlane.h"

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

// A map of two players and a raid laid out from the seed, with two squads on the way.
std::unique_ptr<Gnar::CWorldMap> LaidOut(uint32_t seed)
{
    auto map = std::make_unique<Gnar::CWorldMap>(World());
    map->SetSurface(std::make_unique<Gnar::CWorldMapPlane>());
    Gnar::CWorldMap::SLayout layout;
    layout.m_iPlayerCount = 2;
    layout.m_iRaidLevel = 2;
    layout.m_aRaids.Add({3, 1, 7});
    Common::CRandom random;
    random.Seed(seed);
    map->GeneratePoints(layout, random);
    map->StartTravel(0, 1, 2);
    map->StartTravel(1, 2, 0);
    map->UpdateTravel(2);
    return map;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CWorldMap bare(World());
    seeds.Add("bare", Fuzz::Serialized(bare));
    seeds.Add("laid_out", Fuzz::Serialized(*LaidOut(11)));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

bool SamePoints(const Gnar::CWorldMap& a, const Gnar::CWorldMap& b)
{
    if (a.GetPointCount() != b.GetPointCount())
        return false;
    for (uint32_t id = 0; id < uint32_t(a.GetPointCount()); ++id)
        if (!(a.GetPoint(id) == b.GetPoint(id)))
            return false;
    return true;
}

// The laid-out maps' travels are those of squads 1 and 2.
bool SameTravels(const Gnar::CWorldMap& a, const Gnar::CWorldMap& b)
{
    return a.GetTravelCount() == b.GetTravelCount() && a.GetSquad(1) == b.GetSquad(1) &&
           a.GetSquad(2) == b.GetSquad(2);
}

bool Read(Gnar::CWorldMap& map, std::string bytes)
{
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    manager.SetOwner(&World());
    return manager.SerializeRoot(map, &stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Gnar::CWorldMap> map = LaidOut(5);
    const std::unique_ptr<Gnar::CWorldMap> before = LaidOut(5);
    if (!Read(*map, input))
    {
        // A refused read keeps each list as it was or nothing of it.
        if (map->GetPointCount() != 0 && !SamePoints(*map, *before))
            __builtin_trap();
        if (map->GetTravelCount() != 0 && !SameTravels(*map, *before))
            __builtin_trap();
        return 0;
    }
    if (map->GetPointCount() > Gnar::CWorldMap::kMaxSavedPoints ||
        map->GetTravelCount() > Gnar::CWorldMap::kMaxSavedTravels)
        __builtin_trap();
    // Without sheets no name finds one.
    if (map->GetSheet())
        __builtin_trap();
    // Every read is a copy, whatever id the bytes name.
    for (uint32_t id = 0; id <= uint32_t(map->GetPointCount()); ++id)
        (void)map->GetPoint(id);
    map->UpdateTravel(map->GetSquad(1).squadId);
    const std::string again = Fuzz::Serialized(*map);
    Gnar::CWorldMap second(World());
    if (!Read(second, again) || Fuzz::Serialized(second) != again)
        __builtin_trap();
    return 0;
}
