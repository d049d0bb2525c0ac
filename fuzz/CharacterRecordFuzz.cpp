// Fuzz target: one unit's saved record read into a world of the sample scenario, as the world's
// read makes each unit; a read unit must save again, and a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/OwnedRecord.h"
#include "fuzz/SampleWorld.h"

using namespace Gnar;

namespace
{
std::string WriteUnit(CActorCharacter& unit, CActorSession& world)
{
    return Fuzz::TOwnedRecord<CActorCharacter>::Write(unit, world);
}

// A plain unit, one with effects, fx and a changed weapon, and the sample avatar with its lord body.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Fuzz::SSampleWorld sample;
    if (!sample.Init())
        std::abort(); // the sample data changed: the seeds would be worthless
    CActorSession& world = *sample.world;
    CActorCharacter* imp = world.SpawnCharacter(1, 45, "Imp.character", 1, 0, true);
    CActorCharacter* avatar = world.SpawnCharacter(1, 5, "Avatar.character", 1, 0, true);
    if (!imp || !avatar)
        std::abort();
    seeds.Add("imp", WriteUnit(*imp, world));
    for (int i = 0; i < 5; ++i)
        world.Step(50.0f);
    imp->AddFxId(3);
    imp->AddSkinEffect(1.0f, 0.5f, 0.25f, 1.0f, 1, 0.5f);
    imp->SetCombatTarget({CActorCharacter::STarget::Character, avatar->GetId()});
    imp->AttachToRoomProp(1, 40, 1, 2, "seat");
    seeds.Add("imp-stepped", WriteUnit(*imp, world));
    seeds.Add("avatar", WriteUnit(*avatar, world));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Fuzz::FuzzOwnedRecord<CActorCharacter>(data, size,
                                                  [](CActorCharacter* unit)
                                                  {
                                                      unit->Release();
                                                      delete unit;
                                                  });
}
