// A squad of three warriors of the test dungeon (its leader first), an empty squad and a
// warrior of no squad, on a script host that reaches the world and runs the sample squad and
// unit scripts. Calls name them by {S}, {E}, {L}, {M1}, {M2} and {X}.
#pragma once

#include <string>
#include <vector>

#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

namespace LuaTest
{
// One call of a table: its result as the script sees it, and the message it shows (none: null).
struct SSquadCall
{
    const char* m_szCall;
    const char* m_szResult;
    const char* m_szMessage;
};

class CLuaSquadTest : public CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        SetOpenGrid(12);
        RunUnitScripts();
        LoadDataScript("Squads/Squads");
        DefineJoin();
        for (uint16_t* id : {&m_uLeader, &m_uMember1, &m_uMember2, &m_uStranger})
        {
            Gnar::CActorCharacter* unit = World().SpawnCharacter(kDungeon, Index(2 + m_iNext++, 3),
                                                                 "Warrior.character", kDungeon, 0, 0);
            ASSERT_NE(unit, nullptr);
            *id = unit->GetId();
        }
        m_iSquad = std::stoi(Lua("dkCreateSquad(" + std::to_string(kDungeon) + ")"));
        m_iEmpty = std::stoi(Lua("dkCreateSquad(" + std::to_string(kDungeon) + ")"));
        ASSERT_GE(m_iSquad, 0);
        ASSERT_NE(m_iEmpty, m_iSquad);
        Run(With(
            "dkSetCharacterSquad({L}, {S}) dkSetCharacterSquad({M1}, {S}) dkSetCharacterSquad({M2}, {S})"));
        ASSERT_EQ(Squad().GetLeader(), m_uLeader);
        m_asserts.Clear();
    }

    // The code with its names replaced by the ids.
    std::string With(std::string code) const
    {
        const std::pair<const char*, int32_t> names[] = {{"{S}", m_iSquad},    {"{E}", m_iEmpty},
                                                         {"{L}", m_uLeader},   {"{M1}", m_uMember1},
                                                         {"{M2}", m_uMember2}, {"{X}", m_uStranger}};
        for (const auto& [name, value] : names)
            for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at))
                code.replace(at, std::string(name).size(), std::to_string(value));
        return code;
    }
    std::string Eval(const std::string& expression) { return Lua(With(expression)); }
    // Each call gives its result (names replaced) and shows its message, or none.
    void ExpectCalls(const SSquadCall* calls, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const SSquadCall& call = calls[i];
            SCOPED_TRACE(call.m_szCall);
            m_asserts.Clear();
            EXPECT_EQ(Eval(call.m_szCall), With(call.m_szResult));
            if (call.m_szMessage)
                EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{call.m_szMessage});
            else
                EXPECT_EQ(m_asserts.Count(), 0u);
        }
    }
    Gnar::CActorSquad& Squad() { return *World().GetSquad(m_iSquad); }
    Gnar::CActorCharacter& Unit(uint16_t id) { return *World().GetCharacterById(id); }
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            World().Step(50.0f);
    }

    int32_t m_iSquad = -1;
    int32_t m_iEmpty = -1;
    uint16_t m_uLeader = 0;
    uint16_t m_uMember1 = 0;
    uint16_t m_uMember2 = 0;
    uint16_t m_uStranger = 0;
    int32_t m_iNext = 0;
};

} // namespace LuaTest
