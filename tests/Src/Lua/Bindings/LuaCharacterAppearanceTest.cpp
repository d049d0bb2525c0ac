// The script functions of character looks: scales, skin ranks and skin effects, and the preloads
// that register a model's animations in its set without waiting for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;

namespace
{
// Works on the looks of spawned units and on the number of animations in the shared sets. The sets
// outlive a world, so the tests release them wherever a count has to start again from 0.
class LuaCharacterAppearanceTest : public LuaTest::CLuaWorldTest
{
protected:
    void TearDown() override
    {
        // The world is emptied before the sets are released, so no unit is left whose render
        // object still points to one.
        World().Clear();
        CLuaWorldTest::TearDown();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
    }
    CActorCharacter& Spawn(const char* sheet)
    {
        CActorCharacter* unit = World().SpawnCharacter(kDungeon, Index(2, 6), sheet, kDungeon, 0, 1);
        EXPECT_NE(unit, nullptr);
        m_asserts.Clear();
        return *unit;
    }
    // The animations registered in the set of a model sheet's animation file.
    int Registered(const char* model)
    {
        const CDataSheet_Model* sheet = GetSheet<CDataSheet_Model>(&m_manager, model);
        const ZorRenderer::SkeletonAnimSet* set =
            sheet ? ZorRenderer::SkeletonAnimSet::Find(sheet->AnimationSet.Get()) : nullptr;
        return set ? set->GetAnimationCount() : 0;
    }
};

TEST_F(LuaCharacterAppearanceTest, AnAxisScaleKeepsTheOtherAxesAtTheUniformScale)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    const std::string id = std::to_string(unit.GetId());
    struct Case
    {
        const char* call;
        Common::Vector3 axes;
    };
    const Case cases[] = {
        {"dkSetXScale", {0.5f, 2.0f, 2.0f}},
        {"dkSetYScale", {2.0f, 0.5f, 2.0f}},
        {"dkSetZScale", {2.0f, 2.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Setting the uniform scale also resets the axes: without that the 0.5 left on x by the
        // first case would still be there in the second, which expects 2.
        Run("dkSetScale(" + id + ", 2)");
        Run(std::string(c.call) + "(" + id + ", 3)");
        // The second value replaces the first and isn't multiplied with anything: the axis ends at
        // 0.5, not at 1.5 from 3 times 0.5 nor at 1 from 2 times 0.5.
        Run(std::string(c.call) + "(" + id + ", 0.5)");
        const Common::Vector3 axes = unit.GetRenderLink().GetAxisScale();
        EXPECT_EQ(unit.GetRenderLink().GetScale(), 2.0f);
        EXPECT_EQ(axes.x, c.axes.x);
        EXPECT_EQ(axes.y, c.axes.y);
        EXPECT_EQ(axes.z, c.axes.z);
    }
    // The base scale stays at 1 although the unit was just scaled to 2. An unknown unit also
    // answers 1, and the imp's 0.8 shows the digits of a float widened to Lua's double.
    EXPECT_EQ(Lua("dkGetBaseScale(" + id + ")"), "1");
    EXPECT_EQ(Lua("dkGetBaseScale(" + std::to_string(Spawn("Imp.character").GetId()) + ")"),
              "0.80000001192093");
    EXPECT_EQ(Lua("dkGetBaseScale(999)"), "1");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAppearanceTest, SkinEffectsShowTheHighestLeftAndTheLordTakesItsRank)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    const std::string id = std::to_string(unit.GetId());
    // The result is the slot of the effect, and the highest slot in use is the one shown: texture
    // 4 of slot 1 covers texture 3 of slot 0 until slot 1 is removed.
    EXPECT_EQ(Lua("dkAddSkinEffect(" + id + ", 1, 0, 0, 1, 3, 0.5)"), "0");
    EXPECT_EQ(Lua("dkAddSkinEffect(" + id + ", 0, 1, 0, 1, 4, 0.25)"), "1");
    EXPECT_EQ(unit.GetRenderObject()->GetSkinEffect().m_iTexture, 4);
    Run("dkRemoveSkinEffect(" + id + ", 1)");
    const Gfx::CObject::SSkinEffect& shown = unit.GetRenderObject()->GetSkinEffect();
    EXPECT_EQ(shown.m_iTexture, 3);
    EXPECT_EQ(shown.m_fWeight, 0.5f);
    EXPECT_EQ(shown.m_colour.x, 1.0f);
    EXPECT_EQ(Lua("dkAddSkinEffect(999, 1, 0, 0, 1, 3, 0.5)"), "-1");
    // The freed slot is taken again.
    EXPECT_EQ(Lua("dkAddSkinEffect(" + id + ", 1, 0, 0, 1, 3)"), "1");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkAddSkinEffect: Bad arguments"});

    CActorCharacter& lord = Spawn("Avatar.character");
    ASSERT_NE(lord.GetLordModel(), nullptr);
    // Kept to show that a change of rank leaves the lord's colour alone.
    const int32_t colour = lord.GetLordModel()->GetColourIndex();
    Run("dkChangeSkinRank(" + std::to_string(lord.GetId()) + ", 2)");
    EXPECT_EQ(lord.GetLordModel()->GetSkinRank(), 2);
    EXPECT_EQ(lord.GetLordModel()->GetColourIndex(), colour);
    // A unit without a lord body has no rank to change.
    Run("dkChangeSkinRank(" + id + ", 2)");
}

TEST_F(LuaCharacterAppearanceTest, PreloadsRegisterEveryAnimationOfTheModelsAndSkipWhatHasNoModel)
{
    EXPECT_EQ(Registered("Imp.model"), 0);
    Run("dkPreloadModel('Imp')");
    const CDataSheet_Model* imp = GetSheet<CDataSheet_Model>(&m_manager, "Imp.model");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(Registered("Imp.model"), imp->Animations.Count());
    // Empties the sets between the preloads, so that each count comes from the call just made and
    // the imp's return to 0 means something below.
    ZorRenderer::SkeletonAnimSet::ReleaseAll();

    // Every armour of the knight shares the warrior's set.
    Run("dkPreloadCharacterAnim('Knight')");
    const CDataSheet_Model* warrior = GetSheet<CDataSheet_Model>(&m_manager, "Warrior.model");
    ASSERT_NE(warrior, nullptr);
    // At least and not exactly: the knight's other armours use this set too and may add names that
    // the warrior's own sheet doesn't list.
    EXPECT_GE(Registered("Warrior.model"), warrior->Animations.Count());
    EXPECT_EQ(Registered("Imp.model"), 0);
    ZorRenderer::SkeletonAnimSet::ReleaseAll();

    Run("dkPreloadAllModel()");
    EXPECT_EQ(Registered("Imp.model"), imp->Animations.Count());
    EXPECT_GE(Registered("Warrior.model"), warrior->Animations.Count());
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAppearanceTest, BadPreloadsShowTheirTextsAndLoadNothing)
{
    struct Case
    {
        std::string call;
        std::vector<std::string> messages;
    };
    const std::string longName(250, 'a');
    // A missing or surplus argument gives its message and the lookup still runs, hence the second
    // message. A name that is too long ends the call before the lookup, hence just one. An unknown
    // model is passed over silently, an unknown character is not.
    const Case cases[] = {
        {"dkPreloadCharacterAnim('Gargoyle')", {"Character doesn't exist"}},
        {"dkPreloadCharacterAnim()", {"dkPreloadCharacterAnim: Bad Arguments", "Character doesn't exist"}},
        {"dkPreloadCharacterAnim('Gargoyle', 1)",
         {"dkPreloadCharacterAnim: Bad Arguments", "Character doesn't exist"}},
        {"dkPreloadCharacterAnim('" + longName + "')", {"dkPreloadCharacterAnim: sheet name too long"}},
        {"dkPreloadModel({})", {"dkPreloadModel: Bad Arguments"}},
        {"dkPreloadModel('Gargoyle')", {}},
        {"dkPreloadModel('" + longName + "')", {"dkPreloadModel: sheet name too long"}},
        {"dkSetScale(1)", {"dkSetScale: Bad arguments"}},
        {"dkSetXScale(999, 2)", {}},
        {"dkRemoveSkinEffect(999, 0)", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        Run(c.call);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // No test step here spawns a unit, so any set found would come from one of the failed
    // preloads.
    EXPECT_EQ(ZorRenderer::CAnimManager::GetInstance().GetSetCount(), 0);
}
} // namespace
