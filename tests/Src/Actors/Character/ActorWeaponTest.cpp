// A unit's hand slots on the sample sheets: the weapon object on its bones with its fx and trail
// texture, weapons replaced (the combat statistics told once per change), world objects picked
// up and dropped, the held object hung on the unit again and carried with it, shown and hidden.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;

namespace
{
// Each test spawns its own unit and reads results from three places the base fixture shares:
// sheets in m_manager, fx in the graphics world behind m_host, and assert texts collected in
// m_asserts. Some tests edit sheets in place, so an edit reaches each later user of that sheet
// within the test.
class ActorWeaponTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        // Fx() goes through the graphics world without a null check, so it is called only after
        // InitWorld().
        ASSERT_NE(Fx(), nullptr);
        // Ids count up from 1, which keeps a live fx apart from the -1 a hand reports when it has
        // none.
        Fx()->SetNextFxId(1);
    }
    CActorCharacter* Unit(const char* sheet) { return World().SpawnCharacter(1, 45, sheet, 1, 0, true); }
    const CDataSheet_Weapon* Weapon(const char* name)
    {
        // Looked up by name in the same manager each time, so tests can compare sheet pointers
        // instead of contents.
        return Gnar::GetSheet<CDataSheet_Weapon>(&m_manager, name);
    }
    Gfx::CFxManager* Fx() { return m_host.GetGraphicsWorld()->GetFxManager(); }
    // How many of the unit's skills come from the skill sheet.
    static int Skills(const CActorCharacter& unit, const char* sheet)
    {
        // A count rather than a yes or no: a weapon applied twice would show as 2. Null entries
        // and skills without a sheet are passed over.
        int count = 0;
        for (const CCharacterSkill* skill : unit.GetCombatStats()->GetSkills())
            if (skill && skill->GetSheet() && std::string(skill->GetSheet()->GetName()) == sheet)
                ++count;
        return count;
    }
    // The test owns the object; a hand is only given the raw pointer. The object therefore has to
    // outlive the time it is held.
    static std::unique_ptr<Gfx::CObject> WorldObject(const Common::FixedVector3& at)
    {
        Gfx::CObjectDesc desc;
        desc.m_position = at;
        return Gfx::CObject::Create(desc);
    }
};

TEST_F(ActorWeaponTest, TheWeaponHangsOnTheUnitsBoneWithItsFxAndItsSkills)
{
    CActorCharacter* unit = Unit("Warrior.character");
    CActorWeapon* hand = unit->GetHand(0);
    // No SetWeapon call is needed here: spawning from the character sheet already fills hand 0.
    ASSERT_EQ(hand->GetSheet(), Weapon("Sword.weapon"));
    Gfx::CObject* sword = hand->GetObject();
    ASSERT_NE(sword, nullptr);
    // Holding refers to picked-up world objects only. A hand with a weapon has an object too, yet
    // answers false.
    EXPECT_FALSE(hand->IsHolding());
    EXPECT_STREQ(sword->GetDesc().m_szName, "undefined");
    EXPECT_STREQ(sword->GetDesc().m_szModelFile, "models/weapons/sword.mdl");
    EXPECT_TRUE(sword->IsAttachable());
    EXPECT_EQ(sword->GetParent(), unit->GetRenderObject());
    EXPECT_STREQ(sword->GetBone(), "weapon_01");
    EXPECT_FLOAT_EQ(sword->GetDesc().m_fRadiusMultiplier, CActorWeapon::kRadius);
    EXPECT_FALSE(hand->IsTrailOn()) << "on, then off";
    ASSERT_GE(hand->GetFxId(), 1);
    // Find gives an index, negative when the id is absent, so 0 or more means the fx is listed on
    // the unit.
    EXPECT_GE(unit->GetFxIds().Find(hand->GetFxId()), 0);
    const Gfx::CFx* fx = Fx()->GetFx(hand->GetFxId());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->m_pObject->GetParent(), unit->GetRenderObject());
    EXPECT_STREQ(fx->m_desc.m_szBoneName, "weapon_01");
    EXPECT_EQ(Skills(*unit, "Bleed.skill"), 1);
    // A dungeon lord's weapon takes the larger radius.
    EXPECT_FLOAT_EQ(Unit("Avatar.character")->GetHand(0)->GetObject()->GetDesc().m_fRadiusMultiplier,
                    CActorWeapon::kLordRadius);
}

TEST_F(ActorWeaponTest, BonesComeFromTheSheetsListOrTheTwoWeaponBones)
{
    auto* bow = const_cast<CDataSheet_Weapon*>(Weapon("Bow.weapon"));
    ASSERT_NE(bow, nullptr);
    struct Case
    {
        std::vector<const char*> list;
        const char* first;
        const char* second;
    };
    // An empty list gives both default bones. One name leaves the second bone empty instead of
    // falling back to weapon_02, and a third name is ignored.
    for (const Case& c :
         {Case{{}, "weapon_01", "weapon_02"}, Case{{"hand_l"}, "hand_l", ""},
          Case{{"hand_l", "back"}, "hand_l", "back"}, Case{{"hand_l", "back", "hip"}, "hand_l", "back"}})
    {
        SCOPED_TRACE(c.list.size());
        // The sheet still carries the names of the case before. Without the clear, the third case
        // would read hand_l, hand_l, back and its second bone would be hand_l.
        bow->AttachBones.Clear();
        for (const char* bone : c.list)
            bow->AttachBones.Append(bone, std::strlen(bone));
        // A fresh unit for each case: a hand that already has this sheet ignores SetWeapon and
        // would keep the object built from the previous list.
        CActorWeapon* hand = Unit("Warrior.character")->GetHand(1);
        hand->SetWeapon(false, bow, "quiver", true);
        ASSERT_NE(hand->GetObject(), nullptr);
        const Gfx::CObjectDesc& desc = hand->GetObject()->GetDesc();
        EXPECT_STREQ(desc.m_szTrailBone1, c.first);
        EXPECT_STREQ(desc.m_szTrailBone2, c.second);
        EXPECT_STREQ(desc.m_szAttachBone, "quiver");
        EXPECT_TRUE(desc.m_bBoneUpdate);
        // The bone passed to SetWeapon decides only where the object hangs; the trail bones
        // checked above still come from the list.
        EXPECT_STREQ(hand->GetObject()->GetBone(), "quiver") << "the override wins";
    }
}

TEST_F(ActorWeaponTest, TheSameSheetChangesNothingAndEachChangeLeavesOnlyTheNewestWeaponsSkills)
{
    CActorCharacter* unit = Unit("Warrior.character");
    CActorWeapon* hand = unit->GetHand(0);
    const CDataSheet_Weapon* sword = Weapon("Sword.weapon");
    const CDataSheet_Weapon* bow = Weapon("Bow.weapon");
    // Object and fx id are remembered before the call, since a rebuild would leave the sheet
    // pointer the same and show only in these two.
    Gfx::CObject* object = hand->GetObject();
    const int32_t fx = hand->GetFxId();
    hand->SetWeapon(false, sword, nullptr, true);
    EXPECT_EQ(hand->GetObject(), object) << "not rebuilt";
    EXPECT_EQ(hand->GetFxId(), fx);
    EXPECT_EQ(Skills(*unit, "Bleed.skill"), 1) << "not applied again";

    hand->SetWeapon(false, bow, nullptr, true);
    EXPECT_EQ(hand->GetSheet(), bow);
    EXPECT_EQ(Skills(*unit, "Bleed.skill"), 0);
    EXPECT_EQ(hand->GetFxId(), -1) << "the bow has none";
    // The old id must leave the unit's list as well as the hand, or the unit would go on listing
    // an fx of a weapon it no longer has.
    EXPECT_LT(unit->GetFxIds().Find(fx), 0);
    hand->SetWeapon(false, sword, nullptr, true);
    EXPECT_EQ(Skills(*unit, "Bleed.skill"), 1);
    // No sheet: the hand is empty, the statistics stay.
    hand->SetWeapon(false, nullptr, nullptr, true);
    EXPECT_EQ(hand->GetSheet(), nullptr);
    EXPECT_EQ(hand->GetObject(), nullptr);
    // Skills go when another weapon is applied, not when the hand is emptied. Bleed runs 1, then 0
    // with the bow, 1 with the sword again, and still 1 with no weapon.
    EXPECT_EQ(Skills(*unit, "Bleed.skill"), 1);
}

TEST_F(ActorWeaponTest, PickingUpIntoAHoldingHandSaysSoAndIntoAWeaponHandDropsTheWeapon)
{
    CActorCharacter* unit = Unit("Warrior.character");
    const Common::FixedVector3 floor{3, 4, 5};
    auto first = WorldObject(floor);
    auto second = WorldObject({6, 7, 8});

    CActorWeapon* weaponHand = unit->GetHand(0);
    // Read before the pickup, because afterwards the hand answers -1 and the old id could no
    // longer be looked up in the unit's list.
    const int32_t fx = weaponHand->GetFxId();
    weaponHand->HoldObject(false, first.get(), "hand_r");
    // Letting go of a weapon is silent; only a world object already in the hand brings the message
    // expected further down.
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_TRUE(weaponHand->IsHolding());
    EXPECT_EQ(weaponHand->GetObject(), first.get());
    EXPECT_EQ(weaponHand->GetSheet(), nullptr) << "the weapon is let go";
    EXPECT_EQ(weaponHand->GetFxId(), -1);
    EXPECT_LT(unit->GetFxIds().Find(fx), 0);
    EXPECT_EQ(first->GetParent(), unit->GetRenderObject());
    EXPECT_STREQ(first->GetBone(), "hand_r");
    EXPECT_EQ(first->GetLink().GetPosition(), unit->GetRenderObject()->GetLink().GetPosition());

    // The message does not stop the pickup: the first object is let go, with the flag false, and
    // the second takes its place.
    weaponHand->HoldObject(false, second.get(), nullptr);
    EXPECT_EQ(
        m_asserts.Messages(),
        std::vector<std::string>{"Must drop world object before picking up another one in the same 'hand'"});
    EXPECT_EQ(weaponHand->GetObject(), second.get());
    EXPECT_EQ(first->GetParent(), nullptr);
    // While held, its link gave the unit's position. Released with the flag false, it is back at
    // 3, 4, 5, where it was created.
    EXPECT_EQ(first->GetLink().GetPosition(), floor) << "let go without keeping its place";

    // Dropped with the flag: it stays where the unit holds it.
    weaponHand->HoldObject(true, nullptr, nullptr);
    EXPECT_FALSE(weaponHand->IsHolding());
    EXPECT_EQ(weaponHand->GetObject(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetLink().GetPosition(), unit->GetRenderObject()->GetLink().GetPosition());
    EXPECT_EQ(first->GetParent(), nullptr);
}

// The weapon, its fx and a held object stay with the unit as it moves and turns (without a
// world nothing places them: they are drawn nowhere); a dropped one stands where the unit was
// when it let go, and stays there.
TEST_F(ActorWeaponTest, WhatTheUnitCarriesStaysWithItAndADroppedObjectStays)
{
    CActorCharacter* unit = Unit("Warrior.character");
    auto bag = WorldObject({3, 4, 5});
    unit->GetHand(1)->HoldObject(false, bag.get(), "hand_l");
    const Gfx::CObject* sword = unit->GetHand(0)->GetObject();
    ASSERT_NE(sword, nullptr);
    const Gfx::CFx* fx = Fx()->GetFx(unit->GetHand(0)->GetFxId());
    ASSERT_NE(fx, nullptr);
    const Common::FixedVector3 far = Common::AddOffsetToPosition(unit->GetPosition(), {250.0f, -40.0f, 0.0f});
    unit->SetPosition(far, true);
    unit->SetFacing(1.0f, 0.0f);
    // The new position and facing are set first, then one movement update runs before the render
    // link is read.
    unit->UpdateMovement(20.0f);
    const ZorRenderer::Link& body = unit->GetRenderLink();
    // The later checks compare against this link, so the test stops here if the unit has not
    // arrived.
    ASSERT_EQ(body.GetPosition(), far);
    const std::vector<const Gfx::CObject*> carried = {sword, fx->m_pObject.get(), bag.get()};
    for (const Gfx::CObject* object : carried)
        EXPECT_EQ(object->GetParent(), unit->GetRenderObject());
    unit->GetHand(1)->HoldObject(true, nullptr, nullptr);
    EXPECT_EQ(bag->GetParent(), nullptr);
    // Both rotations turn the same vector and the results are compared, which shows the dropped
    // bag kept the unit's facing as well as its place.
    EXPECT_EQ(bag->GetLink().GetRotation().RotateVector({0.0f, -1.0f, 0.0f}),
              body.GetRotation().RotateVector({0.0f, -1.0f, 0.0f}));
    // The unit moves on by 100, so a bag still following it would no longer be at the old spot.
    unit->SetPosition(Common::AddOffsetToPosition(far, {-100.0f, 0.0f, 0.0f}), true);
    unit->UpdateMovement(20.0f);
    EXPECT_EQ(bag->GetLink().GetPosition(), far) << "dropped where the unit held it";
    // Emptying hand 1 leaves the weapon in hand 0 hanging on the unit.
    EXPECT_EQ(sword->GetParent(), unit->GetRenderObject());
}

TEST_F(ActorWeaponTest, TheTrailSwapsTheDiffuseTextureOfTheConfiguration)
{
    CActorCharacter* unit = Unit("Warrior.character");
    CActorWeapon* hand = unit->GetHand(0);
    Gfx::CObject* sword = hand->GetObject();
    EXPECT_EQ(sword->GetDiffuseTexture(), "") << "rank 0 has no weapon texture";
    hand->SetTrail(true);
    EXPECT_TRUE(hand->IsTrailOn());
    EXPECT_EQ(sword->GetDiffuseTexture(), "fx/trails/trail_default quality=high");
    hand->SetTrail(true);
    EXPECT_EQ(sword->GetDiffuseTexture(), "fx/trails/trail_default quality=high");
    struct Case
    {
        int32_t rank;
        const char* texture;
    };
    // The rank is read from the hand's own sheet when the trail is switched, so editing Integer1
    // is enough and the weapon need not be set again.
    auto* sheet = const_cast<CDataSheet_Weapon*>(hand->GetSheet());
    for (const Case& c :
         {Case{1, "fx/trails/trail_cut quality=high"}, Case{3, "fx/trails/trail_blunt quality=high"},
          Case{4, "fx/trails/trail_default quality=high"}})
    {
        SCOPED_TRACE(c.rank);
        sheet->Integer1 = c.rank;
        // Switching on first puts trail_default in place, so each case starts from the same
        // texture. Rank 1 then changes it to trail_cut on switching off, while rank 4 finds no
        // entry and trail_default remains.
        hand->SetTrail(true);
        hand->SetTrail(false);
        EXPECT_FALSE(hand->IsTrailOn());
        EXPECT_EQ(sword->GetDiffuseTexture(), c.texture) << "past the list the texture stays";
    }
    sheet->Integer1 = 0;
    // An empty hand has nothing to swap.
    CActorWeapon* empty = unit->GetHand(1);
    empty->SetTrail(true);
    // The request is dropped, not remembered: the flag stays off when there is no object.
    EXPECT_FALSE(empty->IsTrailOn());
}

TEST_F(ActorWeaponTest, ReattachingTakesABoneOfThirtyOneCharactersAndKeepsTheFxOnTheUnit)
{
    CActorCharacter* unit = Unit("Warrior.character");
    CActorWeapon* hand = unit->GetHand(0);
    Gfx::CFx* fx = Fx()->GetFx(hand->GetFxId());
    ASSERT_NE(fx, nullptr);
    // Counted beforehand, because Find alone would not reveal the same id listed twice after
    // reattaching.
    const int32_t listed = unit->GetFxIds().Count();
    // The name has 48 characters; the object keeps the first 31, ending in "past_thir".
    hand->Reattach("a_bone_name_that_runs_past_thirty_one_characters");
    EXPECT_EQ(std::strlen(hand->GetObject()->GetBone()), 31u);
    EXPECT_EQ(unit->GetFxIds().Count(), listed) << "listed on the unit once";
    EXPECT_GE(unit->GetFxIds().Find(hand->GetFxId()), 0);
    EXPECT_EQ(fx->m_pObject->GetParent(), unit->GetRenderObject());
    // The fx hanging elsewhere stays there.
    auto elsewhere = WorldObject({});
    // Detached first, then hung on another object, so that Reattach meets an fx whose parent is
    // neither the unit nor empty.
    fx->m_pObject->DetachFromParent(nullptr, true);
    Fx()->AttachFx(fx, elsewhere.get(), "bone");
    hand->Reattach(nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"fx already have a different parent"});
    EXPECT_EQ(fx->m_pObject->GetParent(), elsewhere.get());
    // Only the fx is left alone. The weapon object is still reattached, and a null bone becomes an
    // empty name.
    EXPECT_STREQ(hand->GetObject()->GetBone(), "");
    // The fx outlives this test's local object, so it is taken off before elsewhere is destroyed.
    fx->m_pObject->DetachFromParent(nullptr, true);
}

TEST_F(ActorWeaponTest, HidingHidesTheNodesAndTheFx)
{
    CActorWeapon* hand = Unit("Warrior.character")->GetHand(0);
    Gfx::CFx* fx = Fx()->GetFx(hand->GetFxId());
    ASSERT_NE(fx, nullptr);
    hand->Hide();
    // Three separate states have to change together: the weapon's nodes, the fx's own flag and the
    // hidden mark on its link. Show() must turn back all three.
    EXPECT_FALSE(hand->GetObject()->AreNodesVisible());
    EXPECT_FALSE(fx->m_bVisible);
    EXPECT_TRUE(fx->GetLink().IsHidden());
    hand->Show();
    EXPECT_TRUE(hand->GetObject()->AreNodesVisible());
    EXPECT_TRUE(fx->m_bVisible);
    EXPECT_FALSE(fx->GetLink().IsHidden());
}

TEST_F(ActorWeaponTest, AReleasedUnitLetsGoOfWhatItsHandsHold)
{
    CActorCharacter* unit = Unit("Warrior.character");
    auto held = WorldObject({1, 2, 3});
    unit->GetHand(1)->HoldObject(false, held.get(), "hand_l");
    EXPECT_EQ(held->GetParent(), unit->GetRenderObject());
    unit->Release();
    EXPECT_EQ(held->GetParent(), nullptr);
    // Release lets go without keeping the place, so the object returns to where it was created,
    // not to where the unit stood.
    EXPECT_EQ(held->GetLink().GetPosition(), Common::FixedVector3(1, 2, 3));
}
} // namespace
