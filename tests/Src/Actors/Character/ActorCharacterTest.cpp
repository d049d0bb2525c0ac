// Units made from their sheets: creation, health and death with their triggers, kills, the
// action chains of their script coroutines, their sums and the available workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Online/OnlineSettings.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Session/SessionFixture.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Src/SteamAPI/SteamStats.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

using namespace Gnar;

namespace
{
// Base of the tests on units from the sample sheets. Scripts do not run here: the host notes each
// script call as text in m_kScripts, and the tests read the order of events from that. The script
// fixture further down derives from this one and brings a real Lua state.
class ActorCharacterTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    // The parent is the dungeon that owns the unit, and current is the one it stands in.
    // SpawnCharacter takes them apart from each other, with the cell and the sheet between them.
    // The result is null for an unknown sheet.
    CActorCharacter* Spawn(const char* sheet, int8_t parent = 1, int8_t current = 1, int32_t level = 0,
                           int32_t cell = 5)
    {
        CActorCharacter* unit = World().SpawnCharacter(parent, cell, sheet, current, level, 1);
        // Creation starts scripts of its own. They are dropped here, so a test sees the calls made
        // after the spawn.
        m_host.m_kScripts.clear();
        return unit;
    }
    // A skill of the trigger the unit applies to itself, whose effect is named by the trigger.
    const CDataSheet_Skill* Skill(int32_t trigger)
    {
        auto skill = std::make_unique<CDataSheet_Skill>();
        skill->Trigger = trigger;
        skill->OnSelf = true;
        // The trigger number becomes part of the effect's name, "Effect18" for trigger 18, and
        // Raised reads it back from the log.
        const std::string effect = "Effect" + std::to_string(trigger);
        skill->EffectFunction.Assign(effect.c_str(), effect.size());
        // The vector holds pointers, so a sheet keeps its address when the vector grows and those
        // already given to a unit stay valid.
        m_kSkills.push_back(std::move(skill));
        return m_kSkills.back().get();
    }
    // The unit owns one skill of each health trigger.
    void GiveHealthSkills(CActorCharacter& unit)
    {
        // This walks the numeric range with both ends included, so it relies on the health
        // triggers lying between these two values.
        for (int32_t trigger = ESkillTrigger::Death; trigger <= ESkillTrigger::HealthBelowFifth; ++trigger)
            unit.GetCombatStats()->AddSkillFromSheet(Skill(trigger));
    }
    // The triggers whose effects started since the log was last cleared, in order.
    std::vector<int32_t> Raised() const
    {
        std::vector<int32_t> triggers;
        for (const std::string& call : m_host.m_kScripts)
            if (call.rfind("Script:Effect", 0) == 0)
                triggers.push_back(std::stoi(call.substr(13)));
        return triggers;
    }

    std::vector<std::unique_ptr<CDataSheet_Skill>> m_kSkills;
};

TEST_F(ActorCharacterTest, CreationTakesHealthAndExperienceFromTheSheetLevelAndPlace)
{
    // The health column is checked against both the current and the maximum health, as a new unit
    // starts unhurt.
    struct SCase
    {
        const char* sheet;
        int8_t parent, current;
        int32_t level, health, experience;
        bool aggressive;
    };
    // Difficulty 1 of the fixture: a central-zone unit takes entry 1 + (2 players - 1) = 2, 20 %.
    const SCase cases[] = {
        {"Warrior.character", 1, 1, 3, 598, 900, true}, // 450, 495, 544, 598: truncated each time
        {"Warrior.character", 1, 1, 0, 450, 0, true},
        {"Warrior.character", 1, 1, 40, 0, 0, true}, // past the table: its last threshold
        {"Warrior.character", 0, 0, 0, 540, 0, false},
        {"Imp.character", 2, 2, 1, 132, 100, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.sheet) + " level " + std::to_string(c.level));
        CActorCharacter* unit = Spawn(c.sheet, c.parent, c.current, c.level);
        ASSERT_NE(unit, nullptr);
        // The zeros in this row are placeholders. Past the end of the table the experience stays
        // at the last threshold, while the health goes on growing by a tenth per level.
        if (c.level == 40)
        {
            int32_t health = 450;
            // The growth is in whole numbers and rounded down at each level, so it has to be
            // repeated step by step. From 495 the gain is 49, not 49.5, and a single power of 1.1
            // would drift away from the result.
            for (int i = 0; i < 40; ++i)
                health += health * 10 / 100;
            EXPECT_EQ(unit->GetMaxHealth(), health);
            const Common::TArray<int32_t>& thresholds = World().GetExperienceThresholds();
            EXPECT_EQ(unit->GetExperience(), thresholds[thresholds.Count() - 1]);
            continue;
        }
        // The central warrior has 450 + 20 % = 540. The imp starts from 120 and gains 12 for its
        // one level, which makes 132.
        EXPECT_EQ(unit->GetHealth(), c.health);
        EXPECT_EQ(unit->GetMaxHealth(), c.health);
        EXPECT_EQ(unit->GetExperience(), c.experience);
        EXPECT_EQ(unit->GetLevel(), c.level);
        EXPECT_EQ(unit->GetWeaponLevel(), c.level);
        EXPECT_EQ(unit->GetData().m_bHasAggressiveness, c.aggressive);
        // Set for the unit without aggressiveness too: the value starts at half of its maximum
        // whatever the flag says.
        EXPECT_FLOAT_EQ(unit->GetData().m_fAggressiveness, unit->GetData().m_fMaxAggressiveness * 0.5f);
        EXPECT_EQ(unit->GetDefaultInterest(), EInterest::Guard);
        EXPECT_EQ(unit->GetInterestCell(), 5);
        EXPECT_EQ(unit->GetTeam(), World().GetDungeon(c.parent)->GetTeam());
        EXPECT_NE(unit->GetAI(), nullptr);
        EXPECT_STREQ(unit->GetMove()->GetName(), "SkillMoveAlways");
    }
}

TEST_F(ActorCharacterTest, TheDifficultyOfTheCentralZoneCountsThePlayersOutsideACampaign)
{
    for (const bool campaign : {false, true})
    {
        // A world of its own for each round, because difficulty and campaign are given to Init and
        // the fixture's world already has its own.
        auto world = std::make_unique<CActorSession>(m_host);
        world->Init(Scenario(), 3, campaign);
        ASSERT_EQ(world->GetPlayerCount(), 2);
        CActorCharacter* central = world->SpawnCharacter(0, 5, "Warrior.character", 0, 0, 0);
        CActorCharacter* zone = world->SpawnCharacter(0, 5, "Warrior.character", 1, 0, 0);
        ASSERT_NE(central, nullptr);
        ASSERT_NE(zone, nullptr);
        // Outside a campaign the second player adds one step, 3 + (2 - 1) = 4. In a campaign the
        // level stays at 3.
        EXPECT_EQ(central->GetDifficultyLevel(), campaign ? 3 : 4);
        // This unit also has parent 0 but stands in dungeon 1, so it is the place and not the
        // owner that brings the extra step.
        EXPECT_EQ(zone->GetDifficultyLevel(), 3);
        // Whole numbers again: 450 * 45 / 100 is 202, which gives 652, and with 30 % it is 135,
        // which gives 585.
        EXPECT_EQ(central->GetMaxHealth(), 450 + 450 * (campaign ? 30 : 45) / 100);
    }
}

TEST_F(ActorCharacterTest, CreationIsLoggedAndAMissingSheetLeavesNoUnit)
{
    CActorCharacter* unit = Spawn("Imp.character", 1, 1, 2);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(m_log.Contains("Character " + std::to_string(unit->GetId()) +
                               " Created: Parent Dungeon 1, Current Dungeon 1, Name Imp.character, level 2"));
    // Taken after the good spawn, so an equal count later shows that the failed one left nothing
    // in the list.
    const int32_t count = World().GetCharacters().Count();
    m_asserts.Clear();
    EXPECT_EQ(Spawn("NoSuch.character"), nullptr);
    EXPECT_EQ(World().GetCharacters().Count(), count);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Trying to create a character that does not exist!"});
    EXPECT_TRUE(m_log.Contains("Character NoSuch.character does not exist"));
    // The next id finds no unit either, so no half-made character can be reached by its id.
    EXPECT_EQ(World().GetCharacterById(static_cast<uint16_t>(unit->GetId() + 1)), nullptr);
}

TEST_F(ActorCharacterTest, AKillFromFullHealthRaisesTheTriggersInOrderAndTheNextStepStartsTheDeath)
{
    CActorCharacter* imp = Spawn("Imp.character"); // a Tank
    ASSERT_NE(imp, nullptr);
    GiveHealthSkills(*imp);
    TLuaParams<int32_t> params(imp->GetId());
    // Gives the imp a running action. Without one there would be no cancel call to see when the
    // death starts.
    imp->AddThread("SkillWork", params, false);
    m_host.m_kScripts.clear();
    // The loss is far above the health of 120, and the result stops at 0 instead of going
    // negative.
    EXPECT_EQ(imp->AdjustHealth(-10000, false), 0);
    // One blow passes all the thresholds, and the effects start in a fixed order which is not the
    // numeric one: 18 comes before 17.
    EXPECT_EQ(Raised(), (std::vector<int32_t>{11, 12, 13, 18, 17}));
    // The blow itself marks the unit as dying and stops its AI. The death script waits for the
    // next update.
    EXPECT_TRUE(imp->HasStatus(ECharacterStatus::Dying));
    EXPECT_FALSE(imp->IsAIRunning());
    // Dead units take nothing more.
    EXPECT_EQ(imp->AdjustHealth(50, true), 0);
    EXPECT_EQ(imp->GetHealth(), 0);
    m_host.m_kScripts.clear();
    imp->Update(50.0f);
    const std::string id = std::to_string(imp->GetId());
    // The running action is cancelled first and the death script starts after it, both in the same
    // update. The other order would let the cancel function run on a unit already in its death
    // script.
    EXPECT_EQ(m_host.m_kScripts, (std::vector<std::string>{"Script:SkillWorkCancel(" + id + ")",
                                                           "Script:SkillDead(" + id + ")"}));
    EXPECT_FALSE(imp->HasStatus(ECharacterStatus::Dying));
}

TEST_F(ActorCharacterTest, HealthThresholdsByJobAndTheFloatingTexts)
{
    CActorCharacter* warrior = Spawn("Warrior.character"); // a DPS of the local team
    ASSERT_NE(warrior, nullptr);
    GiveHealthSkills(*warrior);
    // Written straight into the data, past AdjustHealth, so the way from 450 down to 100 raises no
    // trigger.
    warrior->GetData().m_iHealth = 100; // above a fifth of 450
    m_host.m_kScripts.clear();
    EXPECT_EQ(warrior->AdjustHealth(-20, true), 80);
    // A fifth of 450 is 90, and the step from 100 to 80 crosses it. No other trigger may answer.
    EXPECT_EQ(Raised(), std::vector<int32_t>{18});

    // Healing at full health changes nothing and shows nothing.
    CActorCharacter* guest = Spawn("Imp.character", 2, 1); // another team in the local dungeon
    m_host.m_kTexts.clear();
    m_host.m_kScripts.clear();
    EXPECT_EQ(guest->AdjustHealth(30, true), 120);
    EXPECT_TRUE(m_host.m_kTexts.empty());
    EXPECT_TRUE(Raised().empty());

    // The warrior goes from 80 to 75 and then to 82, the guest from 120 to 115, 118 and 115. The
    // last call passes false and shows no text, so five changes give four texts.
    warrior->AdjustHealth(-5, true);
    warrior->AdjustHealth(7, true);
    guest->AdjustHealth(-5, true);
    guest->AdjustHealth(3, true);
    guest->AdjustHealth(-3, false);
    ASSERT_EQ(m_host.m_kTexts.size(), 4u);
    // Damage and healing each have two colours: the first pair is for the unit of the local team,
    // the second for the guest.
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF1BCC78u};
    const char* texts[] = {"-5", "7", "-5", "3"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_host.m_kTexts[i].m_text, texts[i]) << i;
        EXPECT_EQ(m_host.m_kTexts[i].m_uColour, colours[i]) << i;
    }
    // Units of another player's dungeon show nothing here.
    CActorCharacter* other = Spawn("Imp.character", 2, 2);
    other->AdjustHealth(-5, true);
    EXPECT_EQ(m_host.m_kTexts.size(), 4u);
}

TEST_F(ActorCharacterTest, KillsAreRecordedForTheKillersDungeon)
{
    CActorCharacter* killer = Spawn("Warrior.character");
    CActorCharacter* hero = Spawn("Archer.character", 0, 1);
    ASSERT_NE(hero, nullptr);
    // The kill is credited to whoever is noted here, by unit id and dungeon. AdjustHealth is not
    // told who struck.
    hero->GetCombatStats()->SetLastAttacker(killer->GetId(), 1);
    m_host.m_log.clear();
    hero->AdjustHealth(-100000, false);
    EXPECT_EQ(m_host.Names("RecordGameEvent"), std::vector<std::string>{"RecordGameEvent"});
    EXPECT_NE(std::find(m_host.m_log.begin(), m_host.m_log.end(), "RecordGameEvent(24)"), m_host.m_log.end());

    // An avatar killed by the local dungeon counts once; none while a save loads.
    for (const bool loading : {false, true})
    {
        CActorCharacter* avatar = Spawn("Avatar.character", 2, 1);
        ASSERT_NE(avatar, nullptr);
        avatar->GetCombatStats()->SetLastAttacker(killer->GetId(), 1);
        // The flag is up for the death alone and goes down again before the next spawn.
        m_host.m_bLoadingSave = loading;
        avatar->AdjustHealth(-100000, false);
        m_host.m_bLoadingSave = false;
    }
    // Two avatars died and the record appears once, so the death during loading left no trace.
    EXPECT_EQ(std::count(m_host.m_kStats.begin(), m_host.m_kStats.end(), "29,1,0,0"), 1);
    // Without a killer nothing is recorded.
    CActorCharacter* lonely = Spawn("Archer.character", 0, 1);
    // The log still holds the events of the earlier deaths and has to be emptied for the check
    // that nothing is recorded.
    m_host.m_log.clear();
    lonely->AdjustHealth(-100000, false);
    EXPECT_TRUE(m_host.Names("RecordGameEvent").empty());
}

TEST_F(ActorCharacterTest, AMonsterCarriesTheAggressionSkillBesidesItsOwn)
{
    auto carried = [](const CActorCharacter& unit)
    {
        int count = 0;
        for (const CCharacterSkill* skill : unit.GetCombatStats()->GetSkills())
            count += std::string(skill->GetSheet()->GetName()) == "SkillAgressHit.skill" ? 1 : 0;
        return count;
    };
    // Cleared before both spawns, so the empty list at the end covers the creation of the monster
    // and of the worker.
    m_asserts.Clear();
    CActorCharacter* monster = Spawn("Warrior.character");
    CActorCharacter* worker = Spawn("Imp.character");
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(worker, nullptr);
    // Exactly one: the skill is neither missing nor added twice. The worker, an imp, goes without
    // it.
    EXPECT_EQ(carried(*monster), 1);
    EXPECT_EQ(carried(*worker), 0);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(ActorCharacterTest, AMiniBossKillCountsByItsSheetsNameAndTheKillersDungeonCountsTheKill)
{
    // The sample sheets have no mini-boss: the hero's sheet stands in for one here.
    auto* sheet = GetSheet<CDataSheet_Character>(&m_manager, "Archer.character");
    ASSERT_NE(sheet, nullptr);
    // Changed before the boss is spawned. The killer comes from the Warrior sheet and keeps its
    // kind.
    sheet->CharacterType = ECharacterType::MiniBoss;
    CActorCharacter* killer = Spawn("Warrior.character");
    CActorCharacter* boss = Spawn("Archer.character", 0, 1);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->GetKind(), ECharacterType::MiniBoss);
    boss->GetCombatStats()->SetLastAttacker(killer->GetId(), 1);
    m_host.m_kStats.clear();
    boss->AdjustHealth(-100000, false);
    // The recorded key is the checksum of the sheet's full name with its ending, written as a
    // signed number.
    const uint32_t key = Common::Crc32String("Archer.character", 0xFFFFFFFFu);
    EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"32,1," + std::to_string(int32_t(key)) + ",0"});
    EXPECT_EQ(Local().GetKillCount(), 1);

    // A kill by a unit of the central zone, or by nobody, counts for no dungeon.
    CActorCharacter* central = Spawn("Warrior.character", 0, 1);
    CActorCharacter* victim = Spawn("Imp.character", 2, 1);
    // The killer is known here, but dungeon 0 keeps no kill count. The imp after it dies with no
    // attacker at all.
    victim->GetCombatStats()->SetLastAttacker(central->GetId(), 0);
    victim->AdjustHealth(-100000, false);
    Spawn("Imp.character", 2, 1)->AdjustHealth(-100000, false);
    // The killer's own dungeon counts, not the dungeon the death happens in.
    CActorCharacter* stranger = Spawn("Warrior.character", 2, 1);
    CActorCharacter* local = Spawn("Imp.character", 1, 1);
    local->GetCombatStats()->SetLastAttacker(stranger->GetId(), 2);
    local->AdjustHealth(-100000, false);
    // Still 1 from the boss: the central kill, the death without a killer and the loss of its own
    // imp did not raise it.
    EXPECT_EQ(Local().GetKillCount(), 1);
    EXPECT_EQ(World().GetPlayerDungeon(2)->GetKillCount(), 1);
}

TEST_F(ActorCharacterTest, TheFifthAvatarKilledByTheLocalDungeonSetsTheAchievementNoneWhileASaveLoads)
{
    // A fresh folder, so the number of killed avatars starts at 0 whatever earlier runs have
    // stored.
    TestSupport::CTempFolder user{"AvatarKills"};
    Platform::OnlineSettings settings;
    settings.userId = 9;
    CSteamAPI steam;
    ASSERT_TRUE(steam.Startup(settings, user.Path().string()));
    // The stats are asked for after the callbacks have run once, and the test stops if they are
    // not there.
    steam.RunCallbacks();
    ASSERT_NE(steam.GetStats(), nullptr);
    // Takes the stats away from the host on every way out, including an assertion that returns
    // early. It is declared after steam and so destroyed before it, which keeps the host from
    // pointing to stats that are gone.
    struct SDetach
    {
        SessionTest::CTestHost& m_host;
        ~SDetach() { m_host.m_pStats = nullptr; }
    } detach{m_host};
    m_host.m_pStats = steam.GetStats();
    auto achieved = [&steam]
    {
        bool done = false;
        steam.GetClient().GetUserStats().GetAchievement(
            CSteamStats::GetAchievementApiName(CSteamStats::kAchievementKillAvatarSingle), done);
        return done;
    };
    CActorCharacter* killer = Spawn("Warrior.character");
    CActorCharacter* stranger = Spawn("Warrior.character", 2, 2);
    auto killAvatar = [&](const CActorCharacter& by, bool loading)
    {
        CActorCharacter* avatar = Spawn("Avatar.character", 2, 1);
        ASSERT_NE(avatar, nullptr);
        // The dungeon noted is the killer's parent dungeon, which lets the stranger's kill count
        // for dungeon 2 although the avatar dies in dungeon 1.
        avatar->GetCombatStats()->SetLastAttacker(by.GetId(), uint8_t(by.GetParentDungeon()));
        m_host.m_bLoadingSave = loading;
        avatar->AdjustHealth(-100000, false);
        m_host.m_bLoadingSave = false;
    };
    // Four kills that count, followed by one while loading and one by the stranger. If either of
    // those two counted, the achievement would be set here already.
    for (int i = 0; i < 4; ++i)
        killAvatar(*killer, false);
    killAvatar(*killer, true);
    killAvatar(*stranger, false);
    EXPECT_FALSE(achieved());
    EXPECT_EQ(steam.GetStats()->GetAvatarsKilled(), 4);
    // The fifth counted kill is the seventh avatar to die.
    killAvatar(*killer, false);
    EXPECT_TRUE(achieved());
    EXPECT_EQ(steam.GetStats()->GetAvatarsKilled(), 5);
}

TEST_F(ActorCharacterTest, TheProfilesModelReplacementChangesOnlyWhatIsShown)
{
    auto* warrior = GetSheet<CDataSheet_Character>(&m_manager, "Warrior.character");
    auto* own = GetSheet<CDataSheet_Model>(&m_manager, "Warrior.model");
    auto* imp = GetSheet<CDataSheet_Model>(&m_manager, "Imp.model");
    ASSERT_TRUE(warrior && own && imp);
    // Three armour entries: the third is the one a profile may replace.
    ASSERT_TRUE(warrior->Armours.Append(own));
    // The entries are all the warrior's own model, so without a profile the unit looks the same
    // whichever entry its level picks.
    ASSERT_TRUE(warrior->Armours.Append(own));
    CProfile profile(&m_manager);
    ModelReplacements replacements;
    replacements.Set(warrior, imp);
    profile.SetModelReplacements(replacements);
    // Gives an empty text for a missing unit or body, so a failed spawn shows up as a failed
    // comparison and not as a crash.
    auto shown = [](const CActorCharacter* unit)
    {
        return unit && unit->GetRenderObject() ? std::string(unit->GetRenderObject()->GetDesc().m_szModelFile)
                                               : "";
    };

    CActorCharacter* plain = Spawn("Warrior.character", 1, 1, 2);
    // The profile is seen by the two spawns that follow and is taken away after them, as it is a
    // local object. The plain unit was made before it.
    m_host.m_pProfile = &profile;
    CActorCharacter* replaced = Spawn("Warrior.character", 1, 1, 2);
    CActorCharacter* second = Spawn("Warrior.character", 1, 1, 1);
    m_host.m_pProfile = nullptr;
    EXPECT_EQ(shown(plain), "models/units/warrior.mdl");
    EXPECT_EQ(shown(replaced), "models/units/imp.mdl");
    // At level 1 the unit does not show the third entry, so the replacement does not touch it.
    EXPECT_EQ(shown(second), "models/units/warrior.mdl");
    // The rules see the same unit.
    EXPECT_EQ(replaced->GetMaxHealth(), plain->GetMaxHealth());
    // The two units differ in their looks alone. If the replaced model reached the combat values,
    // the sums of two players with different profiles would part.
    EXPECT_EQ(replaced->GetCombatStats()->GetSyncTerm(), plain->GetCombatStats()->GetSyncTerm());
    for (int32_t type = 0; type < CCombatStats::kDamageTypes; ++type)
        EXPECT_EQ(replaced->GetCombatStats()->GetDamageTakenPercent(type),
                  plain->GetCombatStats()->GetDamageTakenPercent(type))
            << type;
}

TEST_F(ActorCharacterTest, SumsAddTheUnitsFieldsAndItsPosition)
{
    CActorCharacter* unit = Spawn("Imp.character", 1, 1, 1);
    ASSERT_NE(unit, nullptr);
    NetSyncCrcs sums;
    unit->AddSyncValues(sums);
    // Added as unsigned numbers, where the -1 wraps around by rule. The total is turned into a
    // signed number at the end, as the sums are stored.
    const uint32_t character = static_cast<uint32_t>(-1) + 0u + static_cast<uint32_t>(unit->GetZone()) +
                               static_cast<uint32_t>(unit->GetTeam()) + 1u + unit->GetId() + 0u + 5u + 3u +
                               0u + unit->GetStatus();
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER], static_cast<int32_t>(character));
    // The level 1 imp brings its level 1, its experience 100 and its health and maximum health of
    // 132 each.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA], 20 + 1 + 100 + 132 + 132);
    const Common::Vector3 world = unit->GetPosition().ToVector3();
    // Both coordinates are turned into whole hundredths before they are added. Adding first and
    // cutting off afterwards could give a result lower or higher by one.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION],
              static_cast<int32_t>(world.x * 100.0f) + static_cast<int32_t>(world.y * 100.0f));
    int32_t total = 0;
    // The overall sum is the total of the slots from the character to its position. The addition
    // goes through unsigned, because an overflow of signed numbers is undefined.
    for (int slot = NetSyncCrcs::SYNC_CHARACTER; slot <= NetSyncCrcs::SYNC_CHARACTER_POSITION; ++slot)
        total =
            static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(sums.m_aiValues[slot]));
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], total);
}

TEST_F(ActorCharacterTest, AnIdleWorkerJoinsTheAvailableWorkersOnceAndLeavesThemWhenReleased)
{
    const int32_t workers = Local().GetEconomy().GetWorkers();
    CActorCharacter* worker = Spawn("Imp.character");
    ASSERT_NE(worker, nullptr);
    // The worker counts for the economy as soon as it is made, but it is not available until it
    // has been updated while idle.
    EXPECT_EQ(Local().GetEconomy().GetWorkers(), workers + 1);
    EXPECT_FALSE(worker->IsAvailable());
    worker->Update(50.0f);
    // The second update finds the worker already listed and must not add it again, hence the count
    // of 1 below.
    worker->Update(50.0f);
    EXPECT_TRUE(worker->IsAvailable());
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 1);
    // An action takes it out; once the action ended it comes back.
    TLuaParams<int32_t> params(worker->GetId());
    worker->AddThread("SkillWork", params, false);
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 0);
    worker->Update(50.0f); // the action has no thread: it ends
    worker->Update(50.0f);
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 1);
    // Destroying the unit has to take it out of the list too, or the dungeon would keep a pointer
    // to a unit that is gone.
    World().DestroyCharacter(worker);
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 0);
    // A death below no workers is reported.
    CActorCharacter* second = Spawn("Imp.character");
    // Brings the number to 0 while the second imp still lives, so its death would take it to -1.
    Local().GetEconomy().AlterWorkers(-Local().GetEconomy().GetWorkers());
    m_asserts.Clear();
    second->AdjustHealth(-1000, false);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Negative population of Workers!"});
}

// The action chain on the test's own script host: a fixture script records what runs.
class ActorCharacterScriptTest : public ActorCharacterTest
{
protected:
    void SetUp() override
    {
        // The Lua state and its functions have to be ready before the base SetUp makes the world.
        // A failure here ends SetUp at once.
        ASSERT_NO_FATAL_FAILURE(StartScripts(m_lua, m_user));
        // Trace keeps the order in which the actions run and Steps counts how often each loop is
        // entered. Outer and Inner yield between their records, so a test can tell starting an
        // action from resuming it.
        const char* script = R"(
Trace = {}
local function Record(text) table.insert(Trace, text) end
Steps = {}
local function Count(name) Steps[name] = (Steps[name] or 0) + 1 end
function Counted(name) return Steps[name] or 0 end
function SkillMoveAlways(id) while true do Count("move") coroutine.yield() end end
function SkillMoveAlwaysCancel(id) end
function AIWorker(id) while true do Count("ai") coroutine.yield() end end
function AIWorkerCancel(id) end
function Busy(id) while true do Count("action") coroutine.yield() end end
function BusyCancel(id) end
function Effect(id) while true do Count("effect") coroutine.yield() end end
function CryptScene() while true do coroutine.yield() end end
function Outer(id) Record("outer") coroutine.yield() Record("outer again") coroutine.yield() end
function OuterCancel(id) Record("OuterCancel") end
function Inner(id) Record("inner") coroutine.yield() Record("inner ends") end
function InnerCancel(id) Record("InnerCancel") end
function TraceText() return table.concat(Trace, ",") end
)";
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), script), 0);
        ActorCharacterTest::SetUp();
    }
    void TearDown() override
    {
        // The units' coroutines belong to m_lua, so the session is emptied while that state
        // exists. Only then is the host cut off from the scripts.
        m_pSession->Clear();
        m_host.SetScripts(nullptr);
    }
    std::string Trace()
    {
        lua_State* L = m_lua.GetState();
        luaL_dostring(L, "return TraceText()");
        // The text is copied before the stack is emptied, as Lua keeps its pointer valid just as
        // long as the value is on the stack.
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }

    // A loop that never ran has no entry in Steps, and the script answers 0 for it.
    int Counted(const char* name)
    {
        lua_State* L = m_lua.GetState();
        lua_getglobal(L, "Counted");
        lua_pushstring(L, name);
        lua_call(L, 1, 1);
        const int count = int(lua_tointeger(L, -1));
        lua_settop(L, 0);
        return count;
    }

    // The order of these members matters at the end: m_current points to m_lua and is destroyed
    // before it.
    TestSupport::CTempFolder m_user{"ActorCharacterScriptTest"};
    CLuaManager m_lua;
    CLuaManager::CScopedCurrent m_current{&m_lua};
};

TEST_F(ActorCharacterScriptTest, AnActionAddedWithoutCancelHangsUnderTheInnermostAndEndsInnermostFirst)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    TLuaParams<int32_t> params(unit->GetId());
    ASSERT_TRUE(unit->AddThread("Outer", params, false));
    // With false as the last argument the running action is kept, and the new one becomes its
    // child instead of taking its place.
    ASSERT_TRUE(unit->AddThread("Inner", params, false));
    ASSERT_NE(unit->GetAction(), nullptr);
    EXPECT_STREQ(unit->GetAction()->GetName(), "Outer");
    EXPECT_STREQ(unit->GetAction()->GetActiveChild()->GetName(), "Inner");
    // Both ran up to their first yield inside AddThread, before any update.
    EXPECT_EQ(Trace(), "outer,inner");
    // The inner one ends, then the outer one goes on in the same update.
    unit->Update(50.0f);
    EXPECT_EQ(Trace(), "outer,inner,inner ends,outer again");
    // Outer waits at its second yield, so it can take a child again.
    ASSERT_TRUE(unit->AddThread("Inner", params, false));
    unit->CancelCurrentAction();
    // The cancel functions run from the inside out, so the inner action is cleaned up while the
    // outer one still exists.
    EXPECT_EQ(Trace(), "outer,inner,inner ends,outer again,inner,InnerCancel,OuterCancel");
    EXPECT_EQ(unit->GetAction(), nullptr);
}

TEST_F(ActorCharacterScriptTest, ADeadUnitsActionIsNotCancelled)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    TLuaParams<int32_t> params(unit->GetId());
    ASSERT_TRUE(unit->AddThread("Outer", params, false));
    // The flag is set by hand, without the death itself, which would have cancelled the action on
    // its own.
    unit->SetStateFlags(unit->GetStatus() | ECharacterStatus::Dead);
    m_asserts.Clear();
    unit->CancelCurrentAction();
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Shouldn't cancel a current action of a dead guy"});
    // The call is refused as a whole: the action stays and OuterCancel is missing from the trace.
    EXPECT_NE(unit->GetAction(), nullptr);
    EXPECT_EQ(Trace(), "outer");
}

TEST_F(ActorCharacterScriptTest, ReturnsAreKeptForTheActionAndALongAINameIsRefused)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    m_asserts.Clear();
    const int32_t values[7] = {1, 2, 3, 4, 5, 6, 7};
    // The new unit has its AI and its move but no action, so there is nothing that could keep the
    // values.
    unit->SetActionReturns(2, values);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Current action is NULL"});
    TLuaParams<int32_t> params(unit->GetId());
    ASSERT_TRUE(unit->AddThread("Outer", params, false));
    m_asserts.Clear();
    unit->ResumeAction(7, values);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Too many params for a return."});
    // Seven values were given and five are kept. The action is still marked to be resumed, so too
    // many values do not leave it hanging.
    EXPECT_EQ(unit->GetAction()->GetPendingReturns(), 5);
    EXPECT_TRUE(unit->GetAction()->GetResumeFlag());
    m_asserts.Clear();
    // The name has 32 characters, which is already too long. The refusal comes before the running
    // AI is touched, and AIWorker stays in place.
    unit->SetAI("AIFunctionWithANameOfThirtyTwoCh", false);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"coroutine name too large"});
    EXPECT_STREQ(unit->GetAI()->GetName(), "AIWorker");
}
TEST_F(ActorCharacterScriptTest, ACutSceneZoneFreezesTheAIEffectsCombatAndSumsWhileActionAndMoveGoOn)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    TLuaParams<int32_t> params(unit->GetId());
    ASSERT_TRUE(unit->AddThread("Busy", params, false));
    // Action, move and effect are all marked to be resumed, so that whatever stands still later
    // was held back by the zone and not by waiting.
    unit->GetAction()->SetResumeFlag(true);
    unit->GetMove()->SetResumeFlag(true);
    auto* effect = new CLuaCoroutine();
    ASSERT_TRUE(m_host.StartScriptCoroutine("Effect", &params, effect));
    effect->SetResumeFlag(true);
    unit->AddEffect(unit->GetId(), effect);
    const char* parts[] = {"action", "move", "ai", "effect"};
    auto counts = [&]
    {
        std::vector<int> found;
        for (const char* part : parts)
            found.push_back(Counted(part));
        return found;
    };
    auto stepped = [](std::vector<int> before, const std::vector<int>& grown)
    {
        for (size_t i = 0; i < before.size(); ++i)
            before[i] += grown[i];
        return before;
    };
    // The loops were entered once when they started, so the test compares the growth from here and
    // not absolute counts.
    const std::vector<int> start = counts();
    m_host.m_sums = NetSyncCrcs();
    unit->Update(50.0f);
    // The control step without a zone: all four parts go on by one and the sums are filled. It
    // shows that the freeze below is not the normal state.
    EXPECT_EQ(counts(), stepped(start, {1, 1, 1, 1}));
    EXPECT_NE(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER], 0);
    EXPECT_NE(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_COMBAT_STATS], 0);
    const float timer = unit->GetCombatStats()->GetOverTimeTimer();
    EXPECT_GT(timer, 0.0f);

    ASSERT_GE(World().StartCutSceneZone("Crypt.dungeon", "CryptScene"), 0);
    ASSERT_NE(World().GetActiveCutSceneZone(), nullptr);
    // Counted again after the zone has started, so the steps from before it are left out.
    const std::vector<int> frozen = counts();
    m_host.m_sums = NetSyncCrcs();
    // A push and the teleport flag are given to a frozen unit to show that the update still uses
    // them up; both are gone at the end.
    unit->GetPush() = {30.0f, 0.0f, 0.0f};
    unit->SetStateFlags(unit->GetStatus() | ECharacterStatus::FreshlyTeleported);
    unit->Update(50.0f);
    unit->Update(50.0f);
    // Two updates move the action and the move on by two steps, while the AI and the effect stay
    // where they were.
    EXPECT_EQ(counts(), stepped(frozen, {2, 2, 0, 0}));
    // The sums were reset before the two updates and have to be untouched as a whole, not just in
    // the two slots checked before.
    EXPECT_EQ(m_host.m_sums, NetSyncCrcs());
    // Compared for exact equality on purpose: a timer that stands still keeps the very same value.
    EXPECT_EQ(unit->GetCombatStats()->GetOverTimeTimer(), timer);
    EXPECT_EQ(unit->GetPush().x, 0.0f);
    EXPECT_FALSE(unit->HasStatus(ECharacterStatus::FreshlyTeleported));
}
} // namespace
