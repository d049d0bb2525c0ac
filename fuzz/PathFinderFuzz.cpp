// Fuzz target: a saved path-finding queue read from arbitrary bytes, then searched on, in a
// world of one small dungeon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/PathFinder.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// Dungeon 1 is an 8 x 8 grid of floor with a rock column; no characters, gateways or fog.
class CFuzzWorld : public Gnar::INavigationWorld
{
public:
    CFuzzWorld()
    {
        m_grid.Create(8, 8);
        // Cells run row by row, so i % 8 is the column and i / 8 the row. Cells 4, 12, 20, 28, 36
        // and 44 are rock; 52 and 60 stay open, which leaves the two halves joined through the
        // last two rows.
        for (int32_t i = 0; i < m_grid.GetCellCount(); ++i)
            m_grid.GetCell(i)->m_uFlags = (i % 8 == 4 && i / 8 < 6) ? 0 : Gnar::Navigable;
        // Has to follow the loop, because wall distances depend on which cells are navigable.
        m_grid.UpdateWallDistance(0, 8, 0, 8);
    }
    // A saved request can name any dungeon number; all but 1 get a null grid.
    Gnar::CNavMap* GetDungeonGrid(int32_t dungeon) override { return dungeon == 1 ? &m_grid : nullptr; }
    int32_t GetDungeonTeam(int32_t) override { return 0; }
    int32_t GetGatewayCell(int32_t, int32_t) override { return 7; }
    bool IsFogOfWarCreated() override { return false; }
    Gnar::CPlayerFogOfWar* GetFogOfWar(int32_t) override { return nullptr; }
    // No id finds a character, so the character getters below ignore their argument and return
    // fixed values.
    Gnar::CActorCharacter* FindCharacter(uint16_t) override { return nullptr; }
    Gnar::CNavCell* GetCharacterCell(const Gnar::CActorCharacter*) override { return nullptr; }
    int32_t GetCharacterZone(const Gnar::CActorCharacter*) override { return 0; }
    Common::FixedVector3 GetCharacterPosition(const Gnar::CActorCharacter*) override { return {}; }
    int32_t GetCharacterDungeon(const Gnar::CActorCharacter*) override { return 0; }
    int32_t GetCharacterTeam(const Gnar::CActorCharacter*) override { return 0; }
    uint32_t GetCharacterStateFlags(const Gnar::CActorCharacter*) override { return 0; }
    Gnar::CPathFindRequest* GetCharacterRequest(const Gnar::CActorCharacter*) override { return nullptr; }
    void SetCharacterPathReady(Gnar::CActorCharacter*, bool) override {}

private:
    Gnar::CNavMap m_grid;
};

// Built on first use and then shared by the seed writer and every input.
CFuzzWorld& World()
{
    static CFuzzWorld s_world;
    return s_world;
}

// An empty searcher, and one with two requests queued across the rock column.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    // Set before any finder exists and cleared once the last one is gone.
    Gnar::SetNavigationWorld(&World());
    const Fuzz::CScratchFolder folder("pathfinderseeds");
    for (const int queued : {0, 2})
    {
        Gnar::CPathFinder finder;
        std::vector<Gnar::CPathFindRequest*> requests;
        for (int i = 0; i < queued; ++i)
        {
            requests.push_back(finder.AllocateRequest());
            // Request 0 goes from cell 0 to 7 and request 1 from 8 to 15. Column 4 is rock in both
            // rows, so a route has to go down to row 6 and back up.
            finder.SubmitRequest(uint16_t(i + 1), 1, requests.back(), 1.0f, 8 * i, 1, 7 + 8 * i);
        }
        const std::string name = "queue" + std::to_string(queued) + ".bin";
        const std::string path = folder / name;
        ZorRenderer::IOSTreamDiskNoPackage out;
        ZorRenderer::SerializationManager manager;
        // The file is closed before it is read back, so nothing written is still held in the
        // stream.
        if (!out.OpenWrite(path.c_str()) || !manager.SerializeRoot(finder, &out) || !out.Close())
            std::abort();
        seeds.Add(name, Fuzz::ReadFile(path));
        // Cancelled only now, since the queue had to hold the requests while it was saved.
        for (Gnar::CPathFindRequest* request : requests)
            finder.CancelRequest(request);
    }
    Gnar::SetNavigationWorld(nullptr);
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::SetNavigationWorld(&World());
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    Gnar::CPathFinder finder;
    if (!manager.SerializeRoot(finder, &stream))
        return 0;
    // The read requests belong to no unit here: keep them, search, then free them.
    Common::TArray<Gnar::CPathFindRequest*> requests = finder.GetQueue();
    // The step limit ends the run even if the bytes describe a queue that does not empty within 64
    // updates.
    for (int step = 0; step < 64 && !finder.GetQueue().IsEmpty(); ++step)
        finder.Update();
    // The saved queue may list one request several times, and freeing it twice would corrupt the
    // heap. A queue of A, B, A becomes A, B.
    Common::TArray<Gnar::CPathFindRequest*> distinct;
    for (Gnar::CPathFindRequest* request : requests)
        if (distinct.Find(request) < 0)
            distinct.Add(request);
    // Works from the copy taken before the search, so requests that have since left the queue are
    // freed too.
    Gnar::DeletePathFindRequests(distinct);
    return 0;
}
