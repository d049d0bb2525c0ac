// CStateCameraFollow: the camera that follows a unit, or stands fixed over a cell of a dungeon's
// grid (cell 0: none), at a height; or, made with a dungeon alone, follows that dungeon (a
// cut-scene zone while its scene plays). With look only the eye stays and turns to the unit.
#pragma once

#include <cstdint>

#include "Src/Actors/Camera/States/StateCameraScripted.h"

namespace Gnar
{
class CActorSession;

class CStateCameraFollow : public CStateCameraScripted
{
public:
    explicit CStateCameraFollow(int32_t dungeon) : m_iDungeon(static_cast<int8_t>(dungeon)) {}
    // The world whose unit or cell it follows (not owned; it lets go when the world goes).
    CStateCameraFollow(CActorSession* world, uint16_t character, int8_t dungeon, int32_t cell, float height,
                       bool userControl, bool lookOnly)
        : m_pWorld(world), m_uCharacter(character), m_iDungeon(dungeon), m_iCell(cell), m_fHeight(height),
          m_bUserControl(userControl), m_bLookOnly(lookOnly)
    {
    }

    void Enter(CState* pPrevious) override;
    int Update(const float* pFrameMs) override;

    int32_t GetDungeon() const { return m_iDungeon; }
    uint16_t GetCharacter() const { return m_uCharacter; }
    int32_t GetCell() const { return m_iCell; }
    float GetHeight() const { return m_fHeight; }
    bool HasUserControl() const { return m_bUserControl; }
    bool IsLookOnly() const { return m_bLookOnly; }
    CActorSession* GetWorld() const { return m_pWorld; }
    void SetWorld(CActorSession* world) { m_pWorld = world; }

private:
    CActorSession* m_pWorld = nullptr;
    uint16_t m_uCharacter = 0;
    int8_t m_iDungeon = 0;
    int32_t m_iCell = 0;
    float m_fHeight = 0.0f;
    bool m_bUserControl = false;
    bool m_bLookOnly = false;
    bool m_bPlaced = false;
};
} // namespace Gnar
