// Fuzz target: a saved cell grid read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Navigation/NavMap.h"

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
