// A game-world fixture for squads on the test's own script host: the roles, the AI and the
// squad actions record what they run into "Got", and units spawn on an open cell of dungeon 1
// whose four diagonals lie in its zone (dungeon 1 is open floor).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/ScriptedSessionFixture.h"

namespace SquadTest
{
inline constexpr const char* kSquadScript = R"(
Got = {}
local function Record(text) table.insert(Got, text) end
function SkillMoveAlways(id) while true do coroutine.yield() end end
function SkillMoveAlwaysCancel(id) end
for _, name in ipairs({"AIWorker", "AIMonster", "AIHero"}) do
    _G[name] = function(id) while true do coroutine.yield() end end
    _G[name .. "Cancel"] = function(id) end
end
for _, role in ipairs({"Tank", "DPS", "Healer"}) do
    _G["AISquadRole" .. role] = function(id) Record(role .. " " .. id) while true do coroutine.yield() end end
    _G["AISquadRole" .. role .. "Cancel"] = function(id) end
end
function NotifyLeaveSquad(id, squad) Record("leave " .. id .. " " .. squad) end
function EffectStay(source, target)
    Record("stay " .. source .. " on " .. target)
    while true do
        local action = coroutine.yield()
        if action == 1 then Record("ended on " .. target) return end
    end
end
function GotText() return table.concat(Got, ",") end
)";

class CSquadTest : public SessionTest::CScriptedSessionTest
{
protected:
    // Starts the world on the squad script and the test's own lines after it.
    void StartSquads(const std::string& more = "")
    {
        StartWorld((std::string(kSquadScript) + more).c_str());
        m_pGrid = World().GetDungeon(1)->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
        // Dungeon 1 is open floor.
        for (int32_t y = 0; y < m_pGrid->GetHeight(); ++y)
            for (int32_t x = 0; x < m_pGrid->GetWidth(); ++x)
                m_pGrid->GetCellAt(x, y)->m_uFlags = Gnar::Navigable;
        m_iCell = FindOpenCell();
        ASSERT_GE(m_iCell, 0) << "dungeon 1 has an open cell with four diagonals in its zone";
    }
    std::string Got() { return TakeText("GotText", "Got = {}"); }
    Gnar::CActorCharacter* Spawn(const char* sheet, int32_t cell = -1)
    {
        return World().SpawnCharacter(1, cell < 0 ? m_iCell : cell, sheet, 1, 0, 1);
    }
    static std::string Id(const Gnar::CActorCharacter* character)
    {
        return std::to_string(character->GetId());
    }
    // Lowers the damage taken of every type by the amount.
    static void Harden(Gnar::CActorCharacter& character, int32_t amount)
    {
        for (int32_t type = 1; type <= 3; ++type)
            character.GetCombatStats()->SetResistanceModifier(type, -1, amount);
    }
    // The job of every unit of a sample sheet, for this test's databases only.
    void SetJob(const char* sheet, int32_t job)
    {
        Gnar::GetSheet<Gnar::CDataSheet_Character>(&m_manager, sheet)->JobType = job;
    }
    // A skill of the test: its trigger, friendly flag, cooldown and effect.
    Gnar::CDataSheet_Skill* Skill(int32_t trigger, bool friendly, int32_t cooldown, const char* effect)
    {
        auto skill = std::make_unique<Gnar::CDataSheet_Skill>();
        skill->Trigger = trigger;
        skill->OnSelf = friendly;
        skill->Cooldown = cooldown;
        skill->EffectFunction.Assign(effect, std::strlen(effect));
        skill->ScriptName.Assign("Test", 4);
        m_kSkills.push_back(std::move(skill));
        return m_kSkills.back().get();
    }
    // The notices of a number, as {value, id}.
    std::vector<std::pair<int32_t, int16_t>> Notices(int number) const
    {
        std::vector<std::pair<int32_t, int16_t>> found;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            if (notice.m_iNotice == number)
                found.push_back({notice.m_iValue, notice.m_iId});
        return found;
    }
    int32_t CellAt(int32_t x, int32_t y) const { return x + y * m_pGrid->GetWidth(); }

    Gnar::CNavMap* m_pGrid = nullptr;
    int32_t m_iCell = -1;
    std::vector<std::unique_ptr<Gnar::CDataSheet_Skill>> m_kSkills;

private:
    int32_t FindOpenCell() const
    {
        for (int32_t i = 0; i < m_pGrid->GetCellCount(); ++i)
        {
            const Gnar::CNavCell& cell = m_pGrid->GetCells()[i];
            if (!cell.IsNavigable() || cell.m_uWallDistance < 2)
                continue;
            Common::TArray<Gnar::CNavCell*> diagonals;
            m_pGrid->GetAvailableCellsDiag(cell.m_iX, cell.m_iY, diagonals);
            bool sameZone = diagonals.Count() == 4;
            for (const Gnar::CNavCell* diagonal : diagonals)
                sameZone = sameZone && diagonal->m_iZone == cell.m_iZone;
            if (sameZone)
                return i;
        }
        return -1;
    }
};
} // namespace SquadTest
