// Fuzz target: one squad's saved record read into a world of the sample scenario, as the
// world's read makes each squad; a read squad must save again, and a refused one leaves nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/OwnedRecord.h"
#include "fuzz/SampleWorld.h"

using namespace Gnar;

namespace
{
std::string WriteSquad(CActorSquad& squad, CActorSession& world)
{
    return Fuzz::TOwnedRecord<CActorSquad>::Write(squad, world);
}

// An empty squad, one with a pet and aggro, and one with a leader and members (whose records
// follow the squad's, which a read of the squad alone refuses).
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Fuzz::SSampleWorld sample;
    if (!sample.Init())
        std::abort(); // the sample data changed: the seeds would be worthless
    CActorSession& world = *sample.world;
    CActorSquad* empty = world.CreateSquad(1, 0);
    CActorSquad* full = world.CreateSquad(1, 1);
    if (!empty || !full)
        std::abort();
    seeds.Add("empty", WriteSquad(*empty, world));
    empty->SetPet("Bat.squadpet");
    empty->SetDefaultAction("SquadGuard");
    seeds.Add("pet", WriteSquad(*empty, world));
    for (int i = 0; i < 3; ++i)
        if (CActorCharacter* unit = world.SpawnCharacter(1, 45 + i, "Imp.character", 1, 0, true))
            full->AddMember(*unit);
    for (int i = 0; i < 3; ++i)
        world.Step(50.0f);
    seeds.Add("members", WriteSquad(*full, world));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Fuzz::FuzzOwnedRecord<CActorSquad>(data, size, [](CActorSquad* squad) { delete squad; });
}
