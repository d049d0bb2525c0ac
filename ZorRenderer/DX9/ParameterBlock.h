// ParameterBlock: the two recorded effect parameter blocks of one property and shader layout
// (0 the constant buffer's, 1 the dynamic buffer's), from one process-wide pool used only on
// the render thread.
#pragma once

#include <cstdint>

#include "Platform/Gpu/GpuEffect.h"

namespace ZorRenderer
{
struct ParameterBlock
{
    // Not recorded yet.
    static constexpr Platform::Gpu::ParameterBlockHandle kNone = 0;
    // Recorded, with nothing to bind (a buffer the shader reads nothing of).
    static constexpr Platform::Gpu::ParameterBlockHandle kEmpty = 0xFFFFFFFFu;

    Platform::Gpu::ParameterBlockHandle blocks[2] = {kNone, kNone};
    // The effect the blocks belong to.
    Platform::Gpu::IGpuEffect* effect = nullptr;
    // The shader layout key the blocks were recorded for.
    uint32_t layoutKey = 0;

    bool IsRecorded(int index) const { return blocks[index] != kNone; }
    // Deletes one block in its effect; it is then not recorded.
    void Delete(int index);
    // Replays both recorded blocks; false when a replay fails.
    bool Apply() const;

    static ParameterBlock* Take();
    // Deletes both blocks and returns the pair to the pool.
    static void Return(ParameterBlock* pair);
    static size_t GetInUseCount();
};
} // namespace ZorRenderer
