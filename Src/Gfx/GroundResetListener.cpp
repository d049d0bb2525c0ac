// CGroundResetListener: the grounds' listeners by ground, and a reset's chunk uploads.
#include "Src/Gfx/GroundResetListener.h"

#include <map>
#include <memory>

#include "Src/Gfx/Ground.h"

namespace Gnar::Gfx
{
namespace
{
std::map<const CGround*, std::unique_ptr<CGroundResetListener>>& Listeners()
{
    static std::map<const CGround*, std::unique_ptr<CGroundResetListener>> s_listeners;
    return s_listeners;
}

// Chunks on a side of the ground: whole chunks, a part of one counting as one.
int32_t ChunksAlong(uint32_t side)
{
    constexpr uint32_t kChunkSide = uint32_t(CGround::kChunkCells) * CGround::kCellSize;
    return int32_t((side + kChunkSide - 1) / kChunkSide);
}
} // namespace

void CGroundResetListener::Join(const CGround& ground)
{
    auto& listeners = Listeners();
    if (listeners.find(&ground) == listeners.end())
        listeners.emplace(&ground, std::make_unique<CGroundResetListener>(ground));
}

void CGroundResetListener::Leave(const CGround& ground)
{
    Listeners().erase(&ground);
}

const CGroundResetListener* CGroundResetListener::Find(const CGround& ground)
{
    const auto found = Listeners().find(&ground);
    return found == Listeners().end() ? nullptr : found->second.get();
}

void CGroundResetListener::OnDeviceReset()
{
    m_iUploadedChunks += ChunksAlong(m_ground.GetWidth()) * ChunksAlong(m_ground.GetHeight());
}
} // namespace Gnar::Gfx
