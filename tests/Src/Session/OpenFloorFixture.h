// A session test whose central zone is open floor everywhere (a test walls some in), with imps
// of that zone set where a test wants them. Its grid is not turned, so world and grid axes agree.
#pragma once

#include <gtest/gtest.h>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/SessionFixture.h"

namespace SessionTest
{
class COpenFloorTest : public CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        m_pGrid = World().GetDungeon(0)->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
        for (int32_t y = 0; y < m_pGrid->GetHeight(); ++y)
            for (int32_t x = 0; x < m_pGrid->GetWidth(); ++x)
                m_pGrid->GetCellAt(x, y)->m_uFlags = Gnar::Navigable;
    }

    // An imp (speed 180) of the central zone set up at the position.
    Gnar::CActorCharacter* ImpAt(const Common::FixedVector3& position)
    {
        Gnar::CActorCharacter* unit = World().SpawnCharacter(0, 0, "Imp.character", 0, 0, 0);
        EXPECT_NE(unit, nullptr);
        if (unit)
            unit->SetPosition(position, true);
        return unit;
    }

    Gnar::CNavMap* m_pGrid = nullptr;
};
} // namespace SessionTest
