// Fuzz target: a saved cell grid read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Navigation/NavMap.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// An 8 x 8 grid with a rock column, written by the game.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder folder("navmapseeds");
    Gnar::CNavMap grid;
    grid.Create(8, 8);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        grid.GetCell(i)->m_uFlags = (i % 8 == 4 && i / 8 < 6) ? 0 : Gnar::Navigable;
    grid.UpdateWallDistance(0, 8, 0, 8);
    const std::string path = folder / "grid.bin";
    ZorRenderer::IOSTreamDiskNoPackage out;
    ZorRenderer::SerializationManager manager;
    if (!out.OpenWrite(path.c_str()) || !manager.SerializeRoot(grid, &out) || !out.Close())
        std::abort();
    seeds.Add("grid.bin", Fuzz::ReadFile(path));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    Gnar::CNavMap grid;
    if (manager.SerializeRoot(grid, &stream))
    {
        // A grid that was accepted must hold only zones of its list.
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            if (grid.GetCell(i)->m_iZone >= grid.GetZoneCount())
                __builtin_trap();
    }
    return 0;
}
