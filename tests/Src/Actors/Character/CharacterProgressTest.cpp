// A unit's progress on the sample sheets: experience with its card bonuses, monster and avatar
// levels with their notices, sounds, events and growths, the armour and weapon levels with the
// armour refund, aggressiveness against its thresholds at home and away, and a change of side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Session/SessionFixture.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
// Each test spawns a unit into the world that SetUp builds, drives it through its progress calls
// and compares the unit's own values, its dungeon's economy and what the host and the assert log
// recorded. Spawn empties the script, stat, sound, notice and assert logs after the unit exists,
// so a test sees just what its own calls caused; the voices are not among them. Call builds the
// text of an expected script call and Calls picks the recorded ones by function. Tables of cases
// run in one world, so a loop sets the economy or dungeon values it depends on anew for each case.
class CharacterProgressTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    CActorPlayerDungeon& Dungeon(int index) { return *World().GetPlayerDungeon(index); }
    // The parent is the dungeon the unit belongs to, the current one where it stands; they differ
    // only where a test is about being away from home. EXPECT_NE does not stop the test, so a
    // failed spawn still returns null to the caller.
    CActorCharacter* Spawn(const char* sheet, int8_t parent = 1, int8_t current = 1, int32_t level = 0)
    {
        CActorCharacter* unit = World().SpawnCharacter(parent, 5, sheet, current, level, 1);
        EXPECT_NE(unit, nullptr);
        m_host.m_kScripts.clear();
        m_host.m_kStats.clear();
        m_host.m_kSounds.clear();
        m_host.m_kNotices.clear();
        m_asserts.Clear();
        return unit;
    }
    // The script calls of that function since the log was last cleared.
    std::vector<std::string> Calls(const std::string& function) const
    {
        std::vector<std::string> calls;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The bracket in the prefix keeps a function from matching a longer name that begins
        // the same way.
        for (const std::string& call : m_host.m_kScripts)
            if (call.rfind("Script:" + function + "(", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    static std::string Call(const std::string& function, std::initializer_list<std::string> values)
    {
        std::string text = "Script:" + function + "(";
        // The separator depends on the last character so far: after the opening bracket none,
        // otherwise a comma. Function F with values 7 and 1 gives Script:F(7,1). An empty first
        // value would leave the bracket last and lose the comma after it.
        for (const std::string& value : values)
            text += (text.back() == '(' ? "" : ",") + value;
        return text + ")";
    }
};

TEST_F(CharacterProgressTest, TheSampleExperienceTableTriplesFromAHundred)
{
    const Common::TArray<int32_t>& table = World().GetExperienceThresholds();
    ASSERT_EQ(table.Count(), 10);
    int32_t expected = 100;
    // The entries run 100, 300, 900 and so on to 100 × 3^9 = 1968300 at index 9. The last
    // multiplication gives 5904900, which still fits an int32_t.
    for (int32_t i = 0; i < table.Count(); ++i, expected *= 3)
        EXPECT_EQ(table[i], expected) << i;
}

TEST_F(CharacterProgressTest, AMonsterGainsItsJobAndFactionBonusesEachOfTheAmount)
{
    struct SCase
    {
        int32_t tank, minion, healer, amount, expected;
    };
    // The knight is a Minion Tank; a Healer bonus is not its own. Each share is truncated.
    const SCase cases[] = {{10, 20, 0, 100, 130}, {0, 0, 50, 60, 60}, {15, 0, 0, 33, 37}, {0, 25, 0, 3, 3}};
    // The shares are taken from the plain amount and added, not compounded: 100 with 10 % and 20 %
    // gives 100 + 10 + 20 = 130, not 132. 15 % of 33 is 4.95 and adds 4, and 25 % of 3 is 0.75 and
    // adds nothing.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.amount);
        CDungeonEconomy& economy = Dungeon(1).GetEconomy();
        // The economy outlives the case, so all three bonuses are written every time, zeros
        // included; otherwise the 20 of the first case would still count in the second.
        economy.SetCardModifier(XpBoostTank, c.tank);
        economy.SetCardModifier(XpBoostMinion, c.minion);
        economy.SetCardModifier(XpBoostHealer, c.healer);
        CActorCharacter* knight = Spawn("Knight.character");
        // The result is false even in the first case, where 130 passes the first threshold of 100
        // and the knight levels. The local avatar's test below is where a gain returns true.
        EXPECT_FALSE(knight->GainXP(c.amount, false));
        EXPECT_EQ(knight->GetExperience(), c.expected);
        const std::string id = std::to_string(knight->GetId());
        // The notice carries the amount as it was passed in, before the bonuses: 100 in the first
        // case, although the knight received 130.
        EXPECT_EQ(
            Calls("DeliverNoticeGainXP"),
            std::vector<std::string>{Call("DeliverNoticeGainXP", {id, std::to_string(c.amount), "false"})});
    }
}

TEST_F(CharacterProgressTest, AMonsterLevelsTwiceInOneGainWithTwoNoticesSoundsAndGrowths)
{
    CActorCharacter* knight = Spawn("Knight.character");
    const std::string id = std::to_string(knight->GetId());
    // The health and aggressiveness expected below are computed from these two starting values, so
    // a changed sample sheet stops the test here instead of failing further down.
    ASSERT_EQ(knight->GetMaxHealth(), 500);
    ASSERT_FLOAT_EQ(knight->GetData().m_fAggressiveness, 40.0f);
    // 300 reaches the entries 100 and 300 together, and meeting an entry exactly is enough for its
    // level. One call therefore has to run the whole level-up twice.
    knight->GainXP(300, false);
    EXPECT_EQ(knight->GetLevel(), 2);
    EXPECT_EQ(knight->GetExperience(), 300);
    EXPECT_EQ(Calls("DeliverNoticeLevelUp"),
              (std::vector<std::string>{Call("DeliverNoticeLevelUp", {id, "1", "false"}),
                                        Call("DeliverNoticeLevelUp", {id, "2", "false"})}));
    EXPECT_EQ(m_host.m_kSounds, (std::vector<std::string>{"snd_unit_levelup", "snd_unit_levelup"}));
    // 10 % each time, truncated.
    EXPECT_EQ(knight->GetHealth(), 605);
    // The second growth works on the already raised maximum: 500 + 50 = 550, then 550 + 55 = 605,
    // not 600. Health started full and grows along with the maximum.
    EXPECT_EQ(knight->GetMaxHealth(), 605);
    // The level-up gain of 10 twice.
    EXPECT_FLOAT_EQ(knight->GetData().m_fAggressiveness, 60.0f);
    // LevelUpCharacter of the local dungeon with the new level as the filter.
    EXPECT_EQ(m_host.m_kStats, (std::vector<std::string>{"7,1,0,1", "7,1,0,2"}));
    // One log line for each intermediate value shows that the growth is applied level by level and
    // not once for both.
    EXPECT_EQ(m_log.CountContaining("LEVEL UP!, hp = 550 , MaxHP = 550"), 1u);
    EXPECT_EQ(m_log.CountContaining("LEVEL UP!, hp = 605 , MaxHP = 605"), 1u);

    // At level 2 experience stops at the table's last entry and brings no more levels.
    m_host.m_kSounds.clear();
    // The amount is larger than the whole table, so the sum is cut to 1968300. That passes the
    // remaining thresholds as well, yet the level stays 2 and no further sound is heard.
    knight->GainXP(5000000, false);
    EXPECT_EQ(knight->GetLevel(), 2);
    EXPECT_EQ(knight->GetExperience(), World().GetExperienceThresholds()[9]);
    EXPECT_TRUE(m_host.m_kSounds.empty());
}

TEST_F(CharacterProgressTest, OnlyMonstersAndTheAvatarOfAPlayerDungeonGain)
{
    struct SCase
    {
        const char* sheet;
        int8_t parent;
        bool gains;
    };
    // The imp fails by its kind although a player owns it, and the first knight fails by its
    // owner, dungeon 0. The knight of dungeon 2 shows that the owner need not be the local player.
    const SCase cases[] = {{"Imp.character", 1, false},
                           {"Knight.character", 0, false},
                           {"Knight.character", 2, true},
                           {"Avatar.character", 1, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.sheet) + " of " + std::to_string(c.parent));
        CActorCharacter* unit = Spawn(c.sheet, c.parent, c.parent);
        EXPECT_EQ(unit->CanGainXP(), c.gains);
        unit->GainXP(50, false);
        // 50 lies below the first threshold of both lists, 100 for monsters and 500 for the
        // avatar, so no level-up takes part in the comparison.
        EXPECT_EQ(unit->GetExperience(), c.gains ? 50 : 0);
        // A unit that cannot gain hears nothing either.
        EXPECT_EQ(Calls("DeliverNoticeGainXP").size(), c.gains ? 1u : 0u);
    }
    CActorCharacter* dead = Spawn("Knight.character");
    dead->SetStateFlags(ECharacterStatus::Dead);
    // Even a forced gain is refused once the unit is dead, though 500 would be enough for two
    // monster levels. The refusal is silent and raises no assert.
    EXPECT_FALSE(dead->GainXP(500, true));
    EXPECT_EQ(dead->GetExperience(), 0);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(CharacterProgressTest, TheAvatarLevelsByItsOwnListWithManaAndTheLocalVoice)
{
    CActorCharacter* avatar = Spawn("Avatar.character");
    // The mana cap and the event counter belong to the dungeon and need not start at zero, so both
    // are read before the gain and checked by their difference.
    const int32_t cap = Dungeon(1).GetEconomy().GetMaxMana();
    const int32_t events = Dungeon(1).GetEventCounter();
    // 1500 reaches the second and third entries of 0, 500, 1500, ...
    EXPECT_TRUE(avatar->GainXP(1500, false));
    // This list starts with 0, so reaching 500 gives level 1 and 1500 level 2. The monsters' table
    // has no such leading entry: there the first value, 100, already gives level 1.
    EXPECT_EQ(avatar->GetLevel(), 2);
    EXPECT_EQ(avatar->GetMaxHealth(), 720);
    // The value is what remains after resistance, so 85 means 15 % of this damage kind is held
    // off.
    EXPECT_EQ(avatar->GetCombatStats()->GetDamageTakenPercent(1), 85);
    EXPECT_EQ(Dungeon(1).GetEconomy().GetMaxMana(), cap + 20);
    // The counter moves once per level, so two levels in one gain add 2, while the voice below is
    // heard once for the whole gain.
    EXPECT_EQ(Dungeon(1).GetEventCounter(), events + 2);
    ASSERT_EQ(m_host.m_kVoices.size(), 1u);
    EXPECT_EQ(m_host.m_kVoices[0].first, "voiceactedmess:lordlevelup.description");
    EXPECT_FLOAT_EQ(m_host.m_kVoices[0].second, 3.0f);

    // Another player's lord levels alike, without the local feedback.
    CActorCharacter* other = Spawn("Avatar.character", 2, 2);
    // Spawn leaves the voices alone, so the local lord's line has to be removed here before the
    // check that the other lord adds none.
    m_host.m_kVoices.clear();
    // 600 passes 500 but not 1500, hence one level. The result is false although the lord
    // levelled, because it is not the local player's.
    EXPECT_FALSE(other->GainXP(600, false));
    EXPECT_EQ(other->GetLevel(), 1);
    EXPECT_TRUE(m_host.m_kVoices.empty());

    // Experience stops at the last entry.
    avatar->GainXP(1000000, false);
    EXPECT_EQ(avatar->GetLevel(), 5);
    EXPECT_EQ(avatar->GetExperience(), 12000);
    // At the last entry of 12000 the avatar also stops counting as a unit that can gain.
    EXPECT_FALSE(avatar->CanGainXP());
}

TEST_F(CharacterProgressTest, ACampaignAvatarGainsOnlyWhenForcedYetHearsOfEveryGain)
{
    // The campaign flag is given at Init, so this test needs a world of its own beside the one
    // from SetUp. Both report to the same host, which is why the scripts are cleared again after
    // the spawn.
    auto world = std::make_unique<CActorSession>(m_host);
    world->Init(Scenario(), 1, true);
    CActorCharacter* avatar = world->SpawnCharacter(1, 5, "Avatar.character", 1, 0, 1);
    ASSERT_NE(avatar, nullptr);
    const int32_t events = world->GetPlayerDungeon(1)->GetEventCounter();
    m_host.m_kScripts.clear();
    // 700 would pass the first entry of 500, but nothing is added. The notice is sent all the
    // same, unlike for the imp or the knight of dungeon 0, which are turned away before it.
    EXPECT_FALSE(avatar->GainXP(700, false));
    EXPECT_EQ(avatar->GetExperience(), 0);
    const std::string id = std::to_string(avatar->GetId());
    EXPECT_EQ(Calls("DeliverNoticeGainXP"),
              std::vector<std::string>{Call("DeliverNoticeGainXP", {id, "700", "false"})});
    // Forced, it levels, but in a campaign the level counts as no gain.
    EXPECT_FALSE(avatar->GainXP(700, true));
    EXPECT_EQ(avatar->GetLevel(), 1);
    // Outside a campaign each avatar level moves this counter; here the forced level leaves both
    // it and the voices untouched.
    EXPECT_EQ(world->GetPlayerDungeon(1)->GetEventCounter(), events);
    EXPECT_TRUE(m_host.m_kVoices.empty());
}

TEST_F(CharacterProgressTest, GainOneLevelGivesWhatTheNextLevelNeeds)
{
    CActorCharacter* knight = Spawn("Knight.character");
    knight->GainXP(40, false);
    // Only the missing part is given: from 40 the knight gets 60 and stands at exactly 100, not at
    // 140.
    knight->GainOneLevel();
    EXPECT_EQ(knight->GetLevel(), 1);
    EXPECT_EQ(knight->GetExperience(), 100);
    knight->GainOneLevel();
    // The call before this one lifted the knight from 100 to 300 and to level 2, the highest for
    // monsters, so this one must change nothing.
    knight->GainOneLevel();
    EXPECT_EQ(knight->GetLevel(), 2);
    EXPECT_EQ(knight->GetExperience(), 300);

    CActorCharacter* avatar = Spawn("Avatar.character");
    avatar->GainOneLevel();
    EXPECT_EQ(avatar->GetLevel(), 1);
    EXPECT_EQ(avatar->GetExperience(), 500);

    CActorCharacter* imp = Spawn("Imp.character");
    // A unit of the wrong kind is answered with an assert and keeps its level. Spawn has just
    // cleared the assert log, so the message can come only from this call.
    imp->GainOneLevel();
    EXPECT_EQ(imp->GetLevel(), 0);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Only monsters or avatar can gain one level by this method"});
}

TEST_F(CharacterProgressTest, LoweringArmourFromLevelTwoReturnsMaterialUpToTheCapacity)
{
    struct SCase
    {
        const char* name;
        int32_t from, stock, refund, expected;
    };
    // One storehouse holds 400 × 3 / 4 = 300.
    const SCase cases[] = {
        {"refund", 2, 100, 25, 125},
        {"up to the capacity", 2, 290, 25, 300},
        {"full storehouse", 2, 300, 25, 300},
        {"from level 1 nothing", 1, 100, 25, 100},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDungeonEconomy& economy = Dungeon(1).GetEconomy();
        // AlterStorehouses takes a difference, so one minus the present count sets it to exactly
        // one, whatever an earlier case left. The stock is set afterwards, against the resulting
        // capacity of 300.
        economy.AlterStorehouses(1 - economy.GetStorehouses());
        TestSupport::SetStock(economy, ItemMaterial, c.stock);
        economy.SetCardModifier(ArmorReturn, c.refund);
        CActorCharacter* knight = Spawn("Knight.character");
        knight->SetArmorLevel(c.from, false);
        // The refund happens on this step down. 100 + 25 gives 125 and 290 + 25 = 315 is cut to
        // 300, while a step down from level 1 returns nothing even with the card in play.
        knight->SetArmorLevel(0, false);
        EXPECT_EQ(economy.GetMaterial(), c.expected);
        EXPECT_EQ(knight->GetArmorLevel(), 0);
    }
}

TEST_F(CharacterProgressTest, TheArmourLevelTakesItsModelAndItsArmour)
{
    CActorCharacter* knight = Spawn("Knight.character");
    // Levels count from 0 and the sample model names from 1, so level 1 shows Armor2Knight and
    // level 2 Armor3Knight.
    knight->SetArmorLevel(1, false);
    EXPECT_STREQ(knight->GetModelSheet()->GetName(), "Armor2Knight.model");
    // The model's resistance of 35 against physical damage.
    EXPECT_EQ(knight->GetCombatStats()->GetDamageTakenPercent(1), 65);
    // The model change raises its event with the unit's name.
    EXPECT_EQ(m_host.m_kStats.size(), 1u);

    knight->SetArmor("Armor3Knight.model");
    EXPECT_EQ(knight->GetArmorLevel(), 2);
    // A model not in the list is shown alone: the level stays.
    knight->SetArmor("Imp.model");
    EXPECT_EQ(knight->GetArmorLevel(), 2);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // The list has the levels 0 to 2, so 3 is the first one past its end.
    knight->SetArmorLevel(3, false);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Level out of range"});
}

TEST_F(CharacterProgressTest, AWeaponLevelPastTheListChangesNothing)
{
    CActorCharacter* knight = Spawn("Knight.character");
    knight->SetWeaponLevel(1);
    EXPECT_EQ(knight->GetWeaponLevel(), 1);
    EXPECT_STREQ(knight->GetHand(0)->GetSheet()->GetName(), "Weapon2Blade.weapon");
    // EquipArmor of class 0 keyed by the weapon's first text.
    const char* first = knight->GetHand(0)->GetSheet()->Text1.Get();
    // The event carries the hash as a signed decimal, so a hash of 2^31 or more appears negative.
    // Without the cast the expected text would differ for such values.
    const std::string key =
        std::to_string(static_cast<int32_t>(Common::Crc32Strings(first, nullptr, 0xFFFFFFFFu)));
    EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"2,1," + key + ",0"});

    // 3 is one past the last weapon and -1 one before the first. Either must leave the level, the
    // blade in hand and the stat events as they were.
    for (const int32_t level : {3, -1})
    {
        SCOPED_TRACE(level);
        m_asserts.Clear();
        m_host.m_kStats.clear();
        knight->SetWeaponLevel(level);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"no weapon at this index"});
        EXPECT_EQ(knight->GetWeaponLevel(), 1);
        EXPECT_STREQ(knight->GetHand(0)->GetSheet()->GetName(), "Weapon2Blade.weapon");
        EXPECT_TRUE(m_host.m_kStats.empty());
    }
    knight->SetWeaponByName("Weapon3Blade.weapon");
    EXPECT_EQ(knight->GetWeaponLevel(), 2);
    // The bow is not in the knight's list, so there is no index to take over and the level keeps
    // its 2.
    knight->SetWeaponByName("Bow.weapon");
    EXPECT_EQ(knight->GetWeaponLevel(), 2);
    knight->ResetHand(0, false);
    // Resetting empties the hand but keeps the hand object itself, which can still be asked for
    // its sheet.
    EXPECT_EQ(knight->GetHand(0)->GetSheet(), nullptr);
}

TEST_F(CharacterProgressTest, AggressivenessCrossesItsThresholdsOnce)
{
    struct SCase
    {
        const char* name;
        float start, delta;
        bool force;
        float expected;
        const char* effect; // the effect started, or none
    };
    // The knight's maximum is 80; bonus 75, malus 25.
    const SCase cases[] = {
        {"at 0 a fall stays 0", 0.0f, -5.0f, false, 0.0f, nullptr},
        {"rising to exactly the bonus", 70.0f, 5.0f, false, 75.0f, "EffectAgressBonus"},
        {"above the bonus", 75.0f, 1.0f, false, 76.0f, nullptr},
        {"up to the maximum", 70.0f, 50.0f, false, 80.0f, "EffectAgressBonus"},
        {"falling to the malus", 30.0f, -5.0f, false, 25.0f, "EffectAgressMalus"},
        {"below the malus", 25.0f, -5.0f, false, 20.0f, nullptr},
        {"forced below the malus", 25.0f, -5.0f, true, 20.0f, "EffectAgressMalus"},
        {"forced above the bonus", 78.0f, 0.0f, true, 78.0f, "EffectAgressBonus"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* knight = Spawn("Knight.character");
        // The start is written straight into the data, which triggers nothing; only the adjustment
        // below can cross a threshold.
        knight->GetData().m_fAggressiveness = c.start;
        // An effect starts when the value arrives at a threshold from the other side, and equality
        // counts as arriving: 70 + 5 = 75 starts the bonus, while 75 + 1 does not start it again.
        // Force starts the effect for the side the value is on without any crossing. The result
        // stays between 0 and the maximum, so 70 + 50 = 120 becomes 80.
        EXPECT_FLOAT_EQ(knight->AdjustAggressiveness(c.delta, false, c.force), c.expected);
        const std::string id = std::to_string(knight->GetId());
        // The whole script log is compared, so a second effect or any other script call fails the
        // case too.
        if (c.effect)
            EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{Call(c.effect, {id, id, "20"})});
        else
            EXPECT_TRUE(m_host.m_kScripts.empty());
    }
}

TEST_F(CharacterProgressTest, AStrikingUnitStopsStrikingWhenItsAggressivenessRises)
{
    CActorCharacter* knight = Spawn("Knight.character");
    // The second hand gets the first hand's weapon so that there is something to take away when
    // the strike ends.
    knight->GetHand(1)->SetWeapon(false, knight->GetHand(0)->GetSheet(), nullptr, false);
    knight->SetStateFlags(ECharacterStatus::Striking);
    // The rise from 40 to 41 crosses neither 25 nor 75, so it is the rise itself that ends the
    // strike, empties the second hand and lets the AI run.
    knight->AdjustAggressiveness(1.0f, false, false);
    EXPECT_FALSE(knight->HasStatus(ECharacterStatus::Striking));
    EXPECT_EQ(knight->GetHand(1)->GetSheet(), nullptr);
    EXPECT_TRUE(knight->IsAIRunning());
}

TEST_F(CharacterProgressTest, AggressivenessDrainsOnlyAtHomeOrInTheCentralZone)
{
    struct SCase
    {
        const char* name;
        int8_t current;
        bool stopped, sleeping;
        bool changes;
    };
    const SCase cases[] = {
        {"at home", 1, false, false, true},
        {"in the central zone", 0, false, false, true},
        {"in another player's dungeon", 2, false, false, false},
        {"its dungeon stops it", 1, true, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flag belongs to the home dungeon and lasts beyond the case, so it is written each
        // time, also when it is false.
        World().GetDungeon(1)->SetAggressivenessStopped(c.stopped);
        CActorCharacter* knight = Spawn("Knight.character", 1, c.current);
        knight->Update(50.0f);
        // -0.5 a second for 50 ms.
        EXPECT_FLOAT_EQ(knight->GetData().m_fAggressiveness, c.changes ? 40.0f - 0.025f : 40.0f);
    }
}

TEST_F(CharacterProgressTest, ChangingAllegianceMovesTheCountsTeamAndNotices)
{
    struct SCase
    {
        int8_t to;
        int32_t first, second;
    };
    // To the central zone only the old dungeon's count falls.
    const SCase cases[] = {{2, 0, 1}, {0, 0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.to));
        CDungeonEconomy& first = Dungeon(1).GetEconomy();
        CDungeonEconomy& second = Dungeon(2).GetEconomy();
        // The knight of the previous case may still be counted, and AlterMonsters takes a
        // difference, so subtracting the present count brings both dungeons to zero.
        first.AlterMonsters(-first.GetMonsters());
        second.AlterMonsters(-second.GetMonsters());
        CActorCharacter* knight = Spawn("Knight.character");
        ASSERT_EQ(first.GetMonsters(), 1);
        // Read after the spawn, the sum already contains the knight's share, and the 5 must leave
        // with it whichever side it goes to.
        const int32_t reputation = first.GetReputationSum();
        knight->ChangeAllegiance(c.to);
        EXPECT_EQ(first.GetMonsters(), c.first);
        EXPECT_EQ(second.GetMonsters(), c.second);
        EXPECT_EQ(first.GetReputationSum(), reputation - 5);
        EXPECT_EQ(knight->GetParentDungeon(), c.to);
        EXPECT_EQ(knight->GetTeam(), World().GetDungeon(c.to)->GetTeam());
        // Both targets give the same two notices in this order, the central zone included. The
        // second one names the unit by its id, narrowed to 16 bits.
        ASSERT_EQ(m_host.m_kNotices.size(), 2u);
        EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 36);
        EXPECT_EQ(m_host.m_kNotices[1].m_iNotice, 35);
        EXPECT_EQ(m_host.m_kNotices[1].m_iId, static_cast<int16_t>(knight->GetId()));
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}
} // namespace
