// The population and scenario-state script functions on the room-build fixture's world: the
// characters of a zone and of an owner, friends around a unit, clans, teams and avatars, raid
// cells, quest lists, the gameplay lock, the click wait, and the faults of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavCell.h"

using namespace Gnar;

namespace
{
// Puts units on an open grid and asks the script functions about them. Tests place units with
// Unit, change them through Of, and compare the lists Lua gives with those Ids writes. Where an
// answer depends on team, status or zone, the test sets that state in C++ first and then repeats
// the same script call. Host settings such as the profile, the replay flag and the player setups
// are changed on m_host directly.
class LuaDungeonPopulationTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        SetOpenGrid(12);
    }
    // A unit of the owner standing in dungeon 1's grid; its id.
    uint16_t Unit(int8_t owner, int32_t x, int32_t y, const char* sheet = "Imp.character")
    {
        // The owner and the grid are separate: every unit stands in the grid of kDungeon, even one
        // owned by dungeon 2.
        CActorCharacter* unit = World().SpawnCharacter(owner, Index(x, y), sheet, kDungeon, 0, 0);
        // An ASSERT cannot be used in a function that returns a value, so a failed spawn is
        // reported here and 0 is handed back.
        EXPECT_NE(unit, nullptr);
        return unit ? unit->GetId() : 0;
    }
    // The lookup is not checked for null, so the id has to belong to a character of the current
    // world; ids from before a World().Clear() must not be used.
    CActorCharacter& Of(uint16_t id) { return *World().GetCharacterById(id); }
    // Writes ids the way table.concat(list, ',') does, so the texts can be compared directly; an
    // empty list gives an empty text.
    static std::string Ids(const std::vector<uint16_t>& ids)
    {
        std::string text;
        for (const uint16_t id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }
};

TEST_F(LuaDungeonPopulationTest, AZoneCountsItsUnitsByOwnerAndListsTheLiving)
{
    const uint16_t a = Unit(kDungeon, 3, 3);
    const uint16_t b = Unit(kDungeon, 4, 3);
    const uint16_t c = Unit(2, 5, 3);
    const std::string zone = std::to_string(At(3, 3)->m_iZone);
    // All three units must share one zone, or the counts below would be wrong for a reason that
    // has nothing to do with the functions.
    ASSERT_EQ(At(5, 3)->m_iZone, At(3, 3)->m_iZone);
    // Without an owner all 3 are counted. The last argument picks the side: true, or left out,
    // counts the owner's units, and false counts the others, so owner 2 gives 1 or 2.
    const struct
    {
        std::string call;
        const char* count;
    } cases[] = {
        {"dkGetNbCharacterInZone(1, " + zone + ")", "3"},
        {"dkGetNbCharacterInZone(1, " + zone + ", 1)", "2"},
        {"dkGetNbCharacterInZone(1, " + zone + ", 2)", "1"},
        {"dkGetNbCharacterInZone(1, " + zone + ", 2, true)", "1"},
        {"dkGetNbCharacterInZone(1, " + zone + ", 2, false)", "2"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Lua(row.call), row.count) << row.call;
    m_asserts.Clear();
    // One argument too many: here the call answers 0 instead of going on with the arguments it
    // could read.
    EXPECT_EQ(Lua("dkGetNbCharacterInZone(1, " + zone + ", 2, false, 1)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetNbCharacterInZone: Bad arguments"});
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGetNbCharacterInZone(1, 60000)"), "0");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));

    EXPECT_EQ(Lua("table.concat(dkGetCharactersInZone(1, " + zone + "), ',')"), Ids({a, b, c}));
    // The flag is added to the present status so the other flags stay. The unit is still in the
    // world but drops out of the list.
    Of(b).SetStateFlags(Of(b).GetStatus() | ECharacterStatus::Dying);
    EXPECT_EQ(Lua("table.concat(dkGetCharactersInZone(1, " + zone + "), ',')"), Ids({a, c}));
    EXPECT_EQ(Lua("#dkGetCharactersInZone(1, 60000)"), "0");
}

TEST_F(LuaDungeonPopulationTest, AnOwnersUnitsAreFoundByKindAndByAPieceOfTheirSheetName)
{
    const uint16_t imp = Unit(kDungeon, 3, 3);
    const uint16_t warrior = Unit(kDungeon, 4, 3, "Warrior.character");
    const uint16_t theirs = Unit(2, 5, 3);
    const std::string impKind = std::to_string(Of(imp).GetSheet()->CharacterType);
    // If both sheets had the same kind, the search by kind would find the warrior too and prove
    // nothing.
    ASSERT_NE(Of(imp).GetSheet()->CharacterType, Of(warrior).GetSheet()->CharacterType);
    EXPECT_EQ(Lua("table.concat(dkGetDungeonCharacters(1, " + impKind + "), ',')"), Ids({imp}));
    EXPECT_EQ(Lua("table.concat(dkGetDungeonCharacters(2, " + impKind + "), ',')"), Ids({theirs}));
    // A piece from inside the name matches, and so does the full sheet name, but "mp.char", which
    // runs across the dot, finds nothing. "Imp" lists one unit because the imp of dungeon 2 is not
    // dungeon 1's.
    const std::pair<const char*, std::string> names[] = {
        {"rrior", Ids({warrior})},
        {"Warrior.character", Ids({warrior})},
        {"Imp", Ids({imp})},
        {"mp.char", ""},
        {"Knight", ""},
    };
    for (const auto& [name, ids] : names)
        EXPECT_EQ(Lua(std::string("table.concat(dkGetDungeonCharactersWithName(1, '") + name + "'), ',')"),
                  ids)
            << name;
    // A name of 250 characters is turned down with a message and an empty list.
    m_asserts.Clear();
    EXPECT_EQ(Lua("#dkGetDungeonCharactersWithName(1, string.rep('x', 250))"), "0");
    EXPECT_TRUE(m_asserts.Contains("Character name too long: nothing found"));
}

TEST_F(LuaDungeonPopulationTest, OnlyFriendsNeedsAFriendNearAndNoCountedStranger)
{
    const uint16_t lone = Unit(kDungeon, 1, 1);
    const std::string call = "dkHasOnlyFriendsInRange(" + std::to_string(lone) + ", 400)";
    EXPECT_EQ(Lua(call), "false") << "alone";
    const uint16_t stranger = Unit(kDungeon, 2, 1);
    // Team, not owner, makes a stranger: this unit belongs to the same dungeon as the lone one and
    // differs only in its team number.
    Of(stranger).SetTeam(int8_t(Of(lone).GetTeam() + 1));
    EXPECT_EQ(Lua(call), "false") << "only a stranger";
    Of(stranger).SetStateFlags(Of(stranger).GetStatus() | ECharacterStatus::Neutral);
    EXPECT_EQ(Lua(call), "false") << "a neutral stranger is not counted, so still no friend";
    // The first friend in range. The answer becomes true while the stranger is still neutral and
    // so left out.
    Unit(kDungeon, 1, 2);
    EXPECT_EQ(Lua(call), "true");
    // Clears only the Neutral bit. The friend is still near, but one counted stranger is enough to
    // make the answer false.
    Of(stranger).SetStateFlags(Of(stranger).GetStatus() & ~uint32_t(ECharacterStatus::Neutral));
    EXPECT_EQ(Lua(call), "false");
    // No character has the id 4242; both functions answer false.
    EXPECT_EQ(Lua("dkHasOnlyFriendsInRange(4242, 400)"), "false");
    EXPECT_EQ(Lua("dkCharacterCanChangeDungeon(4242, 1)"), "false");
}

TEST_F(LuaDungeonPopulationTest, ClansTeamsAvatarsAndRaidCellsOfADungeon)
{
    m_asserts.Clear();
    // Dungeon 0 gets this function's own phrase and -1, not the lookup message that other
    // functions show.
    EXPECT_EQ(Lua("dkGetClan(0)"), "-1");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Call this method only with a player dungeon"});
    EXPECT_EQ(Lua("dkGetClan(1)"), std::to_string(Dungeon().GetStyle()));
    EXPECT_EQ(Lua("dkGetDungeonTeam(1)"), std::to_string(Dungeon().GetTeam()));
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGetDungeonTeam(300)"), "0");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));

    const uint16_t avatar = Unit(kDungeon, 3, 3);
    Lua("dkSetDungeonAvatar(1, " + std::to_string(avatar) + ")");
    EXPECT_EQ(Lua("dkGetAvatar(1)"), std::to_string(avatar));
    Lua("dkSetDungeonAvatar(1, 4242)");
    EXPECT_EQ(Dungeon().GetAvatarId(), avatar) << "no such character: nothing changes";
    Lua("dkAddAvatarDeath(1)");
    Lua("dkAddAvatarDeath(1)");
    // Each call adds one death, whether or not the avatar really died.
    EXPECT_EQ(Dungeon().GetAvatarDeaths(), 2);
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGetAvatar(0)"), "0");
    Lua("dkAddAvatarDeath(0)");
    // One message from each of the two calls on dungeon 0.
    EXPECT_EQ(m_asserts.Count(), 2u);

    // No raid has been set up, so both cells are 0, and each function reports that in the same
    // words.
    for (const char* call : {"dkGetRaidEnemyCell(1)", "dkGetRaidPropCell(1)"})
    {
        m_asserts.Clear();
        EXPECT_EQ(Lua(call), "0") << call;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cell is 0"}) << call;
    }
    Lua("dkStopAgressiveness(1, true)");
    EXPECT_TRUE(Dungeon().IsAggressivenessStopped());
    Lua("dkStopAgressiveness(1, false)");
    EXPECT_FALSE(Dungeon().IsAggressivenessStopped());
}

TEST_F(LuaDungeonPopulationTest, ACampaignAvatarTakesItsDungeonsUpgradesItsPlayersLordColourAndItsLevel)
{
    const auto* fist = GetSheet<CDataSheet_DungeonLordUpgrade>(&m_manager, "FireFist.dungeonlordupgrade");
    const auto* helm = GetSheet<CDataSheet_DungeonLordUpgrade>(&m_manager, "WarHelm.dungeonlordupgrade");
    const auto* fireball = GetSheet<CDataSheet_Spell>(&m_manager, "Fireball.spell");
    ASSERT_TRUE(fist && helm && fireball);
    CProfile profile;
    m_host.m_pProfile = &profile;
    CCampaignInfo& campaign = *profile.CreateCampaign();
    // Entry 0 holds a helm, an empty place and a fist, while entry 1 holds the fist alone. Dungeon
    // 1 reads entry 0, so two upgrades in this order show that the right entry was used and the
    // gap skipped.
    campaign.GetEntry(0).m_kUpgrades.Add(const_cast<CDataSheet_DungeonLordUpgrade*>(helm));
    campaign.GetEntry(0).m_kUpgrades.Add(nullptr);
    campaign.GetEntry(0).m_kUpgrades.Add(const_cast<CDataSheet_DungeonLordUpgrade*>(fist));
    campaign.GetEntry(1).m_kUpgrades.Add(const_cast<CDataSheet_DungeonLordUpgrade*>(fist));
    // Set before the spawn, because the unit takes its colour from the setup when it is made.
    m_host.m_kSetups[0].m_uLordColour = 1;

    // Outside a campaign the avatar is only named.
    const uint16_t skirmish = Unit(kDungeon, 3, 3, "Avatar.character");
    Lua("dkSetDungeonAvatar(1, " + std::to_string(skirmish) + ")");
    EXPECT_EQ(Of(skirmish).GetLordModel()->GetUpgrades().Count(), 0);
    EXPECT_EQ(Of(skirmish).GetLordModel()->GetColourIndex(), 1) << "made with its player's colour";
    EXPECT_EQ(Of(skirmish).GetMaxHealth(), 500)
        << "the configuration's first lord level, not the sheet's 800";

    // Starts the world again as a campaign. This drops the earlier units and the opened grid, so
    // both have to be made anew.
    World().Clear();
    World().Init(Scenario(), 1, true);
    ASSERT_TRUE(World().IsCampaign());
    SetOpenGrid(12);
    const uint16_t avatar = Unit(kDungeon, 4, 4, "Avatar.character");
    const CDungeonLordModel& body = *Of(avatar).GetLordModel();
    // Changed between spawning and naming: the avatar was made with colour 1, so a 0 afterwards
    // can only come from dkSetDungeonAvatar.
    m_host.m_kSetups[0].m_uLordColour = 0;
    Lua("dkSetDungeonAvatar(1, " + std::to_string(avatar) + ")");
    EXPECT_EQ(Dungeon().GetAvatarId(), avatar);
    ASSERT_EQ(body.GetUpgrades().Count(), 2) << "dungeon 1's entry, in order, the empty one skipped";
    EXPECT_EQ(body.GetUpgrades()[0], helm);
    EXPECT_EQ(body.GetUpgrades()[1], fist);
    // Naming the avatar also reaches the dungeon's spells: the Fireball is found there, holding
    // the very sheet that was looked up above.
    const CSpell* spell = Dungeon().GetSpells()->GetSpell(fireball->SpellKind);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->m_pSheet, fireball);
    EXPECT_EQ(body.GetColourIndex(), 0) << "the colour of the setup now";
    EXPECT_EQ(Of(avatar).GetMaxHealth(), 550)
        << "the first row of the fist's level table, the first upgrade with one";

    // Without a campaign record the level still applies and nothing else changes.
    m_host.m_pProfile = nullptr;
    const uint16_t second = Unit(kDungeon, 5, 4, "Avatar.character");
    Lua("dkSetDungeonAvatar(1, " + std::to_string(second) + ")");
    EXPECT_EQ(Of(second).GetLordModel()->GetUpgrades().Count(), 0);
    // Without upgrades there is no level table to take 550 from, so the health is 500 as in the
    // skirmish.
    EXPECT_EQ(Of(second).GetMaxHealth(), 500) << "the configuration's first lord level";
}

TEST_F(LuaDungeonPopulationTest, AQuestGoesToEveryPlayerOnceAndCompletesOnlyInACampaign)
{
    ASSERT_GE(World().GetPlayerCount(), 1);
    Lua("dkAddQuest('find_the_crypt', 5)");
    // The same name again: the value 7 replaces the 5 and no second quest is made.
    Lua("dkAddQuest('find_the_crypt', 7)");
    // Player dungeons are numbered from 1, so the loop runs up to and including the player count.
    for (int32_t index = 1; index <= World().GetPlayerCount(); ++index)
    {
        const int32_t* value = World().GetPlayerDungeon(index)->FindNamedValue("find_the_crypt");
        ASSERT_NE(value, nullptr) << index;
        EXPECT_EQ(*value, 7) << index;
    }
    m_asserts.Clear();
    // 128 characters are already too many. The lookup below makes sure that no shortened name was
    // stored either.
    Lua("dkAddQuest(string.rep('q', 128), 1)");
    EXPECT_TRUE(m_asserts.Contains("Quest name too long: nothing stored"));
    EXPECT_EQ(Dungeon().FindNamedValue(std::string(128, 'q').c_str()), nullptr);

    // The rest depends on this: outside a campaign neither call, for dungeon 0 or for dungeon 1,
    // adds a completed quest.
    ASSERT_FALSE(World().IsCampaign());
    Lua("dkCompleteQuest(0, 'find_the_crypt', 1)");
    Lua("dkCompleteQuest(1, 'find_the_crypt', 1)");
    EXPECT_EQ(Dungeon().GetCompletedQuests().Count(), 0);
}

TEST_F(LuaDungeonPopulationTest, TheWinningTeamIsTheLastOneDeclared)
{
    EXPECT_EQ(World().GetWinningTeam(), CActorSession::kNoWinningTeam);
    // 1.6 rounds to 2. A text passes the argument check without a message and is read as 0. An
    // extra or missing argument gives the message, but the team is set all the same, to 3 and to
    // 0.
    const struct
    {
        const char* call;
        int32_t team;
        bool message;
    } cases[] = {
        {"dkSetWinningTeam(2)", 2, false},      {"dkSetWinningTeam(1.6)", 2, false},
        {"dkSetWinningTeam('team')", 0, false}, {"dkSetWinningTeam(3, 4)", 3, true},
        {"dkSetWinningTeam()", 0, true},
    };
    for (const auto& c : cases)
    {
        m_asserts.Clear();
        Lua(c.call);
        EXPECT_EQ(World().GetWinningTeam(), c.team) << c.call;
        EXPECT_EQ(m_asserts.Contains("dkSetWinningTeam: Bad arguments"), c.message) << c.call;
    }
}

TEST_F(LuaDungeonPopulationTest, TheGameplayLockTellsTheLocalPlayerOutsideReplays)
{
    // The expected notices rest on the local player having dungeon 1.
    ASSERT_EQ(World().GetLocalDungeonIndex(), kDungeon);
    m_host.m_kNotices.clear();
    // Three calls, two notices: 255 reaches the local player, 1.7 is cut to 1 and does too, and 2
    // is another player. The value carries the lock, 1 for on and 0 for off.
    Lua("dkLockGameplayState(255, true)");
    Lua("dkLockGameplayState(1.7, false)");
    Lua("dkLockGameplayState(2, true)");
    ASSERT_EQ(m_host.m_kNotices.size(), 2u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeGameplayLock);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 1);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, 0);
    EXPECT_EQ(m_host.m_kNotices[1].m_iValue, 0);
    // During a replay the same call sends nothing, so the count stays at 2.
    m_host.m_bReplay = true;
    Lua("dkLockGameplayState(255, true)");
    m_host.m_bReplay = false;
    EXPECT_EQ(m_host.m_kNotices.size(), 2u);
}

TEST_F(LuaDungeonPopulationTest, ASecondClickWaitReleasesTheFirstUnresumed)
{
    // Makes the fixture's Lua the current manager and keeps the former one, which is put back at
    // the end.
    CLuaManager* outer = CLuaManager::SetCurrent(&m_lua);
    // Each function stores its answer only after its wait returns, so a global that is still nil
    // means the coroutine was never resumed.
    Run("function First() FirstAnswer = {dkWaitForClick(1, 12, 0, 3)} end "
        "function Second() SecondAnswer = {dkWaitForClick(1, 0, 1, 2)} end");
    CLuaCoroutine first;
    CLuaCoroutine second;
    ASSERT_TRUE(m_lua.StartCoroutine("First", nullptr, &first));
    CDungeonScenario& scenario = *Dungeon().GetScenario();
    // The scenario remembers one waiting coroutine by its id, along with the target and value the
    // script passed, 12 and 3.
    EXPECT_EQ(scenario.GetClickWait(), first.GetId());
    EXPECT_EQ(scenario.GetWaitTarget(), 12);
    EXPECT_EQ(scenario.GetWaitValue(), 3);
    EXPECT_EQ(first.GetWaitCount(), 1);
    EXPECT_TRUE(first.GetClickWait());
    // The second wait takes the dungeon's only place. The first coroutine loses its thread at
    // once, without its script running any further.
    ASSERT_TRUE(m_lua.StartCoroutine("Second", nullptr, &second));
    EXPECT_EQ(first.GetThread(), nullptr) << "released";
    EXPECT_EQ(scenario.GetClickWait(), second.GetId());
    EXPECT_EQ(scenario.GetWaitKind(), 1);
    // The four values given here come back as the results of dkWaitForClick in the waiting script:
    // dungeon, cell, 0 and 0.
    scenario.ResumeWaitForClick(uint8_t(kDungeon), Index(2, 2), 0, 0);
    EXPECT_EQ(Lua("table.concat(SecondAnswer, ',')"), "1," + std::to_string(Index(2, 2)) + ",0,0");
    EXPECT_EQ(Lua("tostring(FirstAnswer)"), "nil");
    m_asserts.Clear();
    // Lua() does not run its text in a script coroutine, so there is nothing to suspend: the call
    // returns at once with no values.
    EXPECT_EQ(Lua("select('#', dkWaitForClick(1, 0, 0, 0))"), "0");
    EXPECT_TRUE(m_asserts.Contains("Not called from a script coroutine: no wait"));
    // Both coroutines are cleared while m_lua is still the current manager; the former one comes
    // back after that.
    first.Clear();
    second.Clear();
    CLuaManager::SetCurrent(outer);
}
} // namespace
