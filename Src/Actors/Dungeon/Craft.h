// CCraft: one production order of a crafter's queue: what it makes, where, its three order
// arguments, the room producing it (0 while it waits), its order id and the queue's image.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CCraft
{
public:
    static constexpr int kIconSize = 32;

    // The saved fields in order: room type, kind, recipe id, the three arguments (int32 each),
    // room and id (int16 each). The icon is rebuilt by the crafter after reading.
    void Serialize(ZorRenderer::Serializer s);
    // The image name, cut to 31 characters.
    void SetIcon(const char* icon);
    const char* GetIcon() const { return m_szIcon; }

    int32_t m_iRoomType = 0;
    int32_t m_iKind = 0;
    int32_t m_iRecipeId = 0;
    // For a room build the request id, for an upgrade the unit.
    int32_t m_iExtraA = 0;
    // For a room build 1 once the build has started.
    int32_t m_iExtraB = 0;
    // For a trap the trap placed for the order.
    int32_t m_iExtraC = 0;
    uint16_t m_uRoom = 0;
    int16_t m_iId = 0;

private:
    char m_szIcon[kIconSize] = {};
};
} // namespace Gnar
