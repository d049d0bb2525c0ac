// The dungeon lord's spells and the crafter of a player dungeon on the sample sheets: the book
// and its cast checks, casting and cooldowns; the tech tree from the clan, the deck and the
// picks, unlocking, the craft queue's edge cases, and both saved records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/SessionFixture.h"
#include "Src/SteamAPI/SteamStats.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// The shared base of the spell and crafter tests. The host keeps scripts, stats and notices as
// plain lists, and the tests compare those lists to see what the dungeon asked of the outside.
class DungeonScriptStateTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }

    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    // Sheets are named in the tests and turned into ids here, so no test depends on the number a
    // sheet happens to have.
    int32_t Id(const char* name) const { return m_manager.SheetNameToId(name); }
    template <typename T> const T* Sheet(const char* name) { return GetSheet<T>(&m_manager, name); }
    // Spawns a character in the dungeon and makes it the avatar, which casting requires. An id of
    // 0 stands for no avatar and is also what a failed spawn leaves behind.
    CActorCharacter* GiveAvatar(int8_t dungeon = 1)
    {
        CActorCharacter* avatar = World().SpawnCharacter(dungeon, 0, "Imp.character", 1, 0, 0);
        EXPECT_NE(avatar, nullptr);
        World().GetPlayerDungeon(dungeon)->SetAvatarId(avatar ? avatar->GetId() : 0);
        return avatar;
    }
    // Filters by notice number and keeps the order of posting. The result is a copy, so it stays
    // valid after the host's list is cleared.
    std::vector<SessionTest::SNotice> NoticesOf(int notice) const
    {
        std::vector<SessionTest::SNotice> found;
        for (const SessionTest::SNotice& entry : m_host.m_kNotices)
            if (entry.m_iNotice == notice)
                found.push_back(entry);
        return found;
    }
};

// Spells.

class DungeonSpellsTest : public DungeonScriptStateTest
{
protected:
    // The mana covers the casts of the tests. The lists are emptied last, so that entries made
    // while the world and the avatar were set up do not show in exact comparisons.
    void SetUp() override
    {
        DungeonScriptStateTest::SetUp();
        m_pAvatar = GiveAvatar();
        Local().GetEconomy().AlterMana(1000);
        m_host.m_kScripts.clear();
        m_host.m_kStats.clear();
    }
    CDungeonSpells& Spells() { return *Local().GetSpells(); }
    // Gives an empty string for a kind without a spell or a spell without a sheet, so comparisons
    // need no null check.
    const char* SheetOf(const CDungeonSpells& spells, int32_t kind) const
    {
        const CSpell* spell = spells.GetSpell(kind);
        return spell && spell->m_pSheet ? spell->m_pSheet->GetName() : "";
    }
    // Belongs to the world and is set anew by each SetUp, so a copy of the pointer does not
    // survive a change of world.
    CActorCharacter* m_pAvatar = nullptr;
};

TEST_F(DungeonSpellsTest, TheBookTakesTheConfigurationsSpellsWithTheClanSkips)
{
    // The configuration: Fireball and Storm (both kind 3, the clans' own), Portal (2), Snare (4),
    // Ward (6), Haste (1).
    const struct
    {
        // Clan 0 skips Storm and clan 1 skips Fireball. Clan -1 ends up with Storm, the second of
        // the two that share kind 3.
        int32_t clan;
        const char* lightning;
    } cases[] = {{0, "Fireball.spell"}, {1, "Storm.spell"}, {-1, "Storm.spell"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clan);
        // A book of its own for each clan. It needs the session before Init, which looks up the
        // configured spells.
        CDungeonSpells spells;
        spells.SetSession(&World());
        spells.Init(1, c.clan);
        EXPECT_STREQ(SheetOf(spells, 3), c.lightning);
        EXPECT_STREQ(SheetOf(spells, 1), "Haste.spell");
        EXPECT_STREQ(SheetOf(spells, 2), "Portal.spell");
        EXPECT_STREQ(SheetOf(spells, 4), "Snare.spell");
        EXPECT_STREQ(SheetOf(spells, 6), "Ward.spell");
        // 0 and 9 lie outside the table and 5, 7 and 8 have no configured spell; asking for either
        // sort gives null.
        for (int32_t kind : {0, 5, 7, 8, 9})
            EXPECT_EQ(spells.GetSpell(kind), nullptr) << kind;
        // The allowance is independent of having a spell: kind 5 is allowed here although the book
        // holds nothing for it.
        for (int32_t kind = 1; kind <= 8; ++kind)
            EXPECT_TRUE(spells.IsAllowed(kind)) << kind;
        EXPECT_EQ(spells.GetSpell(3)->m_fCooldown, 0.0f);
    }
    EXPECT_STREQ(SheetOf(Spells(), 3), "Fireball.spell") << "the sample dungeons play clan 0";
}

TEST_F(DungeonSpellsTest, EachCastCheckRefusesOnItsOwn)
{
    // Each case runs on a world of its own.
    const auto economy = [this]() -> CDungeonEconomy& { return Local().GetEconomy(); };
    // Portal costs 55: with SpellCostLess 20 it needs 44.
    const struct
    {
        const char* name;
        int32_t kind;
        // The range check drops the fraction: against a range of 800 a distance of 800.9 still
        // passes and 801.0 does not.
        float distance;
        // Runs after the case's world has been built. The lambdas therefore fetch the economy and
        // the spells when they are called; a reference taken earlier would point into the world
        // before.
        std::function<void()> change;
        bool castable;
    } cases[] = {
        {"all hold", 2, 0.0f, [] {}, true},
        {"mana 44 of 44", 2, 0.0f, [&] { economy().AlterMana(44 - economy().GetMana()); }, true},
        {"mana 43 of 44", 2, 0.0f, [&] { economy().AlterMana(43 - economy().GetMana()); }, false},
        {"no spell of the kind", 5, 0.0f, [] {}, false},
        {"kind outside", 9, 0.0f, [] {}, false},
        {"dead avatar", 2, 0.0f, [&] { m_pAvatar->SetStateFlags(ECharacterStatus::Dead); }, false},
        {"prisoner avatar", 2, 0.0f, [&] { m_pAvatar->SetStateFlags(ECharacterStatus::Prisoner); }, false},
        {"no avatar", 2, 0.0f, [&] { Local().SetAvatarId(0); }, false},
        {"disallowed", 2, 0.0f, [&] { Spells().SetAllowed(2, false); }, false},
        {"within the snare's 800", 4, 800.9f, [] {}, true},
        {"beyond the snare's 800", 4, 801.0f, [] {}, false},
        {"cooling down", 2, 0.0f, [&] { const_cast<CSpell*>(Spells().GetSpell(2))->m_fCooldown = 0.01f; },
         false},
        {"cooled below 0", 2, 0.0f, [&] { const_cast<CSpell*>(Spells().GetSpell(2))->m_fCooldown = -3.0f; },
         true},
        {"traps at the allowance", 4, 0.0f,
         [&]
         {
             // The modifier is added to the base, so 1 minus the base gives an allowance of
             // exactly one trap, which the spikes then use up.
             economy().SetCardModifier(MaxTraps, 1 - economy().GetBaseMaxTraps());
             World().CreateTrap(1, 1, "spikes", 0, 0);
         },
         false},
        {"a waypoint does not count", 4, 0.0f,
         [&]
         {
             // The same allowance of one as in the case before. The waypoint is created like a
             // trap but leaves the place free.
             economy().SetCardModifier(MaxTraps, 1 - economy().GetBaseMaxTraps());
             World().CreateTrap(1, 1, "waypoint", 0, 0);
         },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old world is torn down before its session is replaced, and the host must be attached
        // to the new session before SetUp builds the next world on it.
        DungeonSpellsTest::TearDown();
        m_pSession = std::make_unique<CActorSession>(m_host);
        m_host.Attach(*m_pSession);
        SetUp();
        // Lowers Portal's cost in every case: 55 less 20 percent is 44, the limit that the two
        // mana cases test from both sides.
        Local().GetEconomy().SetCardModifier(SpellCostLess, 20);
        c.change();
        EXPECT_EQ(Spells().CanCast(c.kind, c.distance), c.castable);
        EXPECT_TRUE(m_host.m_kScripts.empty()) << "asking changes nothing";
    }
}

TEST_F(DungeonSpellsTest, ACastStartsTheScriptAtItsCostAndCoolsDown)
{
    Local().GetEconomy().SetCardModifier(SpellCostLess, 20);
    const std::string id = std::to_string(m_pAvatar->GetId());
    ASSERT_TRUE(Spells().Cast(2, m_pAvatar->GetId(), 7, -3));
    // The cast script gets the dungeon, the caster, the reduced cost and the target position. The
    // notice script comes after it, and the order is part of the check.
    EXPECT_EQ(m_host.m_kScripts,
              (std::vector<std::string>{"Script:CastPortal(1," + id + ",44,7,-3)",
                                        "Script:DeliverNoticeDungeonSpellCast(1,CastPortal)"}));
    // Cast checks that the mana is there but takes none itself. It passes the cost on, so a change
    // that also deducted here would charge twice.
    EXPECT_EQ(Local().GetEconomy().GetMana(), 1000) << "the script pays";
    ASSERT_EQ(Spells().GetCastCoroutines().Count(), 1);
    EXPECT_STREQ(Spells().GetCastCoroutines()[0]->GetName(), "CastPortal");
    // The cooldown starts with the cast itself, without waiting for the script to end.
    EXPECT_FLOAT_EQ(Spells().GetSpell(2)->m_fCooldown, 10.0f);
    EXPECT_FALSE(Spells().Cast(2, m_pAvatar->GetId(), 7, -3)) << "cooling down";
    EXPECT_TRUE(m_host.m_kStats.empty()) << "only lightnings and sacrifices are counted";
    // 201 steps of 50 ms are 10.05 s, one step more than the cooldown of 10 s, which leaves it at
    // about -0.05.
    for (int i = 0; i < 201; ++i)
        Spells().Step(50.0f);
    EXPECT_LT(Spells().GetSpell(2)->m_fCooldown, 0.0f) << "a cooldown runs on below 0";
    EXPECT_TRUE(Spells().GetCastCoroutines().IsEmpty()) << "the ended cast coroutine is gone";

    // A refused cast changes nothing: a gone caster, a kind outside the table.
    m_host.m_kScripts.clear();
    CActorCharacter* prisoner = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    prisoner->SetStateFlags(ECharacterStatus::Prisoner);
    // Cleared once more, so that nothing recorded while spawning the prisoner is taken for a trace
    // of the refused casts.
    m_host.m_kScripts.clear();
    const float ward = Spells().GetSpell(6)->m_fCooldown;
    // The mana and the dungeon's avatar are fine here, so the refusal comes from the state of the
    // caster that was passed in.
    EXPECT_FALSE(Spells().Cast(6, prisoner->GetId(), 0, 0));
    EXPECT_FALSE(Spells().Cast(0, m_pAvatar->GetId(), 0, 0));
    EXPECT_TRUE(m_host.m_kScripts.empty());
    EXPECT_EQ(Spells().GetSpell(6)->m_fCooldown, ward);
    EXPECT_TRUE(Spells().GetCastCoroutines().IsEmpty());
}

TEST_F(DungeonSpellsTest, ALightningCoolsDownLessWithItsCardAndCountsForTheLocalPlayer)
{
    // Puts Storm in the place of Fireball. Both are kind 3, so the cast below uses Storm and its
    // cooldown of 30 s.
    Spells().ReplaceSpell(Sheet<CDataSheet_Spell>("Storm.spell"));
    Local().GetEconomy().SetCardModifier(LightningLessCooldown, 50);
    ASSERT_TRUE(Spells().Cast(3, m_pAvatar->GetId(), 0, 0));
    EXPECT_FLOAT_EQ(Spells().GetSpell(3)->m_fCooldown, 15.0f) << "30 s less 50 percent";
    // The statistic is raised and then stored at once, in this order.
    EXPECT_EQ(m_host.m_kStats, (std::vector<std::string>{
                                   "Raise:" + std::to_string(CSteamStats::Stat_LightningCast), "Store"}));

    m_host.m_kStats.clear();
    CActorPlayerDungeon& other = *World().GetPlayerDungeon(2);
    other.GetEconomy().AlterMana(1000);
    // The second dungeon needs its own mana and avatar. Without them the cast would be refused and
    // the empty statistics would prove nothing.
    const CActorCharacter* avatar = GiveAvatar(2);
    ASSERT_TRUE(other.GetSpells()->Cast(3, avatar->GetId(), 0, 0));
    EXPECT_TRUE(m_host.m_kStats.empty()) << "another player's lightning";
}

TEST_F(DungeonSpellsTest, TheRecordReadsBackAndWritesTheSameBytes)
{
    // Gives the record something besides defaults: a running cooldown on kind 6, a withdrawn
    // allowance on kind 4 and half a second gone by.
    ASSERT_TRUE(Spells().Cast(6, m_pAvatar->GetId(), 0, 0));
    Spells().SetAllowed(4, false);
    Spells().Step(500.0f);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Spells());
    // The head is one byte for the dungeon and eight entries of nine bytes each, an 8-byte
    // reference and a 1-byte allowance. Any spell makes the record longer than those 73 bytes.
    ASSERT_GT(bytes.size(), 1u + 8u * 9u);
    EXPECT_EQ(bytes[0], 1);
    // With the dungeon in byte 0, the allowance of a kind is at nine times its number: byte 9 for
    // kind 1 and byte 36 for kind 4, the one that was withdrawn.
    for (int32_t kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(bytes[size_t(9 * kind)], kind == 4 ? 0 : 1)
            << "the allowance after the reference of " << kind;
    // Each spell's name field: the name, then zeros up to its 48 bytes.
    const std::string text(bytes.begin(), bytes.end());
    const size_t ward = text.find("Ward.spell");
    ASSERT_NE(ward, std::string::npos);
    // The name takes 10 of the 48 bytes. Zeros in the rest keep the record the same from one write
    // to the next, which the byte comparison below relies on.
    EXPECT_TRUE(std::all_of(bytes.begin() + long(ward + 10), bytes.begin() + long(ward + 48),
                            [](uint8_t b) { return b == 0; }));

    CDungeonSpells read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    // The record does not carry the session, so the reader has to be given one after the read.
    read.SetSession(&World());
    EXPECT_EQ(read.GetDungeon(), 1);
    EXPECT_STREQ(SheetOf(read, 6), "Ward.spell");
    // Ward cools down for 40 s, and the step of 500 ms before the save took off half a second.
    EXPECT_FLOAT_EQ(read.GetSpell(6)->m_fCooldown, 40.0f - 0.5f);
    EXPECT_FALSE(read.IsAllowed(4));
    EXPECT_EQ(read.GetSpell(5), nullptr);
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);

    // A name without its terminator or naming no spell fails the read.
    for (const char fill : {'A', '\0'})
    {
        SerialTest::Bytes damaged = bytes;
        // With 'A' all 48 bytes are filled and the name has no end. With zeros the field is only
        // cleared, ready for a well-formed name that no sheet has.
        std::fill(damaged.begin() + long(ward), damaged.begin() + long(ward + 48), uint8_t(fill));
        if (fill == '\0')
            std::memcpy(damaged.data() + ward, "Nothing.spell", 13);
        CDungeonSpells refused;
        EXPECT_FALSE(SerialTest::ReadBytes(refused, damaged)) << fill;
    }
}

TEST_F(DungeonSpellsTest, ASavedCooldownThatIsNoNumberIsLoggedAndTheSpellStartsCooledDown)
{
    ASSERT_TRUE(Spells().Cast(6, m_pAvatar->GetId(), 0, 0));
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Spells());
    const std::string text(bytes.begin(), bytes.end());
    const size_t ward = text.find("Ward.spell");
    ASSERT_NE(ward, std::string::npos);
    // The cooldown comes right before the name.
    const struct
    {
        const char* what;
        float cooldown;
        bool refused;
    } cases[] = {
        {"no number", std::nanf(""), true},
        {"infinite", INFINITY, true},
        {"minus infinite", -INFINITY, true},
        {"cooled down a while ago", -12.5f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerialTest::Bytes damaged = bytes;
        // Replaces just the four bytes of the cooldown in front of the name and leaves everything
        // else as it was saved.
        std::memcpy(damaged.data() + ward - 4, &c.cooldown, 4);
        // The log is emptied for each case, because the last one has to show that no message was
        // written.
        m_log.Clear();
        CDungeonSpells read;
        ASSERT_TRUE(SerialTest::ReadBytes(read, damaged)) << "the rest of the record loads";
        read.SetSession(&World());
        EXPECT_EQ(m_log.Contains("Spell Ward.spell: its saved cooldown is not a number"), c.refused);
        ASSERT_NE(read.GetSpell(6), nullptr);
        // A value that is not finite becomes 0, which lets the spell be cast at once. A negative
        // value is normal for a spell that cooled down long ago and is kept.
        EXPECT_EQ(read.GetSpell(6)->m_fCooldown, c.refused ? 0.0f : c.cooldown);
        // One bad cooldown must not cost the player any other spell of the book.
        for (int32_t kind = 1; kind <= 8; ++kind)
            EXPECT_EQ(SheetOf(read, kind), std::string(SheetOf(Spells(), kind))) << kind;
    }
}

// Crafter: the tech tree.

class CrafterTest : public DungeonScriptStateTest
{
protected:
    // Building the world already starts a crafter. Its asserts and notices are dropped so that the
    // tests see only their own.
    void SetUp() override
    {
        DungeonScriptStateTest::SetUp();
        m_asserts.Clear();
        m_host.m_kNotices.clear();
    }
    CActorCrafter& Crafter() { return *Local().GetCrafter(); }
    // "kind.tier:package,package;..." of every non-empty tier, unlocked packages marked "+".
    static std::string Tree(const CActorCrafter& crafter)
    {
        std::string text;
        // Walks kinds first and tiers second and leaves out empty lists, so a whole tree can be
        // compared as one string. GetPackages takes the kind before the tier, whereas
        // UnlockPackage takes the tier first.
        for (int32_t kind = 0; kind < CActorCrafter::kPackageKinds; ++kind)
            for (int32_t tier = 0; tier < CActorCrafter::kPackageTiers; ++tier)
            {
                const Common::TArray<CTechPackage*>& list = *crafter.GetPackages(kind, tier);
                if (list.IsEmpty())
                    continue;
                text += std::to_string(kind) + "." + std::to_string(tier) + ":";
                for (int32_t i = 0; i < list.Count(); ++i)
                    text += std::string(i ? "," : "") + (list[i]->m_bUnlocked ? "+" : "") +
                            list[i]->m_pPackage->GetName();
                text += ";";
            }
        return text;
    }
    // Lists the recipes in the order in which they were allowed and shows a recipe twice if it was
    // added twice.
    std::string Recipes(int32_t roomType, int32_t kind)
    {
        std::string text;
        for (const CDataSheet* recipe : *Local().GetCrafter()->GetRecipes(roomType, kind))
            text += std::string(text.empty() ? "" : ",") + recipe->GetName();
        return text;
    }
    // Builds a crafter apart from the dungeon's own, for any clan. A second call destroys the
    // crafter of the first, so a returned reference is good only until then.
    CActorCrafter& Fresh(int32_t clan)
    {
        m_pFresh = std::make_unique<CActorCrafter>();
        m_pFresh->SetSession(&World());
        m_pFresh->Init(1, clan);
        return *m_pFresh;
    }
    std::unique_ptr<CActorCrafter> m_pFresh;
};

TEST_F(CrafterTest, TheTreeHoldsTheClansListsTheDeckAndThePicksByKindAndTier)
{
    const struct
    {
        int32_t clan;
        // The deck. A 0 and the negative number in the first case add nothing to the tree, and
        // Riches appears twice in the tree because it is twice in the deck.
        std::array<int32_t, 9> cards;
        // The picked characters land in the tier the tree gives them, not in the order of the
        // picks: Ghouls is picked first but stands in tier 3, after Fiends in tier 2.
        std::array<int32_t, 2> picks;
        const char* tree;
    } cases[] = {
        {0,
         {Id("Riches.packagecard"), 0, Id("Mastery.packagecard"), 0, -4, Id("Doom.packagecard"), 0, 0,
          Id("Riches.packagecard")},
         {Id("Ghouls.packagecharacter"), Id("Fiends.packagecharacter")},
         "1.1:Workshop.packageroom;1.2:Prison.packageroom;1.3:Brewery.packageroom;"
         "2.1:Arms.packageequipment,Healing.packagepotion;2.2:Spikes.packagetrap;2.3:Bats.packagesquadpet;"
         "3.1:Warriors.packagecharacter;3.2:Fiends.packagecharacter;3.3:Ghouls.packagecharacter;"
         "4.1:Riches.packagecard,Riches.packagecard;4.2:Mastery.packagecard;4.3:Doom.packagecard;"},
        // A pick outside the tree's second character list and a card id that names no card are left
        // out; a package twice in a list is two entries.
        {1,
         {99999, 0, 0, 0, 0, 0, 0, 0, 0},
         {Id("Warriors.packagecharacter"), Id("Ghouls.packagecharacter")},
         "1.2:Prison.packageroom,Prison.packageroom;2.2:Spikes.packagetrap;3.1:Warriors.packagecharacter;"
         "3.3:Ghouls.packagecharacter;"},
        {0,
         {},
         {},
         "1.1:Workshop.packageroom;1.2:Prison.packageroom;1.3:Brewery.packageroom;"
         "2.1:Arms.packageequipment,Healing.packagepotion;2.2:Spikes.packagetrap;2.3:Bats.packagesquadpet;"
         "3.1:Warriors.packagecharacter;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clan);
        // Init reads the player's setup, so the deck and the picks have to be in place before
        // Fresh builds the crafter. Entry 0 is the setup of the first player.
        std::copy(c.cards.begin(), c.cards.end(), m_host.m_kSetups[0].m_aiCards);
        std::copy(c.picks.begin(), c.picks.end(), m_host.m_kSetups[0].m_aiPicks);
        EXPECT_EQ(Tree(Fresh(c.clan)), c.tree);
        EXPECT_EQ(m_pFresh->GetClan(), c.clan);
    }
    // The other player's dungeon reads its own player's setup.
    m_host.m_kSetups[1].m_aiPicks[1] = Id("Fiends.packagecharacter");
    // Entry 1 of the setups belongs to player 2. The Fiends package can only come from that entry,
    // so finding it shows that the dungeon number selects the setup.
    CActorCrafter other;
    other.SetSession(&World());
    other.Init(2, 0);
    EXPECT_NE(Tree(other).find("3.2:Fiends.packagecharacter;"), std::string::npos);

    // Unlocking one of two entries of a package leaves the other locked.
    CActorCrafter& twice = Fresh(1);
    // The arguments are tier 2, kind 1 and column 1. Entries are picked by column, so the second
    // Prison entry is marked and the first, equal one is not.
    ASSERT_TRUE(twice.UnlockPackage(2, 1, 1));
    EXPECT_NE(Tree(twice).find("1.2:Prison.packageroom,+Prison.packageroom;"), std::string::npos);
}

TEST_F(CrafterTest, WithoutEnoughClansOrATreeTheTreeStaysEmpty)
{
    // The sample scenario has clans 0 and 1, so 2 is past the end. This is reported by an assert
    // message, and the crafter goes on without a tree.
    EXPECT_EQ(Tree(Fresh(2)), "");
    EXPECT_TRUE(m_asserts.Contains("DataBase does not have enough techtree for this scenario"));
    EXPECT_EQ(m_pFresh->GetTechTree(), nullptr);
    CDataSheet_Clan treeless;
    auto& clans = const_cast<TSheetRefs<CDataSheet_Clan>&>(Scenario()->Clans);
    // Now index 2 exists but its clan has no tree, which leads to the second message in place of
    // the first.
    ASSERT_TRUE(clans.Append(&treeless));
    EXPECT_EQ(Tree(Fresh(2)), "");
    EXPECT_TRUE(m_asserts.Contains("TechTree Missing"));
    EXPECT_FALSE(m_pFresh->UnlockPackage(1, 1, 0));
    EXPECT_FALSE(m_pFresh->IsRoomAllowed(4)) << "no starting package either";
    // The list points to a local sheet and must let go of it before the test returns.
    clans.Clear();
}

TEST_F(CrafterTest, TheStartingPackagesMarkNothingAndUnlockingAddsByKind)
{
    // The sample dungeon's crafter began with the tree's start packages.
    EXPECT_EQ(Tree(Crafter()).find('+'), std::string::npos);
    // Goes through every room type, so a start package that allowed too much would be noticed as
    // well as one that allowed too little.
    for (int32_t type = 0; type < CActorCrafter::kRoomTypes; ++type)
        EXPECT_EQ(Crafter().IsRoomAllowed(type), type == RoomKitchen || type == RoomTraining) << type;
    EXPECT_TRUE(Crafter().IsTypelessEntryAllowed());
    // The sample trees start with no character package: the scenario's start allows its workers'
    // recipe itself.
    EXPECT_EQ(Recipes(RoomKitchen, RecipeType_Character), "");
    // One package brings the basic sword and its two further blades, and the recipes keep this
    // order.
    const std::string weapons = "Sword.recipeweapon,Weapon2Blade.recipeweapon,Weapon3Blade.recipeweapon";
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Weapon), weapons);
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Armor),
              "Warrior.recipearmor,Armor2Knight.recipearmor,Armor3Knight.recipearmor");

    // The same equipment package in the tree adds its recipes a second time.
    ASSERT_TRUE(Crafter().UnlockPackage(1, CActorCrafter::kKindItems, 0));
    // Recipes are not checked for duplicates when a package is unlocked, so the three weapons are
    // now listed twice.
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Weapon), weapons + "," + weapons);
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:DeliverNoticePackageUnlocked(1)"});
    // A second unlock of the same entry is refused before anything is added, and the script count
    // below stays at one.
    EXPECT_FALSE(Crafter().UnlockPackage(1, CActorCrafter::kKindItems, 0));
    EXPECT_TRUE(m_asserts.Contains("Package has already been unlocked"));
    EXPECT_EQ(m_host.m_kScripts.size(), 1u);

    // Kind 2 goes by the package's class; characters and rooms by their kind.
    ASSERT_TRUE(Crafter().UnlockPackage(1, CActorCrafter::kKindItems, 1));
    // The recipes go to the room that makes them: potions to the brewery, traps to the workshop,
    // squad pets and characters to the training room.
    EXPECT_EQ(Recipes(RoomBrewery, RecipeType_Potion), "heal.recipepotion");
    EXPECT_EQ(Crafter().GetPotionRecipe(1), Sheet<CDataSheet_RecipePotion>("heal.recipepotion"));
    ASSERT_TRUE(Crafter().UnlockPackage(2, CActorCrafter::kKindItems, 0));
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Trap), "spikes.recipetrap,flamewall.recipetrap");
    ASSERT_TRUE(Crafter().UnlockPackage(3, CActorCrafter::kKindItems, 0));
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_SquadPet), "Bat.recipesquadpet");
    ASSERT_TRUE(Crafter().UnlockPackage(1, CActorCrafter::kKindCharacters, 0));
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character), "Warrior.recipecharacter");
    // The unlocks above may have posted notices too. Only the one for the room is to be counted.
    m_host.m_kNotices.clear();
    ASSERT_TRUE(Crafter().UnlockPackage(1, CActorCrafter::kKindRooms, 0));
    EXPECT_TRUE(Crafter().IsRoomAllowed(RoomWorkshop));
    ASSERT_EQ(NoticesOf(NoticeRoomTypeAllowed).size(), 1u);
    EXPECT_EQ(NoticesOf(NoticeRoomTypeAllowed)[0].m_iValue, RoomWorkshop);
    EXPECT_EQ(NoticesOf(NoticeRoomTypeAllowed)[0].m_iId, 0);
    // The column, the tier and the kind are each checked on their own. Valid tiers end at 3 and
    // valid kinds at 4, so the next two calls are refused as well.
    EXPECT_FALSE(Crafter().UnlockPackage(1, CActorCrafter::kKindRooms, 1)) << "a column past the list";
    EXPECT_FALSE(Crafter().UnlockPackage(4, 1, 0));
    EXPECT_FALSE(Crafter().UnlockPackage(1, 5, 0));
}

TEST_F(CrafterTest, ScriptsAllowAndDisallowRecipesByName)
{
    // The result tells whether the recipe had been allowed before, not whether the call worked:
    // the first call gives false and the repetition true.
    EXPECT_FALSE(Crafter().AllowCraft(RecipeType_Trap, "spikes")) << "newly allowed";
    EXPECT_TRUE(Crafter().AllowCraft(RecipeType_Trap, "spikes"));
    EXPECT_TRUE(m_asserts.Contains("Recipe already allowed"));
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Trap), "spikes.recipetrap");
    // A potion is also looked up by its slot, so both the return value and slot 1 are checked.
    EXPECT_FALSE(Crafter().AllowCraft(RecipeType_Potion, "heal"));
    EXPECT_EQ(Crafter().GetPotionRecipe(1), Sheet<CDataSheet_RecipePotion>("heal.recipepotion"));
    m_asserts.Clear();
    const std::string tooLong(40, 'x');
    for (const auto& [kind, name] : {std::pair{8, "heal"}, std::pair{1, "kitchen"}, std::pair{5, "nothing"},
                                     std::pair{5, tooLong.c_str()}})
    {
        // False is also the answer for a newly allowed recipe. The assert message is what marks
        // these calls as failed, and the unchanged trap list after the loop confirms it.
        EXPECT_FALSE(Crafter().AllowCraft(kind, name)) << kind << name;
        EXPECT_TRUE(m_asserts.Contains("switch not in case Unlock Package"));
    }
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Trap), "spikes.recipetrap");
    // Takes away only the recipe of this name; the two further blades from the same package stay.
    Crafter().DisallowCraft(RecipeType_Weapon, "Sword");
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Weapon),
              "Weapon2Blade.recipeweapon,Weapon3Blade.recipeweapon");
    Crafter().DisallowCraft(RecipeType_Potion, "heal");
    EXPECT_EQ(Recipes(RoomBrewery, RecipeType_Potion), "heal.recipepotion") << "potions are not disallowed";

    // Values that no search would return, so it shows if a failed search touches its out
    // parameters.
    int32_t type = -7;
    int32_t position = -7;
    // The sword's recipe was taken away above, so the search fails. It looks through the allowed
    // recipes, not through all sheets.
    EXPECT_FALSE(Crafter().FindRecipeByProduct(RecipeType_Weapon, Sheet<CDataSheet_Weapon>("Sword.weapon"),
                                               type, position));
    EXPECT_EQ(type, -7);
    ASSERT_TRUE(Crafter().FindRecipeByProduct(RecipeType_Armor, Sheet<CDataSheet_Model>("Warrior.model"),
                                              type, position));
    EXPECT_EQ(type, RoomWorkshop);
    // The position is an index in that room's recipe list, where the warrior's armour is first.
    EXPECT_EQ(position, 0);
    // Kind 8 is valid for this lookup although AllowCraft refused it above; the two calls accept
    // different sets of kinds.
    EXPECT_EQ(CActorCrafter::GetRecipeSheetById(8, Id("heal.recipepotion")),
              Sheet<CDataSheet_RecipePotion>("heal.recipepotion"));
    EXPECT_EQ(CActorCrafter::GetRecipeSheetById(10, 0), nullptr);
    EXPECT_TRUE(m_asserts.Contains("RecipeType not implemented"));
}

// Crafter: the queue.

class CraftQueueTest : public CrafterTest
{
protected:
    // Room ids chosen for the tests. They must not be 0, because 0 in an order means that no room
    // works on it.
    static constexpr uint16_t kWorkshop = 201;
    static constexpr uint16_t kKitchen = 202;
    // The stock is set to round numbers, and both rooms exist before the first order, so every
    // change in the tests can be computed from 400.
    void SetUp() override
    {
        CrafterTest::SetUp();
        CDungeonEconomy& economy = Local().GetEconomy();
        TestSupport::SetStock(economy, ItemMaterial, 400);
        TestSupport::SetStock(economy, ItemMush, 400);
        m_pWorkshop = AddRoom(kWorkshop, RoomWorkshop, 3, 3);
        m_pKitchen = AddRoom(kKitchen, RoomKitchen, 6, 6);
        m_host.m_kNotices.clear();
        m_host.m_kStats.clear();
    }
    // Each room is built from the kitchen's sheet and gets its type from the argument. For the
    // crafter the type and the id matter, not the sheet.
    CActorRoom* AddRoom(uint16_t id, int32_t type, int32_t x, int32_t y)
    {
        CNavMap& grid = *World().GetDungeon(1)->GetGrid();
        CActorRoom* room =
            TestSupport::MakeTestRoomAt(World(), 1, "kitchen.room", type, grid.CellToPosition(x, y));
        // Activated before it joins the dungeon, so that the crafter finds a room that is ready to
        // work.
        room->SetActive(true);
        World().GetDungeon(1)->AddRoom(room, id);
        return room;
    }
    const CCraft& Order(int32_t index) { return *Crafter().GetCrafts()[index]; }
    // Keeps only the notices about crafts, from added to removed, so that others between them do
    // not disturb a comparison of the order.
    std::vector<int> NoticeNumbers() const
    {
        std::vector<int> numbers;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            if (notice.m_iNotice >= NoticeCraftAdded && notice.m_iNotice <= NoticeCraftRemoved)
                numbers.push_back(notice.m_iNotice);
        return numbers;
    }
    CActorRoom* m_pWorkshop = nullptr;
    CActorRoom* m_pKitchen = nullptr;
};

TEST_F(CraftQueueTest, TheQueuesEdgeCases)
{
    // The blocks below work on one crafter in turn. Each one leaves the queue empty for the next,
    // while the order ids go on counting.
    const int32_t spikes = Id("spikes.recipetrap");
    const int32_t imp = Id("Imp.recipecharacter");
    CDungeonEconomy& economy = Local().GetEconomy();
    {
        SCOPED_TRACE("the second order for a busy room waits until the first is removed");
        // The order names the workshop, which is free, so it is handed over at once. The second
        // order for the same room is queued with room 0.
        ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, kWorkshop, RecipeType_Trap, spikes, 0, 0, 0));
        ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, kWorkshop, RecipeType_Trap, spikes, 1, 0, 0));
        EXPECT_EQ(Order(0).m_uRoom, kWorkshop);
        EXPECT_EQ(Order(1).m_uRoom, 0);
        EXPECT_EQ(Order(0).m_iId, 1);
        EXPECT_EQ(Order(1).m_iId, 2);
        // The price is taken when the order is made, also for the one that still waits: 400 less
        // twice 30 is 340.
        EXPECT_EQ(economy.GetMaterial(), 400 - 2 * 30);
        EXPECT_STREQ(Order(0).GetIcon(), "trap_spikes");
        EXPECT_EQ(Crafter().GetNextCraft(kKitchen), nullptr) << "no order of the kitchen's type";
        Crafter().RemoveCraft(kWorkshop);
        // GetNextCraft does more than look: it assigns the order it returns to the room, as the
        // room number below shows.
        const CCraft* next = Crafter().GetNextCraft(kWorkshop);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->m_iId, 2);
        EXPECT_EQ(next->m_uRoom, kWorkshop);
        Crafter().RemoveCraft(kWorkshop);
        // The queue is already empty. This call only raises the assert and posts no notice, so the
        // list below has two additions and two removals.
        Crafter().RemoveCraft(kWorkshop);
        EXPECT_TRUE(m_asserts.Contains("Should not be here index to remove not in vecCrafts."));
        EXPECT_EQ(NoticeNumbers(), (std::vector<int>{27, 27, 30, 30}));
        const std::string done = "Distinct:" + std::to_string(CActorCrafter::kKeyItems) + "," +
                                 std::to_string(spikes) + "," + std::to_string(CSteamStats::Stat_ItemCrafted);
        // Removing a finished order reports its item. The same recipe is reported each time;
        // telling distinct items apart is left to the statistics.
        EXPECT_EQ(std::count(m_host.m_kStats.begin(), m_host.m_kStats.end(), done), 2);
    }
    {
        SCOPED_TRACE("a unit order at the allowance waits though its room is free");
        TestSupport::SetStock(economy, ItemMush, 400);
        // Fills the monster places exactly up to the allowance, so not one more unit fits.
        economy.AlterMonsters(economy.GetMonsterAllowance() - economy.GetMonsters());
        ASSERT_TRUE(Crafter().AddCraft(RoomKitchen, kKitchen, RecipeType_Character, imp, 0, 0, 0));
        EXPECT_EQ(Order(0).m_uRoom, 0);
        EXPECT_EQ(Crafter().GetNextCraft(kKitchen), nullptr);
        // One free place is enough for the waiting order to be given to the kitchen.
        economy.AlterMonsters(-1);
        ASSERT_EQ(Crafter().GetNextCraft(kKitchen), Crafter().GetCrafts()[0]);
        // Starting the timer takes the monster place at once, not when the unit is done. Otherwise
        // several units could be started for one free place.
        Crafter().SendCraftTimer(kKitchen, 12, true);
        EXPECT_EQ(economy.GetMonsters(), economy.GetMonsterAllowance());
        // The room gives the order back: it waits again and its monster place is free, so both
        // sides of the start are undone.
        Crafter().ReleaseCraft(kKitchen);
        EXPECT_EQ(Order(0).m_uRoom, 0);
        EXPECT_EQ(economy.GetMonsters(), economy.GetMonsterAllowance() - 1);
        // Only now, with no room working on it, can the order be cancelled, and the mush comes
        // back in full.
        Crafter().CancelCraft(Order(0).m_iId);
        EXPECT_EQ(economy.GetItem(ItemMush), 400) << "the waiting unit is paid back";
    }
    {
        SCOPED_TRACE("cancelling an order a room produces does nothing");
        ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, kWorkshop, RecipeType_Trap, spikes, 0, 0, 0));
        const int16_t id = Order(0).m_iId;
        const int32_t material = economy.GetMaterial();
        // The order is in the workshop's hands, so it stays and nothing is refunded. The unknown
        // id 999 is ignored in the same way.
        Crafter().CancelCraft(id);
        Crafter().CancelCraft(999);
        ASSERT_EQ(Crafter().GetCrafts().Count(), 1);
        EXPECT_EQ(economy.GetMaterial(), material);
        Crafter().RemoveCraft(kWorkshop);
    }
    {
        SCOPED_TRACE("a waiting trap order cancelled destroys its trap and refunds");
        TestSupport::SetStock(economy, ItemMaterial, 400);
        CActorTrap* trap = World().CreateTrap(1, 1, "spikes", 0, 0);
        ASSERT_NE(trap, nullptr);
        const int32_t trapId = trap->GetId();
        // The order is made without a room and therefore waits, which makes it cancellable. Its
        // last argument ties it to the trap that already stands in the dungeon.
        ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Trap, spikes, 0, 0, trapId));
        EXPECT_EQ(economy.GetMaterial(), 400 - 30);
        m_host.m_kNotices.clear();
        Crafter().CancelCraft(Order(0).m_iId);
        EXPECT_TRUE(Crafter().GetCrafts().IsEmpty());
        // Cancelling must also remove the placed trap, or the player would keep it and get the
        // price back.
        EXPECT_LT(World().GetDungeon(1)->GetTrapIds().Find(static_cast<uint16_t>(trapId)), 0) << "destroyed";
        EXPECT_EQ(economy.GetMaterial(), 400);
        EXPECT_EQ(NoticeNumbers(), std::vector<int>{30});
    }
    {
        SCOPED_TRACE("an order that cannot be paid or is a second identical upgrade is not queued");
        // One short of the price: the sword costs 45, as the drop from 100 to 55 further down
        // shows.
        TestSupport::SetStock(economy, ItemMaterial, 44);
        EXPECT_FALSE(
            Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Weapon, Id("Sword.recipeweapon"), 5, 0, 0));
        TestSupport::SetStock(economy, ItemMaterial, 100);
        EXPECT_TRUE(
            Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Weapon, Id("Sword.recipeweapon"), 5, 0, 0));
        // Same recipe and same target as the order that is waiting. It is refused and must not be
        // charged, so the material stays at 55.
        EXPECT_FALSE(
            Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Weapon, Id("Sword.recipeweapon"), 5, 0, 0));
        EXPECT_EQ(economy.GetMaterial(), 55);
        EXPECT_FALSE(Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Card, 0, 0, 0, 0));
        EXPECT_TRUE(m_asserts.Contains("switch not in case AddCraft"));
        EXPECT_EQ(Crafter().GetCrafts().Count(), 1);
        // The number is the last id given out, in spite of the method's name. Five orders came
        // before this block, and its four calls, three of them refused, bring it to 9.
        EXPECT_EQ(Crafter().GetNextCraftId(), 9) << "every order made took an id, kept or not";
    }
}

TEST_F(CraftQueueTest, ARoomBuildOrderIsTimedAndCancelledOnlyBeforeItsBuildStarts)
{
    const int32_t kitchen = Id("kitchen.room");
    // For a room build the fifth argument is the key of the building site. FindRoomBuild and
    // SendCraftTimer go by it, as no finished room exists yet.
    ASSERT_TRUE(Crafter().AddCraft(RoomKitchen, 0, RecipeType_Room, kitchen, 12, 0, 0));
    ASSERT_TRUE(Crafter().AddCraft(RoomKitchen, 0, RecipeType_Room, kitchen, 13, 0, 0));
    EXPECT_EQ(Crafter().FindRoomBuild(12), Crafter().GetCrafts()[0]);
    EXPECT_EQ(Crafter().FindCraftByKey(13), Crafter().GetCrafts()[1]);
    EXPECT_EQ(Crafter().GetNextCraft(kKitchen), nullptr) << "a room build is never handed to a room";
    // The key 12 takes the place of a room id here. The flag marks the build as started, which is
    // kept in m_iExtraB.
    Crafter().SendCraftTimer(12, 30, true);
    EXPECT_EQ(Order(0).m_iExtraB, 1);
    Crafter().SendCraftTimer(12, 0, false);
    EXPECT_EQ(Order(0).m_iExtraB, 1) << "a started build stays started";
    // The build has started, so the cancel is ignored and both orders remain.
    Crafter().CancelCraft(Order(0).m_iId);
    EXPECT_EQ(Crafter().GetCrafts().Count(), 2);
    // The waiting one: the room's price back as Material less the RoomBuildLessMana card.
    CDungeonEconomy& economy = Local().GetEconomy();
    // The card took 10 percent off the price when building, so 90 percent is what comes back.
    // Paying back the full price would make material out of nothing.
    economy.SetCardModifier(RoomBuildLessMana, 10);
    TestSupport::SetStock(economy, ItemMaterial, 0);
    const int32_t material = economy.GetMaterial();
    Crafter().CancelCraft(Order(1).m_iId);
    ASSERT_EQ(Crafter().GetCrafts().Count(), 1);
    // The price is read from the sheet, so the check still holds if the sample room gets another
    // price.
    const int32_t price = Sheet<CDataSheet_Room>("kitchen.room")->Price;
    EXPECT_EQ(economy.GetMaterial(), material + 90 * price / 100);
    const auto started = NoticesOf(NoticeCraftStarted);
    // The second timer call had its flag off, so there is just one start notice, with the 30
    // seconds as value and the order as id.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].m_iValue, 30);
    EXPECT_EQ(started[0].m_iId, 1);

    CActorCrafter& remote = *World().GetPlayerDungeon(2)->GetCrafter();
    m_host.m_kNotices.clear();
    remote.AddCraft(RoomKitchen, 0, RecipeType_Room, kitchen, 12, 0, 0);
    remote.SendCraftTimer(12, 30, true);
    // The state of the other player's order changes just as here; only the notices are left out.
    EXPECT_EQ(remote.GetCrafts()[0]->m_iExtraB, 1);
    EXPECT_TRUE(m_host.m_kNotices.empty()) << "another player's dungeon posts nothing here";
}

TEST(CraftIconTest, ArmoursAndWeaponsTakeALevelImage)
{
    const struct
    {
        // The level is read from a fixed place: the seventh character of a weapon's name and the
        // sixth of an armour's. Sword_2.weapon gives 2 and Plate4.model gives 4, while Axe.weapon
        // gives the a of its ending. A name too short for that place gets no icon.
        int32_t kind;
        const char* product;
        const char* icon;
    } cases[] = {{RecipeType_Weapon, "Sword_2.weapon", "tech_weaponlvl2"},
                 {RecipeType_Weapon, "Sword_3.weapon", "tech_weplvl3"},
                 {RecipeType_Weapon, "Axe.weapon", "tech_weplvla"},
                 {RecipeType_Weapon, "Axe", ""},
                 {RecipeType_Armor, "Plate4.model", "tech_armorlvl4"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.product);
        CDataSheet_Weapon weapon;
        CDataSheet_Model model;
        CDataSheet_RecipeWeapon weaponRecipe;
        CDataSheet_RecipeArmor armorRecipe;
        weapon.SetName(c.product);
        model.SetName(c.product);
        // The recipes point straight at the local sheets, so the icon can be tested without a
        // world or a database.
        weaponRecipe.Product.Base() = &weapon;
        armorRecipe.Product.Base() = &model;
        const CDataSheet* recipe = c.kind == RecipeType_Weapon ? static_cast<const CDataSheet*>(&weaponRecipe)
                                                               : static_cast<const CDataSheet*>(&armorRecipe);
        EXPECT_EQ(CActorCrafter::OrderIcon(c.kind, recipe), c.icon);
    }
}

// Crafter: the saved record.

TEST_F(CraftQueueTest, TheRecordReadsBackByteForByteAndAMovedPackageStaysLocked)
{
    // Unlocks Prison in tier 2 while Workshop in tier 1 stays locked, so the saved flags differ
    // and a shifted read would show.
    ASSERT_TRUE(Crafter().UnlockPackage(2, CActorCrafter::kKindRooms, 0));
    ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, 7, RecipeType_Trap, Id("spikes.recipetrap"), 3, 4, 5));
    ASSERT_TRUE(Crafter().AddCraft(RoomKitchen, 0, RecipeType_Room, Id("kitchen.room"), 12, 0, 0));
    ASSERT_TRUE(Crafter().SetPackageLimitation("pre"));
    // The prefix field has 32 bytes with its terminator. A text of 32 characters does not fit; it
    // is refused, not cut, and the prefix set before stays.
    EXPECT_FALSE(Crafter().SetPackageLimitation(std::string(32, 'p').c_str()));
    Crafter().AllowCraft(RecipeType_Potion, "heal");
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Crafter());
    // Dungeon, clan, then kind 1 tier 1: one entry (Workshop, locked), tier 2: Prison unlocked.
    SerialTest::Bytes head = SerialTest::Stream({{1, 1},
                                                 {0, 4},
                                                 {1, 4},
                                                 {uint32_t(Id("Workshop.packageroom")), 4},
                                                 {0, 1},
                                                 {1, 4},
                                                 {uint32_t(Id("Prison.packageroom")), 4},
                                                 {1, 1}});
    ASSERT_GT(bytes.size(), head.size());
    // Only the start of the record is spelled out. The rest is covered by the comparison of the
    // bytes written again at the end.
    EXPECT_EQ(SerialTest::Bytes(bytes.begin(), bytes.begin() + long(head.size())), head);
    const std::string text(bytes.begin(), bytes.end());
    const size_t prefix = text.find("pre");
    ASSERT_NE(prefix, std::string::npos);
    // The prefix field is filled up with zeros, so old contents cannot leak into the record or
    // make two saves differ.
    EXPECT_TRUE(std::all_of(bytes.begin() + long(prefix + 3), bytes.begin() + long(prefix + 32),
                            [](uint8_t b) { return b == 0; }));

    CActorCrafter read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    // The record holds ids. This step finds their sheets again, and with them the tree, the icons
    // and the allowed recipes that are checked below.
    read.RestoreAfterRead(&World());
    EXPECT_EQ(Tree(read), Tree(Crafter()));
    ASSERT_EQ(read.GetCrafts().Count(), 2);
    EXPECT_EQ(read.GetCrafts()[0]->m_iId, 1);
    EXPECT_EQ(read.GetCrafts()[0]->m_uRoom, 7);
    EXPECT_EQ(read.GetCrafts()[0]->m_iExtraC, 5);
    EXPECT_STREQ(read.GetCrafts()[0]->GetIcon(), "trap_spikes") << "the icon is rebuilt";
    EXPECT_EQ(read.GetCrafts()[1]->m_iExtraA, 12);
    // Two orders were made with the ids 1 and 2. The counter is the last id given out, so the next
    // order gets 3.
    EXPECT_EQ(read.GetNextCraftId(), 2);
    EXPECT_STREQ(read.GetLimitationPrefix(), "pre");
    EXPECT_TRUE(read.IsRoomAllowed(RoomPrison));
    EXPECT_EQ(read.GetPotionRecipe(1), Sheet<CDataSheet_RecipePotion>("heal.recipepotion"));
    EXPECT_EQ(read.GetPotionRecipe(2), nullptr) << "an empty slot stays empty";
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);

    // The sheets moved a package between save and load: the saved flag stays with its package.
    SerialTest::Bytes moved = bytes;
    const uint32_t workshop = uint32_t(Id("Workshop.packageroom"));
    // The sum is 18: dungeon 1, clan 4, first count 4, first package 4, its flag 1 and second
    // count 4. That is where Prison's id is, so the set flag behind it now belongs to Workshop.
    std::memcpy(moved.data() + 1 + 4 + 4 + 4 + 1 + 4, &workshop, 4);
    CActorCrafter shifted;
    m_asserts.Clear();
    ASSERT_TRUE(SerialTest::ReadBytes(shifted, moved));
    shifted.RestoreAfterRead(&World());
    // Workshop is not in tier 2, so the flag is dropped with a message. Going by position instead
    // would have unlocked Prison.
    EXPECT_FALSE((*shifted.GetPackages(1, 2))[0]->m_bUnlocked);
    EXPECT_TRUE(m_asserts.Contains("Saved datasheet not found"));
}

TEST_F(CraftQueueTest, AnOrderWhoseRecipeLeftTheSheetsIsLeftOutAndTheRoomTakesTheNext)
{
    const int32_t spikes = Id("spikes.recipetrap");
    // The three orders differ only in their first argument, by which they are told apart after the
    // read.
    for (int32_t extra : {101, 102, 103})
        ASSERT_TRUE(Crafter().AddCraft(RoomWorkshop, kWorkshop, RecipeType_Trap, spikes, extra, 0, 0));
    ASSERT_EQ(Order(0).m_uRoom, kWorkshop) << "the first order is in the workshop's hands";
    SerialTest::Bytes bytes = SerialTest::WriteBytes(Crafter());
    // The first order's record: room type, kind, recipe id, then its first argument.
    const SerialTest::Bytes record = SerialTest::Stream(
        {{uint32_t(RoomWorkshop), 4}, {uint32_t(RecipeType_Trap), 4}, {uint32_t(spikes), 4}, {101, 4}});
    // The argument 101 makes this run of bytes unique to the first order.
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());
    const uint32_t gone = uint32_t(Id("Gone.recipetrap"));
    // The room type and the kind take four bytes each, so the recipe id starts at byte 8 of the
    // order.
    std::memcpy(&*(at + 8), &gone, 4);

    CActorCrafter read;
    read.SetSession(&World());
    m_asserts.Clear();
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes)) << "the rest of the record loads";
    read.RestoreAfterRead(&World());
    const std::vector<std::string> messages = m_asserts.Messages();
    // The message comes once for the one missing recipe, not again for the two orders behind it.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Saved datasheet not found"), 1);
    ASSERT_EQ(read.GetCrafts().Count(), 2);
    EXPECT_EQ(read.GetCrafts()[0]->m_iExtraA, 102);
    EXPECT_EQ(read.GetCrafts()[1]->m_iExtraA, 103);
    // The counter stays at 3 although an order was dropped, so its id is not used again.
    EXPECT_EQ(read.GetNextCraftId(), 3);
    // The dropped order was the one the workshop worked on. If it still counted as busy, the two
    // waiting orders would never be started.
    const CCraft* next = read.GetNextCraft(kWorkshop);
    ASSERT_NE(next, nullptr) << "the workshop's line goes on";
    EXPECT_EQ(next->m_iExtraA, 102);
}

TEST_F(CraftQueueTest, ADamagedRecordFailsTheRead)
{
    ASSERT_TRUE(Crafter().SetPackageLimitation("pre"));
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Crafter());
    const std::string text(bytes.begin(), bytes.end());
    const size_t prefix = text.find("pre");
    ASSERT_NE(prefix, std::string::npos);
    // The queue's count follows the tree's twelve tiers.
    size_t queue = 1 + 4;
    // Each tier takes 4 bytes for its count and 5 for each package, an id and a flag. Adding up
    // all tiers gives the place of the queue's count for any tree.
    for (int32_t kind = 1; kind <= 4; ++kind)
        for (int32_t tier = 1; tier <= 3; ++tier)
            queue += 4 + 5 * size_t(Crafter().GetPackages(kind, tier)->Count());
    // Byte 5 comes right after the dungeon and the clan and holds the first tier's count. The
    // bytes read low first: 65535, then -1 as a signed number, and 1025 for the queue. The last
    // case fills the whole prefix field and leaves no zero.
    const struct
    {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a tier count beyond the tables", 5, {0xFF, 0xFF, 0, 0}},
        {"a negative tier count", 5, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a queue count beyond the limit", queue, {0x01, 0x04, 0, 0}},
        {"a prefix without its terminator", prefix, std::vector<uint8_t>(32, 'A')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the good record each time, so every case is refused for its own damage only.
        SerialTest::Bytes damaged = bytes;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + long(c.at));
        CActorCrafter refused;
        EXPECT_FALSE(SerialTest::ReadBytes(refused, damaged));
    }
}
} // namespace
