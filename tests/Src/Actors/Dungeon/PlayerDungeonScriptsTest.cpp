// The player dungeon's script side: its cut-scene queue and the controls it takes, its own
// coroutines, ladders, campaign events and quests, potions and its gateway answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerInactive.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/AvatarAppearance.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SessionTest::CSessionTest;

namespace
{
// A notice as (number, value, id).
using Notice = std::tuple<int, int32_t, int16_t>;
using Notices = std::vector<Notice>;

// Each test starts from a fresh world with two player dungeons, 1 being the local player's and 2
// another's, and with an idle controller. The tests call a dungeon directly and then compare what
// reached the shared recorders: m_host holds the notices, script calls and cut-scene flag, and
// m_asserts holds the reported messages. Both recorders pile up until they are emptied, so a test
// has to take or clear them between steps for its exact comparisons to hold.
class PlayerDungeonScriptsTest : public CSessionTest
{
protected:
    void SetUp() override
    {
        // The world has to exist before its controller can be reached. The idle state is the
        // baseline that ControllerIs(false) checks, and the notices are cleared last so that
        // nothing raised during set-up counts in a test.
        InitWorld();
        World().GetController()->ChangeState(new CStateControllerIdle());
        m_host.m_kNotices.clear();
    }
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    CActorPlayerDungeon& Other() { return *World().GetPlayerDungeon(2); }
    // Copies the recorded notices into tuples, which compare as whole lists in order, and empties
    // the record. A second call therefore returns only what was raised since the first.
    Notices TakeNotices()
    {
        Notices notices;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            notices.emplace_back(notice.m_iNotice, notice.m_iValue, notice.m_iId);
        m_host.m_kNotices.clear();
        return notices;
    }
    // The two answers are not opposites: when the controller is in some third state, or has none,
    // the cast gives null and both ControllerIs(true) and ControllerIs(false) are false.
    bool ControllerIs(bool inactive)
    {
        CState* state = World().GetController()->GetCurrentState();
        return inactive ? dynamic_cast<CStateControllerInactive*>(state) != nullptr
                        : dynamic_cast<CStateControllerIdle*>(state) != nullptr;
    }
};

TEST_F(PlayerDungeonScriptsTest, CutSceneThatTakesControlLocksTheLocalPlayerAndGivesItBack)
{
    // The second pass runs on the same dungeon, so it also proves that the first stop left the
    // queue empty and the controller idle.
    for (const bool panelShown : {false, true})
    {
        SCOPED_TRACE(panelShown);
        m_host.m_bInGamePanel = panelShown;
        EXPECT_TRUE(Local().StartCutScene(5, true));
        EXPECT_TRUE(Local().IsCutSceneRunning());
        EXPECT_TRUE(ControllerIs(true));
        EXPECT_TRUE(m_host.m_bCutScene);
        // With the panel shown, one more change to state 0 comes first, so the list reads state 0,
        // state 8, lock 1. Without it only the last two are raised.
        Notices expected = {{NoticeGotoGameplayState, 8, 0}, {NoticeGameplayLock, 1, 0}};
        if (panelShown)
            expected.insert(expected.begin(), Notice{NoticeGotoGameplayState, 0, 0});
        EXPECT_EQ(TakeNotices(), expected);

        Local().StopCutScene(5);
        EXPECT_FALSE(Local().IsCutSceneRunning());
        EXPECT_TRUE(ControllerIs(false));
        EXPECT_FALSE(m_host.m_bCutScene);
        // The lock is lifted before the gameplay state goes back to 0, the reverse of the order at
        // the start. The list is the same whether or not the panel was shown.
        EXPECT_EQ(TakeNotices(), (Notices{{NoticeGameplayLock, 0, 0}, {NoticeGotoGameplayState, 0, 0}}));
        EXPECT_EQ(Local().GetCutSceneQueue().Count(), 0);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(PlayerDungeonScriptsTest, CutSceneOfAnotherDungeonOrWithoutControlOnlyRuns)
{
    // These are the three combinations left once a local scene with control is taken out. Control
    // asked for by dungeon 2 has no effect on the controller, the host's flag or the notices.
    const struct
    {
        bool local;
        bool takesControl;
    } cases[] = {{false, true}, {false, false}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.local) + std::to_string(c.takesControl));
        CActorPlayerDungeon& dungeon = c.local ? Local() : Other();
        EXPECT_TRUE(dungeon.StartCutScene(3, c.takesControl));
        EXPECT_TRUE(dungeon.IsCutSceneRunning());
        dungeon.StopCutScene(3);
        EXPECT_FALSE(dungeon.IsCutSceneRunning());
        EXPECT_TRUE(ControllerIs(false));
        EXPECT_FALSE(m_host.m_bCutScene);
        EXPECT_TRUE(TakeNotices().empty());
    }
}

TEST_F(PlayerDungeonScriptsTest, SecondCutSceneQueuesAndStartsWhenTheFirstStops)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
    CLuaCoroutine waiting;
    // The queued scene needs the id of a real coroutine, because the queue looks its script up
    // when its turn comes. The wait count of 1 is there so that its fall to 0 shows the release.
    ASSERT_TRUE(scripts.Lua().StartCoroutine("WaitingCutScene", nullptr, &waiting));
    waiting.SetWaitCount(1);

    // StartCutScene answers true when the scene runs at once and false when it has to wait. The
    // running scene stays at index 0 of the queue, so the waiting one is found at index 1.
    EXPECT_TRUE(Local().StartCutScene(40, false));
    EXPECT_FALSE(Local().StartCutScene(waiting.GetId(), true));
    ASSERT_EQ(Local().GetCutSceneQueue().Count(), 2);
    // The entry keeps the wish for control along with the id. Nothing is locked while the scene
    // waits, which is why the controller is still idle here.
    EXPECT_EQ(Local().GetCutSceneQueue()[1], (CActorPlayerDungeon::CutScene{waiting.GetId(), true}));
    EXPECT_TRUE(ControllerIs(false));

    Local().StopCutScene(40);
    // The queued scene takes the controls and its script may go on.
    ASSERT_EQ(Local().GetCutSceneQueue().Count(), 1);
    EXPECT_TRUE(Local().IsCutSceneRunning());
    EXPECT_TRUE(ControllerIs(true));
    EXPECT_EQ(waiting.GetWaitCount(), 0);
    // A scene started from the queue raises the same two notices as one started directly. Scene 40
    // took no control, so neither its start nor its stop adds any.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGotoGameplayState, 8, 0}, {NoticeGameplayLock, 1, 0}}));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(PlayerDungeonScriptsTest, QueuedCutSceneWhoseScriptIsGoneIsReported)
{
    EXPECT_TRUE(Local().StartCutScene(1, false));
    // No coroutine has the id 77. That is not noticed while the scene waits, only when scene 1
    // stops and the queue moves on.
    EXPECT_FALSE(Local().StartCutScene(77, false));
    Local().StopCutScene(1);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Null pointer"});
    // The missing script is reported, but its entry stays at the front of the queue and still
    // counts as the running scene.
    EXPECT_TRUE(Local().IsCutSceneRunning());
}

TEST_F(PlayerDungeonScriptsTest, WrongStopIsReportedAndLeavesTheQueue)
{
    // Two kinds of wrong stop give the same message: one with an empty queue, here, and one below
    // whose id is not that of the running scene.
    Local().StopCutScene(2);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Stop CutScene fail: problem in your script"});
    m_asserts.Clear();
    EXPECT_TRUE(Local().StartCutScene(1, true));
    // Drops the notices raised by the start, so that the last check covers the wrong stop alone.
    TakeNotices();
    Local().StopCutScene(2);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Stop CutScene fail: problem in your script"});
    EXPECT_EQ(Local().GetCutSceneQueue().Count(), 1);
    // The controls stay with the scene until its own stop.
    EXPECT_TRUE(ControllerIs(true));
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(PlayerDungeonScriptsTest, DungeonCoroutinesRunWithTheIndexAndStepWithTheDungeon)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""), &m_host);
    Other().StartScriptCoroutine("DungeonWatch");
    Other().StartScriptCoroutine("DungeonOnce");
    // Both are children of the dungeon's root; the one that ended leaves at the next step.
    const CLuaCoroutine& root = *Other().GetRootCoroutine();
    ASSERT_EQ(root.GetChildren().Count(), 2);
    EXPECT_STREQ(root.GetChildren()[0]->GetName(), "DungeonWatch");
    // The first number in each entry is the index of the dungeon that started the script. Both
    // functions have already recorded by the time StartScriptCoroutine returns, before any step.
    EXPECT_EQ(scripts.Recorded(), "DungeonWatch 2 1; DungeonOnce 2");
    // A quarter of a second is five steps and a bit.
    for (int step = 0; step < 6; ++step)
        Other().Step(50.0f);
    // One entry comes from the start and one from the steps: six steps of 50 make 300, just past
    // the quarter second. DungeonOnce had ended, so the same steps removed it from the children.
    EXPECT_EQ(scripts.Count("DungeonWatch 2"), 2);
    ASSERT_EQ(root.GetChildren().Count(), 1);
    EXPECT_STREQ(root.GetChildren()[0]->GetName(), "DungeonWatch");

    // A name of 40 characters is reported and cut to its first 31. No function has that name,
    // hence the second message, yet the coroutine is still listed as a child.
    const std::string longName(40, 'f');
    Other().StartScriptCoroutine(longName.c_str());
    ASSERT_EQ(root.GetChildren().Count(), 2);
    EXPECT_EQ(std::string(root.GetChildren()[1]->GetName()), longName.substr(0, 31));
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"coroutine too large to fit", "calling a null function."}));

    // Deleting the rooms also takes down the root coroutine and its children, so the reference
    // root must not be used after this line.
    Other().DeleteRooms();
    EXPECT_EQ(Other().GetRootCoroutine(), nullptr);
    EXPECT_FALSE(scripts.Lua().HasCoroutines());
}

TEST_F(PlayerDungeonScriptsTest, LaddersAndCampaignEventsTellOnlyTheLocalPlayer)
{
    // Ids that name no prop are listed and told to no one.
    Local().AddLadder(4);
    Local().AddLadder(6);
    Local().AddLadder(8);
    Other().AddLadder(9);
    EXPECT_EQ(TakeNotices(), Notices{});
    // Another player's ladder prop is not told here.
    const CDungeonProps* theirs = Other().CreateProp("HeroLadder", 33, 0);
    ASSERT_NE(theirs, nullptr);
    Other().AddLadder(theirs->GetId());
    EXPECT_EQ(TakeNotices(), Notices{});
    // Both of the other dungeon's ladders are listed, the unknown id 9 and the real prop. Being
    // listed does not depend on a notice being sent.
    EXPECT_EQ(Other().GetLadders().Count(), 2);
    // Ladder 9 is listed in the other dungeon only. Removing an id that this list lacks changes
    // nothing and reports nothing.
    Local().RemoveLadder(9);
    EXPECT_EQ(Local().GetLadders().Count(), 3);
    // The last id takes the place of the one unlisted.
    Local().RemoveLadder(4);
    ASSERT_EQ(Local().GetLadders().Count(), 2);
    // The list was 4, 6, 8. Taking out 4 moves 8 into its place, which gives 8, 6, so callers
    // can't rely on the order in which ladders were added.
    EXPECT_EQ(Local().GetLadders()[0], 8);
    EXPECT_EQ(Local().GetLadders()[1], 6);
    Local().RemoveLadder(8);
    Local().RemoveLadder(6);

    Local().CountCampaignEvent();
    Local().CountCampaignEvent();
    Other().CountCampaignEvent();
    EXPECT_EQ(Local().GetEventCounter(), 2);
    EXPECT_EQ(Other().GetEventCounter(), 1);
    // Each local event raises this pair in this order, and the id of the blink notice follows the
    // event counter, 1 and then 2. The event of dungeon 2 is counted but raises nothing. The
    // notices were last taken before the ladders were removed, so the exact list also shows that
    // removal is silent.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeSkillPointsChanged, 0, 1},
                                      {NoticeBlinkLabel, 1, 1},
                                      {NoticeSkillPointsChanged, 0, 1},
                                      {NoticeBlinkLabel, 1, 2}}));
}

TEST_F(PlayerDungeonScriptsTest, LadderThatIsAPropOfTheDungeonIsListedAndTold)
{
    const CDungeonProps* ladder = Local().CreateProp("HeroLadder", 33, 0);
    ASSERT_NE(ladder, nullptr);
    const uint16_t id = ladder->GetId();
    Local().AddLadder(id);
    // A notice carries its id as a signed 16-bit number, so the prop's unsigned id is cast the
    // same way before the comparison.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeLadderAdded, 0, static_cast<int16_t>(id)}}));
    ASSERT_EQ(Local().GetLadders().Count(), 1);
    EXPECT_EQ(Local().GetLadders()[0], id);
}

TEST_F(PlayerDungeonScriptsTest, AppearanceReplacesTheAvatarsSpellsByKindAndMayBecomeTheDungeonsOwn)
{
    const auto* fireball = GetSheet<CDataSheet_Spell>(&m_manager, "Fireball.spell");
    const auto* storm = GetSheet<CDataSheet_Spell>(&m_manager, "Storm.spell");
    const auto* haste = GetSheet<CDataSheet_Spell>(&m_manager, "Haste.spell");
    ASSERT_TRUE(fireball && storm && haste);
    // This appearance leaves m_bOwnDescription unset, so its spells are applied but the dungeon
    // does not keep it as its appearance.
    SAvatarAppearance borrowed;
    borrowed.m_aSpells.Add(storm);
    SAvatarAppearance own;
    own.m_aSpells.Add(haste);
    own.m_aSpells.Add(fireball);
    own.m_bOwnDescription = true;
    CDungeonSpells& spells = *Local().GetSpells();
    // The address is kept so that the later check compares the spell object itself and not just
    // its sheet.
    const CSpell* hasteBefore = spells.GetSpell(1);
    ASSERT_NE(hasteBefore, nullptr);

    // Without an avatar nothing changes.
    Local().ApplyAvatar(&own);
    EXPECT_EQ(Local().GetAvatarAppearance(), nullptr);
    EXPECT_EQ(spells.GetSpell(1), hasteBefore);

    CActorCharacter* avatar = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 0);
    ASSERT_NE(avatar, nullptr);
    // The dungeon knows its avatar by id, and from here on ApplyAvatar has something to work on.
    Local().SetAvatarId(avatar->GetId());
    Local().ApplyAvatar(&borrowed);
    EXPECT_EQ(spells.GetSpell(3)->m_pSheet, storm) << "the lightning of its kind is replaced";
    EXPECT_EQ(spells.GetSpell(2)->m_pSheet, GetSheet<CDataSheet_Spell>(&m_manager, "Portal.spell"))
        << "the other kinds stay";
    EXPECT_EQ(Local().GetAvatarAppearance(), nullptr);
    // The cooldown is made non-zero first. The 0 expected below can then come only from the
    // replacement and not from a spell that was never used.
    const_cast<CSpell*>(spells.GetSpell(1))->m_fCooldown = 9.0f;
    Local().ApplyAvatar(&own);
    // Storm gives way to Fireball in slot 3, so the two are of one kind. The slot follows the kind
    // and not the order in the appearance, which lists Haste first.
    EXPECT_EQ(spells.GetSpell(3)->m_pSheet, fireball);
    EXPECT_EQ(spells.GetSpell(1)->m_pSheet, haste);
    EXPECT_EQ(spells.GetSpell(1)->m_fCooldown, 0.0f) << "a replaced spell starts cooled down";
    // The dungeon hands back the same address it was given, so an own appearance has to outlive
    // its use by the dungeon.
    EXPECT_EQ(Local().GetAvatarAppearance(), &own);
    // A null appearance is ignored: it does not clear the one already kept.
    Local().ApplyAvatar(nullptr);
    EXPECT_EQ(Local().GetAvatarAppearance(), &own);
}

TEST_F(PlayerDungeonScriptsTest, AnAppearanceUpgradesTheLordsBodyArmsItAndHandsItsColourWords)
{
    const auto* helm = GetSheet<CDataSheet_DungeonLordUpgrade>(&m_manager, "WarHelm.dungeonlordupgrade");
    const auto* head = GetSheet<CDataSheet_DungeonLordPart>(&m_manager, "MinusHead.dungeonlordpart");
    const auto* bow = GetSheet<CDataSheet_Weapon>(&m_manager, "Bow.weapon");
    ASSERT_TRUE(helm && head && bow);
    SAvatarAppearance look;
    look.m_pUpgrade = helm;
    look.m_pSecondPart = head;
    look.m_pWeapon = bow;
    look.m_bHasColours = true;
    // Consecutive numbers from 10 make a swapped or shifted word show up in the comparison below.
    for (int i = 0; i < SAvatarAppearance::kColourWords; ++i)
        look.m_aColours[i] = 10 + i;

    // A worker standing as avatar has no lord body: only its weapon changes.
    CActorCharacter* imp = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 0);
    ASSERT_NE(imp, nullptr);
    Local().SetAvatarId(imp->GetId());
    Local().ApplyAvatar(&look);
    ASSERT_NE(imp->GetHand(0), nullptr);
    EXPECT_EQ(imp->GetHand(0)->GetSheet(), bow);

    CActorCharacter* lord = World().SpawnCharacter(1, 6, "Avatar.character", 1, 0, 1);
    ASSERT_NE(lord, nullptr);
    ASSERT_NE(lord->GetLordModel(), nullptr);
    // This refers to the lord's live model, so each later check sees what the latest ApplyAvatar
    // did to it.
    const CDungeonLordModel& body = *lord->GetLordModel();
    Local().SetAvatarId(lord->GetId());
    // The lord starts with a sword, which proves that the bow found later came from the
    // appearance.
    ASSERT_EQ(lord->GetHand(0)->GetSheet(), GetSheet<CDataSheet_Weapon>(&m_manager, "Sword.weapon"));
    Local().ApplyAvatar(&look);
    ASSERT_EQ(body.GetUpgrades().Count(), 1);
    EXPECT_EQ(body.GetUpgrades()[0], helm);
    // The second part of the appearance shows up as part 7 of the body.
    EXPECT_EQ(body.GetPartSheet(7), head);
    EXPECT_EQ(lord->GetHand(0)->GetSheet(), bow);
    EXPECT_EQ(std::vector<int32_t>(body.GetColourWords(), body.GetColourWords() + 5),
              (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(Local().GetAvatarAppearance(), nullptr) << "not the dungeon's own description";

    // Without a colour record the words stay.
    SAvatarAppearance plain;
    plain.m_bOwnDescription = true;
    // An appearance with only the own flag set is still kept by the dungeon. Its weapon is unset,
    // so the bow stays, and the fifth colour word is still the 14 given before.
    Local().ApplyAvatar(&plain);
    EXPECT_EQ(body.GetColourWords()[4], 14);
    EXPECT_EQ(Local().GetAvatarAppearance(), &plain);
    EXPECT_EQ(lord->GetHand(0)->GetSheet(), bow);
}

TEST_F(PlayerDungeonScriptsTest, QuestsAreRecordedOnlyInACampaign)
{
    // The world from SetUp is not a campaign, so the quest is dropped without being recorded.
    Local().CompleteQuest("FirstBlood", 7);
    EXPECT_EQ(Local().GetCompletedQuests().Count(), 0);

    World().Clear();
    // The true passed here makes the world a campaign. The old world is cleared first, and the
    // dungeon is looked up again because the earlier one went with it.
    World().Init(Scenario(), 1, true);
    World().GetPlayerDungeon(1)->CompleteQuest("FirstBlood", 7);
    World().GetPlayerDungeon(1)->CompleteQuest(nullptr, 2);
    const auto& quests = World().GetPlayerDungeon(1)->GetCompletedQuests();
    ASSERT_EQ(quests.Count(), 2);
    // A quest is stored as the checksum of its name, with all bits set as the start value,
    // together with the number passed. A null name is accepted and recorded as the checksum of an
    // empty string.
    EXPECT_EQ(quests[0],
              (CActorPlayerDungeon::CompletedQuest{Common::Crc32String("FirstBlood", 0xFFFFFFFFu), 7}));
    EXPECT_EQ(quests[1], (CActorPlayerDungeon::CompletedQuest{Common::Crc32String("", 0xFFFFFFFFu), 2}));
}

TEST_F(PlayerDungeonScriptsTest, GatewaySlots)
{
    EXPECT_FALSE(Local().HasGatewayTo(0));
    Local().SetGatewayRoom(3);
    EXPECT_TRUE(m_asserts.Messages().empty());
    // One room serves as the gateway, and only target 0 is answered with true. Targets 1 and 2
    // stay false even though the room is set.
    EXPECT_TRUE(Local().HasGatewayTo(0));
    EXPECT_FALSE(Local().HasGatewayTo(1));
    EXPECT_FALSE(Local().HasGatewayTo(2));
    // A second room is reported but still replaces the first, so the gateway is 4 afterwards and
    // not 3.
    Local().SetGatewayRoom(4);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Gateway already defined"});
    EXPECT_EQ(Local().GetGateway(), 4);

    // Two players: the dungeon index is compared as a signed byte.
    const struct
    {
        // Only the low byte counts, read as signed, and the answer is true up to 2. So 258 becomes
        // 2 and passes, 259 becomes 3 and fails, and 200 becomes -56 and passes, just as -1 does.
        int32_t player;
        bool inGame;
    } cases[] = {{-1, true}, {0, true}, {2, true}, {3, false}, {258, true}, {259, false}, {200, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Local().CharacterCanChangeDungeon(nullptr, c.player), c.inGame) << c.player;
}

TEST_F(PlayerDungeonScriptsTest, PotionGoesToTheAvatarWithItsNoticeAndLeavesTheSlot)
{
    const auto* potion = GetSheet<CDataSheet_Potion>(&m_manager, "heal.potion");
    ASSERT_NE(potion, nullptr);
    // Without an avatar the potion stays.
    Local().SetPotion(1, potion);
    Local().UsePotion(1);
    EXPECT_EQ(Local().GetPotion(1), potion);
    EXPECT_TRUE(m_host.m_kScripts.empty());

    CActorCharacter* avatar = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 0);
    ASSERT_NE(avatar, nullptr);
    // Spawning the avatar may have recorded scripts of its own. They are dropped so that the check
    // below covers only the three slots tried.
    m_host.m_kScripts.clear();
    Local().SetAvatarId(avatar->GetId());
    // These slots hold no potion set by the test. Using them runs no script, and the check for
    // messages further down shows that they are not reported either.
    for (const int32_t slot : {-1, 0, 4})
        Local().UsePotion(slot);
    EXPECT_TRUE(m_host.m_kScripts.empty());
    Local().UsePotion(1);
    // The ids are given out at run time, so the expected call is built from them. The leading 1
    // fits both the dungeon's index and the slot here, so this test can't tell the two apart.
    const std::string expected = "Script:DeliverNoticeUsePotion(1," +
                                 std::to_string(m_manager.SheetNameToId("heal.potion")) + "," +
                                 std::to_string(avatar->GetId()) + ")";
    // The potion's skill runs on the avatar first.
    EXPECT_EQ(m_host.m_kScripts,
              (std::vector<std::string>{"Script:Heal(" + std::to_string(avatar->GetId()) + ")", expected}));
    EXPECT_EQ(Local().GetPotion(1), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A potion without a skill is reported when used, but its slot is emptied all the same. The
    // sheet is local to the test, and the slot no longer points at it when the test ends.
    CDataSheet_Potion empty;
    Local().SetPotion(3, &empty);
    Local().UsePotion(3);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Pointer on Skill is NULL"});
    EXPECT_EQ(Local().GetPotion(3), nullptr);
}

TEST_F(PlayerDungeonScriptsTest, WorkersAreListedOnceAndTheNearestLiveOneIsFound)
{
    CNavMap* grid = Local().GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->GetWidth(), 12);
    // Workers on row 0 at columns 0, 6 and 12.
    CActorCharacter* workers[3];
    for (int i = 0; i < 3; ++i)
    {
        // A cell number on row 0 equals its column, which is why the grid must be wider than 12
        // for the third worker.
        workers[i] = World().SpawnCharacter(1, 6 * i, "Imp.character", 1, 0, 0);
        ASSERT_NE(workers[i], nullptr);
        Local().AddAvailableWorker(workers[i]);
    }
    // A worker already listed and a null pointer are both ignored without a message, so the count
    // stays at 3.
    Local().AddAvailableWorker(workers[1]);
    Local().AddAvailableWorker(nullptr);
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 3);

    // From column 5 the worker at 6 is one cell away and the one at 0 is five. From column 11 the
    // one at 12 is nearest in the same way.
    EXPECT_EQ(Local().FindNearestAvailableWorker(grid->GetCellAt(5, 0)), workers[1]);
    EXPECT_EQ(Local().FindNearestAvailableWorker(grid->GetCellAt(11, 0)), workers[2]);
    EXPECT_EQ(Local().FindNearestAvailableWorker(nullptr), nullptr);

    // A released worker leaves the list: the last id takes its place.
    World().DestroyCharacter(workers[0]);
    // The destroyed worker at column 0 would have been one cell away. Now the one at 6, five cells
    // off, wins over the one at 12. The pointer workers[0] must not be followed after the
    // destruction.
    EXPECT_EQ(Local().FindNearestAvailableWorker(grid->GetCellAt(1, 0)), workers[1]);
    ASSERT_EQ(Local().GetAvailableWorkers().Count(), 2);
    // The list holds ids and not pointers. It held workers 0, 1 and 2, and now holds 2 and 1.
    EXPECT_EQ(Local().GetAvailableWorkers()[0], workers[2]->GetId());
    Local().RemoveAvailableWorker(999);
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 2);
}
} // namespace
