// Fuzz target: a saved build order (a room or a hall order, by class id) read from arbitrary
// bytes, with no world to resolve its cells in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Game/GameFactories.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SerializedBytes.h"

namespace
{
// What a player dungeon keeps of an order: a pointer saved with its class id.
struct SSavedOrder
{
    Gnar::CBuildRequest* m_pRequest = nullptr;
    ~SSavedOrder() { delete m_pRequest; }
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pRequest); }
};

void RegisterOrders()
{
    static const bool s_registered = []
    {
        Gnar::RegisterGameFactories();
        return true;
    }();
    (void)s_registered;
}

std::string WriteOrder(Gnar::CBuildRequest* request)
{
    SSavedOrder saved;
    saved.m_pRequest = request;
    return Fuzz::Serialized(saved);
}

// A hall order and a room order as the game writes them.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    RegisterOrders();
    auto* hall = new Gnar::CHallBuildRequest();
    hall->SetVestibule(true);
    hall->SetRequestId(4);
    seeds.Add("hall.bin", WriteOrder(hall));
    auto* room = new Gnar::CRoomBuildRequest();
    room->SetAngle(90);
    room->SetRoomId(3);
    seeds.Add("room.bin", WriteOrder(room));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterOrders();
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    SSavedOrder saved;
    // Without a grid no cell can be read back: an accepted order names none.
    if (manager.SerializeRoot(saved, &stream) && saved.m_pRequest &&
        (saved.m_pRequest->GetStartCell() || saved.m_pRequest->GetEndCell() ||
         saved.m_pRequest->GetCurrentCell()))
        __builtin_trap();
    return 0;
}
