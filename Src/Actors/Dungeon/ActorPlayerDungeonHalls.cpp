// The player dungeon's hall decoration: the hall props of its level, the hall and vestibule
// lights of its style placed beside newly dug halls, and their removal when a covered cell is
// dug or built on. Every draw comes from the game generator, so all peers decorate alike.
#include <cmath>
#include <vector>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/Sheets/DataSheet_HallLight.h"
#include "Src/Gfx/Ground.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
constexpr const char* kHallPropsGroup = "HallProps";
constexpr const char* kHallLightKind = "halllight";
constexpr int32_t kLightTries = 10;
constexpr float kPi = 3.14159265358979f;

// Coordinates off the grid count as closed. The bounds test must come first, so GetCellAt is
// reached only with coordinates on the grid.
bool IsNavigableAt(const CNavMap& grid, int32_t x, int32_t y)
{
    return grid.IsInside(x, y) && grid.GetCellAt(x, y)->IsNavigable();
}

// A light may hang on a wall cell that closes a hall: exactly three open cells around it.
bool IsLightWall(const CNavMap& grid, int32_t x, int32_t y)
{
    // The cell itself must be closed, so it adds nothing to the count below even though the loops
    // visit it.
    if (!grid.IsInside(x, y) || IsNavigableAt(grid, x, y))
        return false;
    int32_t open = 0;
    for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i)
            open += IsNavigableAt(grid, i, j) ? 1 : 0;
    // For a wall at (5, 7) beside a straight hall whose nearest open row is y = 6, the open cells
    // are (4, 6), (5, 6) and (6, 6), which makes three. A hall that ends or turns there, or a
    // second hall behind the wall, changes the count and rules the cell out.
    return open == 3;
}
} // namespace

// Rebuilds both lists from the data sheets, so m_iStyle must be set beforehand. Lights are later
// drawn by their index in these lists, so peers agree only if their lists have the same order.
void CActorPlayerDungeon::CollectHallLights()
{
    m_aHallLights.Clear();
    m_aVestibuleLights.Clear();
    std::vector<CDataSheet*> sheets;
    // Without a sheet manager the list stays empty and takes the same path as a database that has
    // no hall lights.
    if (DataSheetManager* manager = GetSession().GetHost().GetSheets())
        manager->CollectSheetsOfKind(kHallLightKind, CDataSheet_HallLight::kSheetClassId, sheets);
    if (sheets.empty())
    {
        Common::ShowAssert("No Hall light defined in DataBase");
        return;
    }
    for (const CDataSheet* sheet : sheets)
    {
        const auto* light = static_cast<const CDataSheet_HallLight*>(sheet);
        // FirstStyle matches style 0 and its absence style 1; a dungeon of another style ends up
        // with both lists empty, without an assertion here.
        const int32_t style = light->FirstStyle ? 0 : 1;
        if (style != m_iStyle)
            continue;
        (light->Vestibule ? m_aVestibuleLights : m_aHallLights).Add(light);
    }
}

void CActorPlayerDungeon::RegisterLevelHallProps()
{
    const CLevelNodeDungeon* level = GetLevelNode();
    const CNavMap* grid = GetGrid();
    if (!level || !grid)
        return;
    // No more nodes can hang under the group than the level holds.
    CLevelNodeGroup::NodeList nodes(level->GetChildren().Count());
    level->CollectNodesUnder(nodes, kHallPropsGroup);
    for (int32_t i = 0; i < nodes.Count(); ++i)
    {
        CLevelNode* node = nodes.GetAt(i);
        const CNavCell* cell = grid->PositionToCell(Common::FixedVector3::FromVector3(node->GetPosition()));
        if (!cell)
        {
            Common::ShowAssert("index out of range.");
            continue;
        }
        RegisterHallProp(grid->GetCellIndex(*cell), node);
    }
}

// Wraps the node in a prop that remembers the cells it covers, which is how RemoveHallPropsAt
// finds it again when one of them changes.
void CActorPlayerDungeon::RegisterHallProp(int32_t cell, CLevelNode* node)
{
    const CNavMap* grid = GetGrid();
    const int32_t width = grid ? grid->GetWidth() : 0;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        Common::ShowAssert("index out of range.");
        return;
    }
    const int32_t x = cell % width;
    const int32_t y = cell / width;
    // Beside a hall running along x the prop stands along x, else along y.
    const bool alongX = IsNavigableAt(*grid, x, y + 1) || IsNavigableAt(*grid, x, y - 1);
    auto* prop = new CHallProp(node, GetIndex());
    // With five covered cells half is 2. On a grid 100 wide, cell 507 is (7, 5): along x the prop
    // covers 505 to 509, along y it covers 307, 407, 507, 607 and 707.
    const int32_t half = CHallProp::kCoveredCells / 2;
    for (int32_t k = -half; k <= half; ++k)
        prop->AddCell(alongX ? y * width + x + k : (y + k) * width + x);
    // The list owns the prop from here on.
    m_aHallProps.Add(prop);
}

// Candidate cells lie two steps from the hall cell on either side: from (10, 10) with dy = 1 and
// dx = 0 they are (10, 12) and (10, 8). The random draws come from the session's shared generator,
// so adding, dropping or reordering one shifts the results of later draws.
void CActorPlayerDungeon::PlaceHallLights(int32_t cell, bool vestibule, int32_t dy, int32_t dx)
{
    const CNavMap* grid = GetGrid();
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        Common::ShowAssert("index out of range.");
        return;
    }
    const int32_t width = grid->GetWidth();
    const int32_t x = cell % width;
    const int32_t y = cell / width;
    Common::CRandom& random = GetSession().GetRandom();
    if (vestibule)
    {
        // This test must precede the draw, whose upper bound would be -1 for an empty list.
        if (m_aVestibuleLights.Count() == 0)
        {
            Common::ShowAssert("No datasheet for vestibule lights!");
            return;
        }
        // One draw serves both sides, so the two lights match. Unlike ordinary hall lights, these
        // are placed without testing for a wall.
        const CDataSheet_HallLight& record =
            *m_aVestibuleLights[static_cast<int32_t>(random.Rand32Range(m_aVestibuleLights.Count() - 1, 0))];
        for (const int32_t side : {1, -1})
        {
            const int32_t lx = x + 2 * side * dx;
            const int32_t ly = y + 2 * side * dy;
            if (!grid->IsInside(lx, ly))
            {
                // Only this side is skipped; the other one still gets its light.
                Common::ShowAssert("index out of range.");
                continue;
            }
            PlaceLight(record, cell, ly * width + lx);
        }
        return;
    }
    // Ten tries each draw a side; a wall found only on the last one is not lit.
    for (int32_t attempt = 1; attempt <= kLightTries; ++attempt)
    {
        // A draw of 0 gives side -1 and a draw of 1 gives side 1. The same side may come up
        // repeatedly, since earlier tries are not remembered.
        const int32_t side = static_cast<int32_t>(random.Rand32Range(1, 0)) * 2 - 1;
        const int32_t lx = x + 2 * side * dx;
        const int32_t ly = y + 2 * side * dy;
        if (!IsLightWall(*grid, lx, ly) || attempt == kLightTries)
            continue;
        // An empty list draws nothing: the hall stays unlit.
        if (m_aHallLights.Count() == 0)
            break;
        const CDataSheet_HallLight& record =
            *m_aHallLights[static_cast<int32_t>(random.Rand32Range(m_aHallLights.Count() - 1, 0))];
        // IsLightWall has already refused cells off the grid, so this index is valid.
        PlaceLight(record, cell, ly * width + lx);
        return;
    }
    // Also reached through the break above, when the style has no hall lights.
    LogLine("No try left!!!");
}

// Pulls the model back from the centre of the wall cell towards the hall and turns it to suit the
// side it hangs on. The difference in y is tested first, so x matters only when both cells share a
// row; identical cells give neither offset nor turn.
void CActorPlayerDungeon::PlaceLight(const CDataSheet_HallLight& record, int32_t hallCell, int32_t lightCell)
{
    const CNavMap* grid = GetGrid();
    if (!grid || hallCell < 0 || hallCell >= grid->GetCellCount() || lightCell < 0 ||
        lightCell >= grid->GetCellCount())
    {
        Common::ShowAssert("index out of range.");
        return;
    }
    const int32_t width = grid->GetWidth();
    const int32_t hx = hallCell % width;
    const int32_t hy = hallCell / width;
    const int32_t lx = lightCell % width;
    const int32_t ly = lightCell / width;
    const float distance = record.WallOffset;
    const Common::Vector3 up{0.0f, 0.0f, 1.0f};
    Common::Vector3 offset{0.0f, 0.0f, 0.0f};
    Common::Quaternion turn = Common::Quaternion::Identity();
    // The model needs no turn on a wall at greater y than the hall. With a WallOffset of 0.5, hall
    // cell (10, 10) and light cell (10, 12), the offset is (0, -0.5, 0); with light cell (12, 10)
    // it is (-0.5, 0, 0) and a quarter turn is added.
    if (hy < ly)
        offset.y -= distance;
    else if (hy > ly)
    {
        offset.y += distance;
        turn = Common::Quaternion::FromAxisAngle(kPi, up);
    }
    else if (hx < lx)
    {
        offset.x -= distance;
        turn = Common::Quaternion::FromAxisAngle(-kPi / 2.0f, up);
    }
    else if (hx > lx)
    {
        offset.x += distance;
        turn = Common::Quaternion::FromAxisAngle(kPi / 2.0f, up);
    }
    const Common::Quaternion& dungeonTurn = grid->GetOrientation();
    // The offset was built along the grid's own axes, so it is rotated by the grid's orientation
    // before being added to the cell's position.
    const Common::Vector3 position =
        grid->CellToPosition(lx, ly).ToVector3() + dungeonTurn.RotateVector(offset);
    CLevelNodeElement* element = CreateElementInDungeon(GetSession(), GetIndex(), record.ModelFile.Get(),
                                                        dungeonTurn.Multiply(turn), position);
    // Registering the element under its wall cell lets later digging or building remove it; if no
    // element was created, nothing is registered.
    if (element)
        RegisterHallProp(lightCell, element);
}

// A prop goes as a whole when one of its covered cells matches. The scan continues after a hit
// because several props may cover the same cell.
void CActorPlayerDungeon::RemoveHallPropsAt(int32_t cell)
{
    CLevelNodeDungeon* level = GetLevelNode();
    for (int32_t i = 0; i < m_aHallProps.Count();)
    {
        CHallProp* prop = m_aHallProps[i];
        if (!prop->Covers(cell))
        {
            ++i;
            continue;
        }
        // The node is reached through the prop, so it has to leave the level before the prop is
        // deleted.
        if (level)
            level->RemoveChild(prop->GetNode());
        delete prop;
        m_aHallProps.RemoveSwap(i); // the last takes its place and is examined next
    }
}
} // namespace Gnar
