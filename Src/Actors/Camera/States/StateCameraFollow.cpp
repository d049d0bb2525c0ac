// The follow camera: placed over its cell once, then after its unit every frame.
#include "Src/Actors/Camera/States/StateCameraFollow.h"

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
// Places the camera once over a cell on entry, then shifts it after a unit in Update by the offset
// between the camera's target and the unit's x and y at height m_fHeight. With look only, the
// target alone is set.
void CStateCameraFollow::Enter(CState*)
{
    CActorCamera* camera = Camera();
    if (m_bPlaced || !camera || !m_pWorld || m_iCell == 0)
        return;
    // Set before the grid is looked up, so a missing grid or a cell outside it also uses up the
    // one placement.
    m_bPlaced = true;
    const CNavMap* grid = m_pWorld->GetDungeonGrid(m_iDungeon);
    if (!grid || m_iCell < 0 || m_iCell >= grid->GetCellCount())
        return;
    // Cells are numbered row by row: on a grid 10 wide, cell 23 is column 3, row 2.
    Common::Vector3 point =
        grid->CellToPosition(m_iCell % grid->GetWidth(), m_iCell / grid->GetWidth()).ToVector3();
    point.z += m_fHeight;
    camera->MoveBy(point - camera->m_target, false);
}

int CStateCameraFollow::Update(const float*)
{
    CActorCamera* camera = Camera();
    const CActorCharacter* character =
        camera && m_pWorld && m_uCharacter ? m_pWorld->GetCharacterById(m_uCharacter) : nullptr;
    if (!character)
        return 0;
    const Common::Vector3 position = character->GetPosition().ToVector3();
    if (m_bLookOnly)
    {
        camera->m_target = {position.x, position.y, m_fHeight};
        camera->UpdateOrientation();
        return 0;
    }
    camera->MoveBy(
        {position.x - camera->m_target.x, position.y - camera->m_target.y, m_fHeight - camera->m_target.z},
        false);
    return 0;
}
} // namespace Gnar
