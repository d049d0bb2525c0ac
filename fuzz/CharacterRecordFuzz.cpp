// Fuzz target: one unit's saved record read into a world of the sample scenario, as the world's
// read makes each unit; a read unit must save again, and a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SampleWorld.h"

using namespace Gnar;

namespace
{
// A unit behind a pointer, as the world's unit array holds it.
struct SUnitRoot
{
    CActorCharacter* m_pUnit = nullptr;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pUnit); }
};

bool Transfer(SUnitRoot& root, CActorSession& world, ZorRenderer::IOSTreamBase& stream)
{
    ZorRenderer::SerializationManager manager;
    manager.SetOwner(&world);
    return manager.SerializeRoot(root, &stream);
}

std::string WriteUnit(CActorCharacter& unit, CActorSession& world)
{
    SUnitRoot root{&unit};
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    if (!Transfer(root, world, out))
        return {};
    out.SwitchToReading();
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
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

// The session host's application object starts SDL, which under a display opens libdbus for the
// screen saver: that connection lives as long as the program and is never freed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::SSampleWorld* sample = []
    {
        auto* made = new Fuzz::SSampleWorld();
        if (!made->Init())
            std::abort();
        return made;
    }();
    CActorSession& world = *sample->world;
    const int32_t units = world.GetCharacters().Count();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    SUnitRoot root;
    const bool read = Transfer(root, world, in);
    if ((!read && root.m_pUnit) || world.GetCharacters().Count() != units)
        std::abort(); // a refused record left something, or a read one joined the world
    if (!root.m_pUnit)
        return 0; // refused, or a null reference
    if (WriteUnit(*root.m_pUnit, world).empty())
        std::abort(); // a read unit must save again
    root.m_pUnit->Release();
    delete root.m_pUnit;
    return 0;
}
