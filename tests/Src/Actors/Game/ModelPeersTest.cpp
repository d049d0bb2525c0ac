// Two peers over UDP on 127.0.0.1 play the sample scenario with an avatar, imps and warriors given
// to each player dungeon. The hosting peer points at and selects units of its own and of the
// other player, lights their outlines and puts skin effects on them (its own screen only), while
// the step hook of both peers swaps a warrior's body for another model. The nine sums agree at
// every step, and each peer's avatar wears its dungeon-lord body of legs and head.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Gfx/Object.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr const char* kStartUnits[] = {"Avatar.character", "Imp.character", "Warrior.character",
                                       "Warrior.character"};
// Steps of play before the swap, and after it.
constexpr size_t kStepsBeforeSwap = 10;
constexpr size_t kStepsAfterSwap = 30;
constexpr size_t kFirstWarrior = 2;

class ModelPeersTest : public CSampleGameFixture
{
protected:
    // The start units of each dungeon in their order (avatar, imp, warriors), as each peer made them.
    std::vector<std::map<int8_t, std::vector<uint16_t>>> m_units;
    size_t m_iSwapAt = size_t(-1);
};

TEST_F(ModelPeersTest, LocalHighlightsAndSkinsLeaveTheSumsAloneWhileBothPeersSwapAWarriorsBody)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    m_units.resize(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        auto& units = m_units[i];
        SpawnStartUnits(peer, kStartUnits,
                        [&units](CActorCharacter& unit, int8_t dungeon)
                        { units[dungeon].push_back(unit.GetId()); });
        const bool looks = i == 0;
        peer.m_fnOnStep = [this, &peer, &units, looks](CActorSession& world)
        {
            const size_t step = peer.m_kStepSums.size();
            if (step == m_iSwapAt)
                for (const int8_t dungeon : {int8_t(1), int8_t(2)})
                {
                    CActorCharacter* warrior = world.GetCharacterById(units[dungeon][kFirstWarrior]);
                    ASSERT_NE(warrior, nullptr);
                    warrior->ChangeModel("Imp.model", false, true);
                }
            if (!looks)
                return;
            // The host's player looks around: every unit pointed at or selected by turns.
            for (CActorCharacter* unit : world.GetCharacters())
            {
                if (!unit)
                    continue;
                unit->SetHighlight(step % 2 ? 5 : 10, true, true);
                unit->UpdateOutline();
                if (step % 7 == 0)
                    unit->AddSkinEffect(1.0f, 0.5f, 0.0f, 1.0f, 1, 0.5f);
                unit->SetHighlight(5 | 10, false, true);
            }
        };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(m_units[0], m_units[1]) << "the same ids on both peers";
    ASSERT_EQ(m_units[0].at(1).size(), std::size(kStartUnits));
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    m_iSwapAt = host.m_kStepSums.size() + kStepsBeforeSwap;
    ASSERT_TRUE(mesh.RunBothTo(m_iSwapAt + kStepsAfterSwap, 2000));
    ASSERT_NO_FATAL_FAILURE(ExpectInSync(mesh));
    EXPECT_GE(client.m_kStepSums.size(), m_iSwapAt + kStepsAfterSwap);

    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        for (const int8_t dungeon : {int8_t(1), int8_t(2)})
        {
            const std::vector<uint16_t>& units = m_units[i].at(dungeon);
            const CActorCharacter* swapped = world.GetCharacterById(units[kFirstWarrior]);
            ASSERT_NE(swapped, nullptr);
            ASSERT_NE(swapped->GetRenderObject(), nullptr);
            EXPECT_STREQ(swapped->GetRenderObject()->GetDesc().m_szModelFile, "models/units/imp.mdl");
            const CActorCharacter* kept = world.GetCharacterById(units[kFirstWarrior + 1]);
            ASSERT_NE(kept, nullptr);
            EXPECT_STREQ(kept->GetRenderObject()->GetDesc().m_szModelFile, "models/units/warrior.mdl");
            const CActorCharacter* avatar = world.GetCharacterById(units[0]);
            ASSERT_NE(avatar, nullptr);
            const CDungeonLordModel* lord = avatar->GetLordModel();
            ASSERT_NE(lord, nullptr);
            EXPECT_EQ(avatar->GetRenderObject(), lord->GetLegs());
            EXPECT_NE(lord->GetPart(7), nullptr) << "the head";
        }
        // Only the host's player looked: its units carry the skins, the other peer's none.
        const CActorCharacter* imp = world.GetCharacterById(m_units[i].at(1)[1]);
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(imp->GetSkinEffects().Count() > 0, i == 0);
    }
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
