// The player profile: construction from the sheets, the "Profile.gnr" layout and its round trip,
// card unlocks and the selection, distinct values, and damaged profiles that must leave the
// profile as it was.
#include <gtest/gtest.h>

#include <random>

#include "Common/Assert.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordColor.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/ByteWriter.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/Profile.h"
#include "Src/Game/ProfileTestSupport.h"
#include "Src/Session/SessionTestHost.h"
#include "Support/AssertCapture.h"
#include "ZorGui/System.h"

using namespace Gnar;
using TestBytes::CByteWriter;

namespace
{
// Each test builds a CProfile on the sheets the base fixture loads, then checks it through its
// getters or through the bytes of WriteToBytes. Byte tests go two ways: a written profile is fed
// back to ReadFrom, or CByteWriter composes a stream by hand, as tag numbers followed by their
// fields and closed by tag 10. Fill gives a profile content worth losing, ExpectSameLists compares
// two profiles, and Head and Selection write the sections that hand-made streams share. Comparing
// the bytes before and after a refused read shows that it changed nothing. The last test also
// needs a running game, which it sets up and removes itself.
class ProfileTest : public ProfileSheets::CProfileSheetsTest
{
protected:
    // A profile with something in every list.
    void Fill(CProfile& profile)
    {
        profile.SetTeamColorIndex(2);
        profile.SetLordColorIndex(1);
        UpgradeSheetList upgrades;
        upgrades.Add(Get<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"));
        upgrades.Add(Get<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
        profile.SetUpgrades(upgrades, UpgradeSheetList());
        PackageCharacterList characters;
        for (const char* name : {"Imps.packagecharacter", "", "Warriors.packagecharacter", ""})
            characters.Add(Get<CDataSheet_PackageCharacter>(name));
        profile.SetPackageCharacters(characters);
        ModelReplacements models;
        models.Set(Get<CDataSheet_Character>("Imp.character"), Get<CDataSheet_Model>("Warrior.model"));
        profile.SetModelReplacements(models);
        WeaponReplacements weapons;
        weapons.Set(Get<CDataSheet_Character>("Warrior.character"), Get<CDataSheet_Weapon>("Bow.weapon"));
        weapons.Set(Get<CDataSheet_Character>("Imp.character"), Get<CDataSheet_Weapon>("Sword.weapon"));
        profile.SetWeaponReplacements(weapons);
        // Unlocked in the order tier 2, 1, 3, so the unlock order differs from the slot order: the
        // cards land in slots 3, 0 and 6.
        profile.UnlockCard(Card("TierTwoA.packagecard"));
        profile.UnlockCard(Card("TierOneA.packagecard"));
        profile.UnlockCard(Card("TierThreeA.packagecard"));
        // Two values under key 31, one of them negative, and one under key 12, so the lists differ
        // in length and a sign must survive the round trip.
        profile.RecordDistinct(31, 7);
        profile.RecordDistinct(31, -5);
        profile.RecordDistinct(12, 1);
        // Created after the colours are set, because a new campaign copies the profile's colour
        // indices into its entry 0.
        CCampaignInfo* campaign = profile.CreateCampaign();
        campaign->m_aEntries[1].m_iExperience = 55;
        campaign->SetInterScenarioData(InterScenario_AdvisorChosen, 3);
    }

    // Compares by position, so a list with the same items in another order fails. It returns void
    // because the fatal ASSERT macros need that.
    static void ExpectSameLists(const CProfile& a, const CProfile& b)
    {
        EXPECT_EQ(a.GetTeamColorIndex(), b.GetTeamColorIndex());
        EXPECT_EQ(a.GetLordColorIndex(), b.GetLordColorIndex());
        const auto same = [](const auto& x, const auto& y)
        {
            // A fatal failure here leaves only the lambda, which is enough to keep the loop from
            // indexing past the shorter list; the comparisons after this call still run.
            ASSERT_EQ(x.Count(), y.Count());
            for (int i = 0; i < x.Count(); ++i)
                EXPECT_EQ(x[i], y[i]) << i;
        };
        same(a.GetUpgrades(), b.GetUpgrades());
        same(a.GetPackageCharacters(), b.GetPackageCharacters());
        same(a.GetUnlockedCards(), b.GetUnlockedCards());
        same(a.GetLockedCards(), b.GetLockedCards());
        same(a.GetSelection(), b.GetSelection());
        ASSERT_EQ(a.GetModelReplacements().Count(), b.GetModelReplacements().Count());
        for (int i = 0; i < a.GetModelReplacements().Count(); ++i)
        {
            EXPECT_EQ(a.GetModelReplacements()[i].key, b.GetModelReplacements()[i].key);
            EXPECT_EQ(a.GetModelReplacements()[i].value, b.GetModelReplacements()[i].value);
        }
        ASSERT_EQ(a.GetWeaponReplacements().Count(), b.GetWeaponReplacements().Count());
        for (int i = 0; i < a.GetWeaponReplacements().Count(); ++i)
        {
            EXPECT_EQ(a.GetWeaponReplacements()[i].key, b.GetWeaponReplacements()[i].key);
            EXPECT_EQ(a.GetWeaponReplacements()[i].value, b.GetWeaponReplacements()[i].value);
        }
        // Fill records values under 31 and 12 but not under 5, so 5 checks that a key without
        // values stays without a list.
        for (int32_t key : {31, 12, 5})
        {
            const Common::TArray<int32_t>* x = a.GetDistinctValues(key);
            const Common::TArray<int32_t>* y = b.GetDistinctValues(key);
            // Both pointers must be null or both set; after this, testing x alone is enough before
            // dereferencing the two.
            ASSERT_EQ(x == nullptr, y == nullptr) << key;
            if (x)
                same(*x, *y);
        }
        ASSERT_EQ(a.GetCampaigns().Count(), b.GetCampaigns().Count());
        for (int i = 0; i < a.GetCampaigns().Count(); ++i)
        {
            const CCampaignInfo& x = *a.GetCampaigns()[i];
            const CCampaignInfo& y = *b.GetCampaigns()[i];
            for (int e = 0; e < CCampaignInfo::kEntryCount; ++e)
            {
                EXPECT_EQ(x.m_aEntries[e].m_iColorIndex, y.m_aEntries[e].m_iColorIndex);
                EXPECT_EQ(x.m_aEntries[e].m_iProfileValue, y.m_aEntries[e].m_iProfileValue);
                EXPECT_EQ(x.m_aEntries[e].m_iExperience, y.m_aEntries[e].m_iExperience);
            }
            EXPECT_EQ(x.GetInterScenarioData(InterScenario_AdvisorChosen),
                      y.GetInterScenarioData(InterScenario_AdvisorChosen));
            EXPECT_EQ(x.m_uCreationStamp, y.m_uCreationStamp);
        }
    }

    // The head of a valid profile: version 8, then no campaigns.
    static CByteWriter Head()
    {
        // Tag 0 with version 8, then tag 1 with a count of 0 and a 64-bit 0 for the absent buffer.
        // There is no end tag, so callers append their sections and then tag 10.
        CByteWriter bytes;
        bytes.I32(0).I32(8).I32(1).I32(0).I64(0);
        return bytes;
    }
    // Nine selection names with the given cards in their slots.
    static CByteWriter& Selection(CByteWriter& bytes, const std::vector<std::pair<int, std::string>>& cards,
                                  int count = 9)
    {
        // Tag 7 and the count come first, then one name per slot, empty where no card is given. It
        // appends to the caller's writer and returns it, so the end tag can be chained on. A count
        // other than 9 makes a damaged section that still has all the names it announces.
        bytes.I32(7).I32(count);
        for (int slot = 0; slot < count; ++slot)
        {
            std::string name;
            // The search doesn't stop at a match, so of two cards given for one slot the later one
            // is written.
            for (const auto& [at, card] : cards)
                if (at == slot)
                    name = card;
            bytes.Name(name);
        }
        return bytes;
    }
};

TEST_F(ProfileTest, AFreshProfileLocksEveryCardAndHoldsTheConfiguredLordColours)
{
    CProfile profile;
    EXPECT_EQ(profile.GetLockedCards().Count(), 9); // the sample's three cards and the six of the fixture
    EXPECT_EQ(profile.GetLockedCards().Find(Card("TierTwoB.packagecard")) >= 0, true);
    EXPECT_TRUE(profile.GetUnlockedCards().IsEmpty());
    // Nine slots are three per tier: 0 to 2 for tier 1, 3 to 5 for tier 2 and 6 to 8 for tier 3.
    ASSERT_EQ(profile.GetSelection().Count(), 9);
    for (CDataSheet_PackageCard* slot : profile.GetSelection())
        EXPECT_EQ(slot, nullptr);
    ASSERT_EQ(profile.GetPackageCharacters().Count(), 4);
    ASSERT_EQ(profile.GetLordColors().Count(), 3);
    EXPECT_EQ(profile.FindLordColorIndex(Get<CDataSheet_DungeonLordColor>("Blue.dungeonlordcolor")), 1);
    // A colour that isn't found gives -1, which can't be mistaken for index 0, the first colour.
    EXPECT_EQ(profile.FindLordColorIndex(nullptr), -1);
    EXPECT_EQ(profile.GetTeamColorIndex(), 0);
    EXPECT_EQ(profile.GetCurrentCampaign(), nullptr);
}

TEST_F(ProfileTest, AFreshProfileIsWrittenTagByTagInTheSavedOrder)
{
    CProfile profile;
    // Pins the whole layout, so changing a tag, a width or the order fails here. Tag 11 stands
    // between 4 and 5, not in numeric order. Each name takes a fixed 256 bytes, which makes the
    // nine empty slots 4 + 4 + 2304 = 2312 bytes.
    CByteWriter expected;
    expected.I32(0).I32(8);                   // version
    expected.I32(1).I32(0).I64(0);            // no campaign records: count and no buffer
    expected.I32(2).I32(0).I32(3).I32(0);     // colours
    expected.I32(4).I32(0);                   // no upgrades
    expected.I32(11).I32(4).Fill(0, 4 * 256); // four empty package characters
    expected.I32(5).I32(0).I32(6).I32(0);     // no replacements
    expected.I32(7).I32(9).Fill(0, 9 * 256);  // nine empty slots
    expected.I32(8).I32(0);                   // nothing unlocked
    expected.I32(9).I32(0).I64(0);            // no distinct values
    expected.I32(10);
    EXPECT_EQ(profile.WriteToBytes(), expected.Bytes());
}

TEST_F(ProfileTest, AWrittenProfileReadsBackWithEveryListEqual)
{
    CProfile written;
    Fill(written);
    const std::string bytes = written.WriteToBytes();
    ASSERT_FALSE(bytes.empty());
    CProfile read;
    // Fatal on failure, since a refused read would leave a fresh profile and every comparison
    // below would fail with it.
    ASSERT_TRUE(read.ReadFrom(bytes.data(), uint32_t(bytes.size())));
    ExpectSameLists(written, read);
    // Each card sits in the first slot of its tier, whatever order Fill unlocked them in.
    EXPECT_EQ(read.GetSelection()[0], Card("TierOneA.packagecard"));
    EXPECT_EQ(read.GetSelection()[3], Card("TierTwoA.packagecard"));
    EXPECT_EQ(read.GetSelection()[6], Card("TierThreeA.packagecard"));
    EXPECT_EQ(read.GetLockedCards().Find(Card("TierTwoA.packagecard")), -1);
    // Written again, the read profile gives the same bytes.
    EXPECT_EQ(read.WriteToBytes(), bytes);
}

TEST_F(ProfileTest, ASelectedCardThatIsNotUnlockedOrOfAnotherTierComesBackEmpty)
{
    // Goes from the campaigns straight to tag 7: sections may be left out. The selection comes
    // before the unlocked cards of tag 8, so whether a slot's card is unlocked can't be known
    // until the later section is read.
    CByteWriter bytes = Head();
    // Each bad slot breaks one rule: slot 4 has the right tier but a locked card, slot 0 an
    // unlocked card of the wrong tier, and slot 6 a name without a sheet.
    Selection(bytes, {{3, "TierTwoA.packagecard"},
                      {4, "TierTwoB.packagecard"},
                      {0, "TierTwoC.packagecard"},
                      {6, "Unknown.packagecard"}});
    bytes.I32(8).I32(2).Name("TierTwoA.packagecard").Name("TierTwoC.packagecard").I32(10);
    CProfile profile;
    ASSERT_TRUE(profile.ReadFrom(bytes.Bytes().data(), uint32_t(bytes.Size())));
    EXPECT_EQ(profile.GetSelection()[3], Card("TierTwoA.packagecard"));
    EXPECT_EQ(profile.GetSelection()[4], nullptr); // not unlocked
    EXPECT_EQ(profile.GetSelection()[0], nullptr); // a tier-2 card in a tier-1 slot
    EXPECT_EQ(profile.GetSelection()[6], nullptr); // no such sheet
    EXPECT_EQ(profile.GetUnlockedCards().Count(), 2);
    // The fixture has nine cards and two are unlocked, which leaves seven locked.
    EXPECT_EQ(profile.GetLockedCards().Count(), 7);
}

TEST_F(ProfileTest, AnOtherVersionReadsOnlyItsVersionField)
{
    for (int32_t version : {7, 9, 0})
    {
        SCOPED_TRACE(version);
        CByteWriter bytes;
        // A team colour of 3 follows the version. The read succeeds but must stop before it, so
        // the index stays at 0.
        bytes.I32(0).I32(version).I32(2).I32(3).I32(10);
        CProfile profile;
        EXPECT_TRUE(profile.ReadFrom(bytes.Bytes().data(), uint32_t(bytes.Size())));
        EXPECT_EQ(profile.GetTeamColorIndex(), 0);
    }
    // A first tag other than the version ends the read after that field as well.
    CByteWriter bytes;
    // Here the team colour is the first field and is applied; the version that follows is not
    // reached, and the read still succeeds.
    bytes.I32(2).I32(3).I32(0).I32(8).I32(10);
    CProfile profile;
    EXPECT_TRUE(profile.ReadFrom(bytes.Bytes().data(), uint32_t(bytes.Size())));
    EXPECT_EQ(profile.GetTeamColorIndex(), 3);
    EXPECT_EQ(profile.GetLordColorIndex(), 0);
}

TEST_F(ProfileTest, CardsFillTheFirstFreeSlotsOfTheirTier)
{
    CProfile profile;
    for (const char* name :
         {"TierTwoA.packagecard", "TierTwoB.packagecard", "TierTwoC.packagecard", "TierTwoD.packagecard"})
        profile.UnlockCard(Card(name)); // no game runs: unlocked, but false
    EXPECT_EQ(profile.GetSelection()[3], Card("TierTwoA.packagecard"));
    EXPECT_EQ(profile.GetSelection()[4], Card("TierTwoB.packagecard"));
    EXPECT_EQ(profile.GetSelection()[5], Card("TierTwoC.packagecard"));
    for (int slot : {0, 1, 2, 6, 7, 8})
        EXPECT_EQ(profile.GetSelection()[slot], nullptr) << slot;
    EXPECT_EQ(profile.GetUnlockedCards().Count(), 4);
    // Unlocked cards are kept in unlock order. The fourth tier-2 card is the last of them although
    // its tier had no free slot left to show it in.
    EXPECT_EQ(profile.GetUnlockedCards()[3], Card("TierTwoD.packagecard"));
    EXPECT_EQ(profile.GetLockedCards().Find(Card("TierTwoD.packagecard")), -1);

    // A second unlock is refused and changes nothing.
    CardList before;
    // The copy is needed because comparing GetSelection() with itself after the second unlock
    // would prove nothing.
    profile.CopySelection(before);
    // Without a game a first unlock returns false too, so the unchanged count and slots are what
    // prove the refusal.
    EXPECT_FALSE(profile.UnlockCard(Card("TierTwoA.packagecard")));
    EXPECT_EQ(profile.GetUnlockedCards().Count(), 4);
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(profile.GetSelection()[slot], before[slot]);

    // A slot takes only an unlocked card of its own tier.
    profile.SetSelectionSlot(5, Card("TierTwoD.packagecard"));
    EXPECT_EQ(profile.GetSelection()[5], Card("TierTwoD.packagecard"));
    profile.SetSelectionSlot(6, Card("TierTwoD.packagecard"));
    EXPECT_EQ(profile.GetSelection()[6], nullptr);
    // The slot held TierTwoB. A card that doesn't qualify clears the slot instead of leaving the
    // old card in place.
    profile.SetSelectionSlot(4, Card("TierThreeA.packagecard"));
    EXPECT_EQ(profile.GetSelection()[4], nullptr);
}

TEST_F(ProfileTest, DistinctValuesCountEachValueOnce)
{
    CProfile profile;
    // The result is the number of different values under that key so far: 4 gives 1, 4 again still
    // 1, and 5 gives 2. Key 34 counts on its own, so the same 4 starts again at 1.
    EXPECT_EQ(profile.RecordDistinct(33, 4), 1);
    EXPECT_EQ(profile.RecordDistinct(33, 4), 1);
    EXPECT_EQ(profile.RecordDistinct(33, 5), 2);
    EXPECT_EQ(profile.RecordDistinct(34, 4), 1);
    // A key never recorded gives null, not an empty list, so callers must test the pointer.
    EXPECT_EQ(profile.GetDistinctValues(35), nullptr);
}

TEST_F(ProfileTest, TeamColoursAndReplacementsAreLookedUp)
{
    CProfile profile;
    profile.SetTeamColorIndex(1);
    float rgb[3] = {};
    profile.GetTeamColor(2, rgb);
    EXPECT_FLOAT_EQ(rgb[0], float(30 / 255.0));
    EXPECT_FLOAT_EQ(rgb[2], float(200 / 255.0));
    // Index 17 falls back to the profile's team colour, index 1, whose red is 200. The array still
    // held red 30 from index 2, so the check also shows that it was written again.
    profile.GetTeamColor(17, rgb); // outside the list: the profile's own
    EXPECT_FLOAT_EQ(rgb[0], float(200 / 255.0));

    CDataSheet_Character* imp = Get<CDataSheet_Character>("Imp.character");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(profile.GetCharacterEntry(imp, 0), Get<CDataSheet_Model>("Imp.model"));
    ModelReplacements models;
    models.Set(imp, Get<CDataSheet_Model>("Warrior.model"));
    profile.SetModelReplacements(models);
    // The replacement is used for argument 2, while argument 0 keeps giving the character's own
    // model even after the replacement is set.
    EXPECT_EQ(profile.GetCharacterEntry(imp, 2), Get<CDataSheet_Model>("Warrior.model"));
    EXPECT_EQ(profile.GetCharacterEntry(imp, 0), Get<CDataSheet_Model>("Imp.model"));
}

TEST_F(ProfileTest, ACampaignIsCreatedWithTheProfilesColours)
{
    CProfile profile;
    profile.SetLordColorIndex(2);
    profile.SetTeamColorIndex(1);
    CCampaignInfo* campaign = profile.CreateCampaign();
    // Creating a campaign also makes it the current one and puts it in the profile's list, yet
    // OwnsCurrentCampaign stays false.
    ASSERT_EQ(profile.GetCurrentCampaign(), campaign);
    EXPECT_FALSE(profile.OwnsCurrentCampaign());
    // Entry 0 takes the lord colour index 2 as its colour and the team colour index 1 as its
    // profile value. Entry 1 has no colour yet, which is -1.
    EXPECT_EQ(campaign->m_aEntries[0].m_iColorIndex, 2);
    EXPECT_EQ(campaign->m_aEntries[0].m_iProfileValue, 1);
    EXPECT_EQ(campaign->m_aEntries[1].m_iColorIndex, -1);
    ASSERT_EQ(profile.GetCampaigns().Count(), 1);
}

// Damaged profiles: a refused one leaves the profile as it was, and none crashes.
TEST_F(ProfileTest, DamagedProfilesLeaveTheProfileAsItWas)
{
    CProfile good;
    Fill(good);
    const std::string bytes = good.WriteToBytes();

    // Filled rather than fresh, so a read that applied some sections before failing would show up
    // as lost or changed content.
    CProfile target;
    Fill(target);
    const std::string before = target.WriteToBytes();
    Common::CAssertCapture asserts;

    // Every truncation is refused.
    for (size_t length = 0; length < bytes.size(); length += (length < 64 ? 1 : 37))
    {
        EXPECT_FALSE(target.ReadFrom(bytes.data(), uint32_t(length))) << length;
        // Fatal, because once the target has changed every later length would fail against the
        // same stale bytes.
        ASSERT_EQ(target.WriteToBytes(), before) << length;
    }

    struct Case
    {
        const char* name;
        CByteWriter bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    // Announces 2147483647 names and supplies one. At 256 bytes each the total doesn't fit in 32
    // bits, so the count must be refused without relying on a product of that width.
    cases.push_back({"huge upgrade count", Head().I32(4).I32(0x7FFFFFFF).Name("x"), false});
    cases.push_back({"negative pair count", Head().I32(5).I32(-1).I32(10), false});
    // Starts from an empty writer because Head already contains a campaign section with a count of
    // 0.
    cases.push_back(
        {"huge campaign count", CByteWriter().I32(0).I32(8).I32(1).I32(0x10000000).I64(1).I32(10), false});
    cases.push_back({"huge distinct count", Head().I32(9).I32(0x7FFFFFF0).I64(1).I32(10), false});
    {
        CByteWriter unterminated = Head();
        unterminated.I32(4).I32(1).Fill('A', 256).I32(10);
        cases.push_back({"unterminated name", unterminated, true});
    }
    {
        CByteWriter eight = Head();
        // All eight announced names and the end tag are present, so only the count can be the
        // reason for the refusal.
        Selection(eight, {}, 8).I32(10);
        cases.push_back({"selection of eight", eight, false});
    }
    // Every field is complete and valid, but without tag 10 the stream is refused. The team colour
    // must stay at Fill's 2 and not become 1, so values can't be applied to the profile while
    // reading.
    cases.push_back({"no end tag", Head().I32(2).I32(1), false});
    {
        // One list {5: [42]}: count, buffer id, key and list id, then the list itself.
        CByteWriter twice = Head();
        twice.I32(9).I32(1).I64(1).I32(5).I64(2).I32(1).I64(3).I32(42);
        // Copied before the second section is appended, so the accepted and the refused case share
        // the same first section.
        CByteWriter once = twice;
        once.I32(10);
        cases.push_back({"distinct values", once, true});
        // The second section uses new buffer ids 4 to 6 and another key, so neither a reused id
        // nor a repeated key explains the refusal; the repeated tag 9 does.
        twice.I32(9).I32(1).I64(4).I32(6).I64(5).I32(1).I64(6).I32(43).I32(10);
        cases.push_back({"distinct values given twice", twice, false});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new profile for each case, since an accepted read replaces what Fill put there. For
        // the same reason the bytes are compared only after a refusal.
        CProfile profile;
        Fill(profile);
        const std::string held = profile.WriteToBytes();
        EXPECT_EQ(profile.ReadFrom(c.bytes.Bytes().data(), uint32_t(c.bytes.Size())), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(profile.WriteToBytes(), held);
        }
    }

    // An unterminated name reads as an empty entry.
    {
        CByteWriter unterminated = Head();
        unterminated.I32(4).I32(1).Fill('A', 256).I32(10);
        CProfile profile;
        ASSERT_TRUE(profile.ReadFrom(unterminated.Bytes().data(), uint32_t(unterminated.Size())));
        // The unreadable name still takes its place in the list as a null entry, so users of the
        // upgrades must expect null.
        ASSERT_EQ(profile.GetUpgrades().Count(), 1);
        EXPECT_EQ(profile.GetUpgrades()[0], nullptr);
    }

    // Colours outside their lists become 0.
    {
        CByteWriter colours = Head();
        // One index above its list and one below zero. The read is accepted, so a bad colour
        // doesn't cost the player the rest of the profile.
        colours.I32(2).I32(99).I32(3).I32(-4).I32(10);
        CProfile profile;
        ASSERT_TRUE(profile.ReadFrom(colours.Bytes().data(), uint32_t(colours.Size())));
        EXPECT_EQ(profile.GetTeamColorIndex(), 0);
        EXPECT_EQ(profile.GetLordColorIndex(), 0);
    }

    // Random flips: read or refused, never a crash, and a refusal keeps the profile.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round)
    {
        // Each round starts again from the intact bytes, so damage doesn't build up. One to four
        // single bits are flipped, and two flips may hit the same bit and cancel out.
        std::string flipped = bytes;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            flipped[random() % flipped.size()] ^= char(1 << (random() % 8));
        CProfile profile;
        const std::string held = profile.WriteToBytes();
        if (!profile.ReadFrom(flipped.data(), uint32_t(flipped.size())))
        {
            EXPECT_EQ(profile.WriteToBytes(), held) << round;
        }
    }
}
} // namespace

// In a game the scenario screen shows each card unlocked for the first time by its display name,
// through the text of the in-game event; without the GUI's texts it shows the name key.
TEST_F(ProfileTest, AnUnlockInAGameShowsTheCardOnTheScenarioScreen)
{
    SessionTest::CTestHost host;
    CActorGui gui;
    CScenarioHud hud;
    auto owned = std::make_unique<CActorGame>();
    // The plain pointer is taken before ownership moves to CGame below, because the actor still
    // has to be set up through it.
    CActorGame* actor = owned.get();
    actor->SetSessionHost(&host);
    actor->SetGuiActor(&gui);
    ASSERT_NE(actor->CreateSession(), nullptr);
    CGame::GetInstance().SetGameActor(std::move(owned));
    gui.SetScenarioHud(&hud);
    CProfile profile;
    {
        // Lives only for this block: the unlocks inside find its string table, and the one after
        // the block runs without any texts.
        ZorGui::System system(nullptr, nullptr);
        const char name[] = "Second Rune";
        const char event[] = "Unlocked: %s.";
        // The key is the sheet's Name, "card.two_a", with ".name" appended. The event text then
        // takes the display name at its %s.
        system.GetStringTable().SetText("card.two_a.name", name);
        system.GetStringTable().SetText(CProfile::kUnlockedCardEvent, event);
        EXPECT_TRUE(profile.UnlockCard(Card("TierTwoA.packagecard")));
        EXPECT_FALSE(profile.UnlockCard(Card("TierTwoA.packagecard")));
        // A card without a text of its name key shows the key.
        EXPECT_TRUE(profile.UnlockCard(Card("TierTwoB.packagecard")));
    }
    // With the toolkit gone there is no event text either, so the bare key "card.two_c.name" is
    // shown without "Unlocked:".
    EXPECT_TRUE(profile.UnlockCard(Card("TierTwoC.packagecard")));
    gui.SetScenarioHud(nullptr);
    // Without a scenario screen the unlock still succeeds and returns true, but adds no event.
    EXPECT_TRUE(profile.UnlockCard(Card("TierTwoD.packagecard")));
    // Five successful or refused unlocks give three events: the repeated TierTwoA and the TierTwoD
    // without a screen leave none.
    EXPECT_EQ(hud.GetEvents(), (std::vector<std::string>{"Unlocked: Second Rune.",
                                                         "Unlocked: card.two_b.name.", "card.two_c.name"}));
    // CGame outlives this test while the host, GUI and HUD are locals, so the actor that points to
    // them must go first. Other tests also count on no game running when they unlock cards.
    CGame::GetInstance().SetGameActor(nullptr);
}
