// CStateCameraFollow: the camera mode that follows a dungeon (a cut-scene zone while its scene
// plays).
#pragma once

#include <cstdint>

#include "Src/Game/State.h"

namespace Gnar
{
class CStateCameraFollow : public CState
{
public:
    explicit CStateCameraFollow(int32_t dungeon) : m_iDungeon(dungeon) {}
    int32_t GetDungeon() const { return m_iDungeon; }

private:
    int32_t m_iDungeon;
};
} // namespace Gnar
