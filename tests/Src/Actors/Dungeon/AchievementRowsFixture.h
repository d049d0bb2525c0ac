// Achievement rows of a test's own, handed to a dungeon of the world in place of its own, so a
// test counts the game events a rule records: each record is an achievement sheet the rows keep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"

namespace DungeonTest
{
class CTestAchievements
{
public:
    // The dungeon's events go to these rows from now on (null: to nothing).
    void Attach(Gnar::CActorSession& world, int8_t dungeon)
    {
        struct SAccess : Gnar::CActorDungeon
        {
            using Gnar::CActorDungeon::SetAchievements;
        };
        m_rows.Setup(&world, dungeon);
        (world.GetDungeon(dungeon)->*&SAccess::SetAchievements)(&m_rows);
    }
    static void Detach(Gnar::CActorSession& world, int8_t dungeon)
    {
        struct SAccess : Gnar::CActorDungeon
        {
            using Gnar::CActorDungeon::SetAchievements;
        };
        (world.GetDungeon(dungeon)->*&SAccess::SetAchievements)(nullptr);
    }
    // A record of a class counting events of a type and filter up to a target.
    bool Add(int32_t achievementClass, int32_t type, int32_t filter, int32_t target, bool distinct)
    {
        auto sheet = std::make_unique<Gnar::CDataSheet_Achievement>();
        sheet->Type = type;
        sheet->Param = filter;
        sheet->Count = target;
        sheet->Distinct = distinct;
        if (!m_rows.AddProgress(achievementClass, sheet.get()))
            return false;
        m_sheets.push_back(std::move(sheet));
        return true;
    }
    const Common::TArray<Gnar::CAchievementProgress*>& GetRow(int32_t achievementClass) const
    {
        return m_rows.GetRow(achievementClass);
    }

    std::vector<std::unique_ptr<Gnar::CDataSheet_Achievement>> m_sheets;
    Gnar::CDungeonAchievements m_rows;
};
} // namespace DungeonTest
