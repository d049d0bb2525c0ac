// The parameter-block pairs and their pool.
#include "ZorRenderer/DX9/ParameterBlock.h"

#include "Common/Utils/ObjectPool.h"

namespace ZorRenderer
{
namespace
{
using BlockPool = Common::CObjectPool<ParameterBlock, Common::CPoolGrowthConstantN<1024>>;

BlockPool& GetPool()
{
    // Built on the first call and shared by the later ones.
    static BlockPool s_pool;
    return s_pool;
}
} // namespace

void ParameterBlock::Delete(int index)
{
    // The two marker values are not handles of the effect, so they are only overwritten.
    if (blocks[index] != kNone && blocks[index] != kEmpty && effect)
        effect->DeleteParameterBlock(blocks[index]);
    blocks[index] = kNone;
}

bool ParameterBlock::Apply() const
{
    bool applied = true;
    // A failed replay does not stop the loop, so the second block is still tried. A pair with
    // nothing recorded gives true; a real block without an effect gives false.
    for (const Platform::Gpu::ParameterBlockHandle block : blocks)
        if (block != kNone && block != kEmpty)
            applied &= effect && effect->ApplyParameterBlock(block);
    return applied;
}

ParameterBlock* ParameterBlock::Take()
{
    return GetPool().Allocate(__FILE__, __LINE__);
}

void ParameterBlock::Return(ParameterBlock* pair)
{
    if (!pair)
        return;
    // The blocks go first, while the pair still names the effect that holds them.
    pair->Delete(0);
    pair->Delete(1);
    GetPool().Free(pair);
}

size_t ParameterBlock::GetInUseCount()
{
    return GetPool().GetInUseCount();
}
} // namespace ZorRenderer
