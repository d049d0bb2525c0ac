// CGroundResetListener: a ground's place in the device-reset ring. A ground joins the ring when
// it is first built and leaves it when destroyed (the ground keeps no member for it: its
// listener lives beside it, found by the ground). After a reset the frame calls the listener,
// which uploads every chunk of the ground again; without a mesh an upload only counts.
#pragma once

#include <cstdint>

#include "Src/Gfx/DeviceResetCallback.h"

namespace Gnar::Gfx
{
class CGround;

class CGroundResetListener : public CDeviceResetCallback
{
public:
    explicit CGroundResetListener(const CGround& ground) : m_ground(ground) {}

    // Joins the ring for the ground when it is not in it yet.
    static void Join(const CGround& ground);
    // Leaves the ring; nothing for a ground that is not in it.
    static void Leave(const CGround& ground);
    // The ground's listener, null when the ground is not in the ring.
    static const CGroundResetListener* Find(const CGround& ground);

    void OnDeviceReset() override;
    const CGround& GetGround() const { return m_ground; }
    // Chunk uploads the resets made, every chunk once a reset.
    int32_t GetUploadedChunkCount() const { return m_iUploadedChunks; }

private:
    const CGround& m_ground;
    int32_t m_iUploadedChunks = 0;
};
} // namespace Gnar::Gfx
