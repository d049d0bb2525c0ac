// A unit's body on the sample sheets: skin effects in their bag (the highest slot shown, the
// bag doubling, bad ids refused), the outline colour of the highlight bits with its width and
// render-step bit set once, squad mates lit by pointing and selecting, the body swapped for
// another model (action, animation, event) and the attached sound replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Session/SessionFixture.h"

// The Lua headers are plain C. Declared without C linkage, their functions would get C++ names and
// would not link against a Lua library built as C.
extern "C"
{
#include "lauxlib.h"
}

using namespace Gnar;

namespace
{
constexpr uint32_t kOutlineBit = Gfx::CObject::kOutlineStepBit;
constexpr uint32_t kSkinBit = Gfx::CObject::kPainterStepBit;
// The two lists differ in their third entry alone: the outline bit goes on "props_painter", the
// skin bit on "props_painter_activ". The other three patterns can carry both bits, which is why
// the tests count and compare per bit.
const char* const kOutlineMaterials[] = {"army_painter", "unifiedshaderattach", "props_painter",
                                         "tree_billboard_activ"};
const char* const kSkinMaterials[] = {"army_painter", "unifiedshaderattach", "props_painter_activ",
                                      "tree_billboard_activ"};

class ActorCharacterModelTest : public SessionTest::CSessionTest
{
protected:
    // The world has to exist before its graphics world is asked for. Fx ids restart at 1, so the
    // ids of one test do not depend on the fx made by another.
    void SetUp() override
    {
        InitWorld();
        m_host.m_pSheets = &m_manager;
        if (Gfx::CFxManager* fx = m_host.GetGraphicsWorld()->GetFxManager())
            fx->SetNextFxId(1);
    }
    // The dungeon argument is the unit's parent dungeon, which decides its team. The unit stands
    // in dungeon 1 whatever the parent is, on cell 5 and at level 0.
    CActorCharacter* Unit(const char* sheet = "Warrior.character", int8_t dungeon = 1)
    {
        return World().SpawnCharacter(dungeon, 5, sheet, 1, 0, true);
    }
    // How many changes of a pattern set the bit.
    static int Sets(const Gfx::CObject& object, const char* pattern, uint32_t bit)
    {
        // This walks the log of changes, not the present state, so a bit set again while it is
        // already on gives 2 here. GetRenderStepBits gives the state after all changes.
        int count = 0;
        for (const Gfx::CObject::SRenderStepChange& change : object.GetRenderStepChanges())
            count += change.m_pattern == pattern && (change.m_uSet & bit) ? 1 : 0;
        return count;
    }
};

TEST_F(ActorCharacterModelTest, SkinEffectsShowTheHighestSlotAndTheBagDoubles)
{
    CActorCharacter* unit = Unit();
    ASSERT_NE(unit, nullptr);
    Gfx::CObject& object = *unit->GetRenderObject();
    ASSERT_TRUE(object.HasPainterSteps());
    // The ids handed out are slot numbers counted from 0. The last two arguments come back as
    // m_iTexture and m_fWeight, and a texture of -1 is passed on as it is.
    const int32_t first = unit->AddSkinEffect(1.0f, 0.0f, 0.0f, 1.0f, 3, 0.5f);
    const int32_t second = unit->AddSkinEffect(0.0f, 0.0f, 1.0f, 0.5f, -1, 0.25f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Both effects are in the bag, and the blue one in slot 1 hides the red one in slot 0.
    EXPECT_FLOAT_EQ(object.GetSkinEffect().m_colour.z, 1.0f);
    EXPECT_EQ(object.GetSkinEffect().m_iTexture, -1);
    unit->RemoveSkinEffect(second);
    // The earlier one shows again.
    EXPECT_TRUE(object.GetSkinEffect().m_bOn);
    EXPECT_FLOAT_EQ(object.GetSkinEffect().m_colour.x, 1.0f);
    EXPECT_FLOAT_EQ(object.GetSkinEffect().m_fWeight, 0.5f);
    EXPECT_EQ(object.GetSkinEffect().m_iTexture, 3);
    EXPECT_TRUE(object.IsSkinEffectMarked());
    for (const char* pattern : kSkinMaterials)
    {
        SCOPED_TRACE(pattern);
        // Two effects were added and one removed by now, yet the log holds one change that sets
        // the bit. The mark belongs to the object as long as the bag has an effect, not to the
        // single effect.
        EXPECT_EQ(Sets(object, pattern, kSkinBit), 1) << "set once";
        EXPECT_EQ(object.GetRenderStepBits(pattern), kSkinBit);
    }
    // Four in the bag, then a fifth grows it to 8.
    for (int i = 0; i < 3; ++i)
        unit->AddSkinEffect(0.0f, 1.0f, 0.0f, 1.0f, int16_t(i), 1.0f);
    // The red effect still holds slot 0, and the three new ones fill the bag to exactly 4 without
    // growing it.
    EXPECT_EQ(unit->GetSkinEffects().Capacity(), 4);
    m_log.Clear();
    // The new id is 4, so slots 0 to 3 are all taken and slot 1, freed above, was used again. Had
    // it stayed empty, the bag could not be full here.
    EXPECT_EQ(unit->AddSkinEffect(0.2f, 0.2f, 0.2f, 1.0f, 7, 1.0f), 4);
    EXPECT_EQ(unit->GetSkinEffects().Capacity(), 8);
    EXPECT_TRUE(m_log.Contains("Bag had to be resized, new bag size = 8"));
    EXPECT_EQ(object.GetSkinEffect().m_iTexture, 7);
    // Ids 0 to 4 are all in use, so this empties the bag. Removing the last one has to take the
    // mark and the painter bits off the object as well.
    for (int32_t id = 0; id <= 4; ++id)
        unit->RemoveSkinEffect(id);
    EXPECT_FALSE(object.GetSkinEffect().m_bOn);
    EXPECT_FALSE(object.IsSkinEffectMarked());
    for (const char* pattern : kSkinMaterials)
        EXPECT_EQ(object.GetRenderStepBits(pattern), 0u) << pattern;
}

TEST_F(ActorCharacterModelTest, BadSkinEffectIdsAreReportedAndChangeNothing)
{
    CActorCharacter* unit = Unit();
    ASSERT_NE(unit, nullptr);
    unit->AddSkinEffect(1.0f, 0.0f, 0.0f, 1.0f, 2, 0.5f);
    struct Case
    {
        int32_t id;
        const char* message;
    };
    // A negative id and an id past the one effect in the bag are told apart by their messages.
    for (const Case& c : {Case{-1, "Wrong Effect Id"}, Case{9, "Effect Id out of range"}})
    {
        SCOPED_TRACE(c.id);
        // Cleared in each round, because the comparison below is for the whole list and would also
        // see the message of the round before.
        m_asserts.Clear();
        unit->RemoveSkinEffect(c.id);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(unit->GetSkinEffects().Count(), 1);
        EXPECT_TRUE(unit->GetRenderObject()->GetSkinEffect().m_bOn);
        EXPECT_EQ(unit->GetRenderObject()->GetSkinEffect().m_iTexture, 2);
    }
}

TEST_F(ActorCharacterModelTest, TheFirstMatchingHighlightRowColoursTheOutline)
{
    struct Case
    {
        uint8_t bits;
        Common::Vector3 colour;
    };
    // Rows with two bits stand before those with one, and the order matters. Bits 0x03 also
    // contain 0x01, whose own colour is (0, 1, 1), but the result has to be (0, 1, 0) from the row
    // for both bits. In the same way 0x50 must not fall through to the colour of 0x10.
    const Case cases[] = {
        {0x02 | 0x01, {0.0f, 1.0f, 0.0f}}, // selected and pointed own unit
        {0x01, {0.0f, 1.0f, 1.0f}},           {0x08 | 0x04, {1.0f, 0.0f, 0.0f}},
        {0x04, {1.0f, 0.0f, 1.0f}},           {0x40 | 0x10, {0.4f, 0.77f, 0.33f}},
        {0x80 | 0x20, {0.96f, 0.59f, 0.12f}}, {0x10, {0.25f, 0.6f, 0.6f}},
        {0x20, {0.96f, 0.51f, 0.71f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.bits));
        // A fresh unit per row starts with an empty change log, so the count of 1 below is not
        // mixed up with earlier rows.
        CActorCharacter* unit = Unit();
        ASSERT_NE(unit, nullptr);
        unit->SetHighlight(c.bits);
        unit->UpdateOutline();
        // The second call has the same highlight and must add no further change. Without it the
        // count at the end would prove nothing about repeats.
        unit->UpdateOutline();
        const Gfx::CObject& object = *unit->GetRenderObject();
        const Gfx::CObject::SMaterialParameter* colour = object.FindMaterialParameter("OUTLINE_COLOR");
        ASSERT_NE(colour, nullptr);
        EXPECT_FLOAT_EQ(colour->m_value.x, c.colour.x);
        EXPECT_FLOAT_EQ(colour->m_value.y, c.colour.y);
        EXPECT_FLOAT_EQ(colour->m_value.z, c.colour.z);
        const Gfx::CObject::SMaterialParameter* width = object.FindMaterialParameter("OUTLINE_WIDTH");
        ASSERT_NE(width, nullptr);
        EXPECT_FLOAT_EQ(width->m_value.x, 4.0f);
        EXPECT_TRUE(object.IsOutlined());
        EXPECT_TRUE(unit->IsOutlineOn());
        for (const char* pattern : kOutlineMaterials)
            EXPECT_EQ(Sets(object, pattern, kOutlineBit), 1) << pattern << ": set once";
    }
}

TEST_F(ActorCharacterModelTest, NoHighlightSwitchesTheOutlineOffAndAnObjectWithoutPainterStepsIsNotMarked)
{
    CActorCharacter* unit = Unit();
    ASSERT_NE(unit, nullptr);
    Gfx::CObject& object = *unit->GetRenderObject();
    // No highlight was ever set, so there is no outline to take off and the call must not write to
    // the change log.
    unit->UpdateOutline();
    EXPECT_FALSE(unit->IsOutlineOn());
    EXPECT_TRUE(object.GetRenderStepChanges().empty()) << "nothing to switch off";
    unit->SetHighlight(0x02);
    unit->UpdateOutline();
    unit->SetHighlight(0);
    unit->UpdateOutline();
    EXPECT_FALSE(unit->IsOutlineOn());
    EXPECT_FALSE(object.IsOutlined());
    for (const char* pattern : kOutlineMaterials)
        EXPECT_EQ(object.GetRenderStepBits(pattern), 0u) << pattern;
    // A painterless object takes the colour but no width or bit.
    CActorCharacter* plain = Unit();
    // Switched off before the first highlight, so the log of this object can stay empty for the
    // whole test.
    plain->GetRenderObject()->SetPainterSteps(false);
    plain->SetHighlight(0x01);
    plain->UpdateOutline();
    EXPECT_NE(plain->GetRenderObject()->FindMaterialParameter("OUTLINE_COLOR"), nullptr);
    EXPECT_EQ(plain->GetRenderObject()->FindMaterialParameter("OUTLINE_WIDTH"), nullptr);
    EXPECT_TRUE(plain->GetRenderObject()->GetRenderStepChanges().empty());
}

TEST_F(ActorCharacterModelTest, PointingAndSelectingLightTheUnitAndItsMatesByTeam)
{
    struct Case
    {
        const char* name;
        int8_t dungeon;
        uint8_t bits;
        uint8_t own;
        uint8_t mates;
    };
    // The expected bits depend on whether the unit belongs to the local player, so the dungeons
    // are taken from the world and not fixed.
    const int8_t local = World().GetLocalDungeonIndex();
    const int8_t other = static_cast<int8_t>(local == 1 ? 2 : 1);
    // The bits sent hold both variants, and the team picks one. Pointing sends 5 = 4 + 1: a local
    // unit keeps 1 and its mates get 16, a foreign one keeps 4 and its mates get 32. Selecting
    // sends 10 = 8 + 2: a local unit keeps 2 and its mates get 64, a foreign one takes nothing.
    // Bit 0x80 passes unchanged and does not spread.
    const Case cases[] = {
        {"point own", local, 5, 1, 16},       {"point other", other, 5, 4, 32},
        {"select own", local, 10, 2, 64},     {"select other", other, 10, 0, 0},
        {"other bits", local, 0x80, 0x80, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Unit("Warrior.character", c.dungeon);
        CActorCharacter* mate = Unit("Warrior.character", c.dungeon);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(mate, nullptr);
        CActorSquad* squad = World().CreateSquad(c.dungeon, 0);
        ASSERT_NE(squad, nullptr);
        squad->AddMember(*unit);
        squad->AddMember(*mate);
        // The table is written by dungeon but the code under test goes by team. This makes sure
        // that the two agree before the bits are compared.
        ASSERT_EQ(unit->GetTeam() == World().GetLocalTeam(), c.dungeon == local);
        unit->SetHighlight(c.bits, true, true);
        EXPECT_EQ(unit->GetHighlight(), c.own);
        EXPECT_EQ(mate->GetHighlight(), c.mates);
        // Off with propagation clears both.
        unit->SetHighlight(c.bits | c.own, false, true);
        EXPECT_EQ(unit->GetHighlight(), 0);
        EXPECT_EQ(mate->GetHighlight(), 0);
    }
}

TEST_F(ActorCharacterModelTest, TheAttachedSoundReplacesThePreviousOneAndLeavesTheSharedGenerator)
{
    CActorCharacter* unit = Unit();
    ASSERT_NE(unit, nullptr);
    // A draw from the world's generator would move the index or change the word at it. Both are
    // kept here and compared after all the calls that merely change what is seen or heard.
    const int before = World().GetRandom().GetIndex();
    const uint32_t word = World().GetRandom().GetState()[before];
    unit->PlayAttachedSound("squeak");
    const int32_t first = unit->GetAttachedSoundId();
    EXPECT_GE(first, 0);
    EXPECT_TRUE(m_host.m_kStoppedSounds.empty());
    unit->PlayAttachedSound("growl");
    // The old sound is stopped by its id, once, and the new one is started with another id.
    EXPECT_EQ(m_host.m_kStoppedSounds, std::vector<int32_t>{first});
    EXPECT_EQ(m_host.m_kAttachedSounds, (std::vector<std::string>{"squeak", "growl"}));
    EXPECT_NE(unit->GetAttachedSoundId(), first);
    // Skin, highlight and outline are run as well, so that the check of the generator covers them
    // besides the sounds.
    unit->AddSkinEffect(1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f);
    unit->SetHighlight(5, true, true);
    unit->UpdateOutline();
    EXPECT_EQ(World().GetRandom().GetIndex(), before);
    EXPECT_EQ(World().GetRandom().GetState()[before], word);
}

class ActorCharacterModelScriptTest : public ActorCharacterModelTest
{
protected:
    void SetUp() override
    {
        // The scripts start before the base SetUp builds the world, so that the functions are
        // there when a unit starts its move and AI coroutines.
        ASSERT_NO_FATAL_FAILURE(StartScripts(m_lua, m_user));
        // The endless loops yield on every pass, so an action is still alive when the model
        // changes. Without that, a missing action could simply have ended by itself.
        const char* script = R"(
function SkillMoveAlways(id) while true do coroutine.yield() end end
function SkillMoveAlwaysCancel(id) end
function MonsterDenUse(id) while true do coroutine.yield() end end
function MonsterDenUseCancel(id) end
function Busy(id) while true do coroutine.yield() end end
function AIWorker(id) while true do coroutine.yield() end end
function AIWorkerCancel(id) end
function BusyCancel(id) end
)";
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), script), 0);
        ActorCharacterModelTest::SetUp();
    }
    void TearDown() override
    {
        // The session is emptied while the Lua state still lives, since its units hold coroutines
        // of that state. The host lets go of the scripts before m_lua is destroyed with the
        // fixture.
        m_pSession->Clear();
        m_host.SetScripts(nullptr);
    }
    // Members are destroyed in reverse order: the scope that makes m_lua current goes first, then
    // m_lua, then the folder.
    TestSupport::CTempFolder m_user{"ActorCharacterModelScriptTest"};
    CLuaManager m_lua;
    CLuaManager::CScopedCurrent m_current{&m_lua};
};

TEST_F(ActorCharacterModelScriptTest,
       ChangingTheModelKeepsADenActionFxTheLoopTheIdleAndWalkAndRecordsOneEvent)
{
    struct Case
    {
        const char* action;
        bool noEvent;
        bool keepsAction;
    };
    // The den action survives the swap, an ordinary one does not. The third row repeats the
    // ordinary one to show that noEvent silences the event and nothing else.
    for (const Case& c :
         {Case{"MonsterDenUse", false, true}, Case{"Busy", false, false}, Case{"Busy", true, false}})
    {
        SCOPED_TRACE(std::string(c.action) + (c.noEvent ? " no event" : ""));
        CActorCharacter* unit = Unit("Imp.character");
        ASSERT_NE(unit, nullptr);
        TLuaParams<int32_t> params(unit->GetId());
        ASSERT_TRUE(unit->AddThread(c.action, params, true));
        ASSERT_TRUE(unit->GetAnim().PlayLoop("walk", 1.0f, 0.0f));
        // A copy, because the record inside the unit may change with the swap.
        const SAnimRecord playing = unit->GetAnim().GetCurrent();
        ASSERT_NE(playing.m_uAnimationId, 0u);
        unit->AddSkinEffect(1.0f, 0.0f, 0.0f, 1.0f, 4, 0.5f);
        // What a script chose to idle and walk with.
        unit->GetAnim().SetDefaultSlack("slack_02", false);
        unit->GetAnim().SetMoveName("sneak");
        const uint32_t slack = unit->GetAnim().GetDefaultSlack();
        // Kept for its address alone; the test does not read through it after the swap.
        const Gfx::CObject* old = unit->GetRenderObject();
        // Emptied just before the swap, so the list below holds what ChangeModel recorded and
        // nothing from the spawn.
        m_host.m_kStats.clear();
        unit->ChangeModel("Warrior.model", c.noEvent, true);
        const Gfx::CObject* now = unit->GetRenderObject();
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, old);
        EXPECT_STREQ(now->GetDesc().m_szModelFile, "models/units/warrior.mdl");
        EXPECT_EQ(unit->GetAction() != nullptr, c.keepsAction);
        EXPECT_EQ(unit->GetAnim().GetCurrent().m_uAnimationId, playing.m_uAnimationId);
        EXPECT_EQ(unit->GetAnim().GetCurrent().m_iFlags & 1, 1) << "plays looped again";
        EXPECT_EQ(unit->GetAnim().GetDefaultSlack(), slack);
        EXPECT_STREQ(unit->GetAnim().GetMoveName(), "sneak");
        EXPECT_EQ(now->GetSkinEffect().m_iTexture, 4) << "the skin goes over";
        EXPECT_TRUE(now->IsSkinEffectMarked());
        // The key is made from the imp's name although the body is now the warrior's: a model
        // change does not alter what the unit is. It is printed as a signed number, so it may be
        // negative.
        const std::string key =
            std::to_string(int32_t(Common::Crc32Strings("char.imp", nullptr, 0xFFFFFFFFu)));
        EXPECT_EQ(m_host.m_kStats,
                  c.noEvent ? std::vector<std::string>{} : std::vector<std::string>{"2,1," + key + ",0"});
        // The den row still has its action running at this point; the other rows have none left.
        unit->CancelCurrentAction();
    }
}
} // namespace
