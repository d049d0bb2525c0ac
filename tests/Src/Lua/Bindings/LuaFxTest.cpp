// The effect script functions on the room-build fixture's world: launching on cells, units,
// traps and props with their placements, stopping, hiding, showing, detaching, resizing and
// colouring by id, and the faults of bad sheets, objects and arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Actors/Trap/TrapFixture.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
class LuaFxTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Fx()
        // without checking it.
        ASSERT_NE(Fx(), nullptr);
        // Numbering from 1 makes the ids predictable; the first test expects 1, 2 and 3.
        Fx()->SetNextFxId(1);
    }
    Gfx::CFxManager* Fx() { return m_host.GetGraphicsWorld()->GetFxManager(); }
    // Takes the id as the text a script call returned, which has to be a number for std::stoi.
    Gfx::CFx* FxOf(const std::string& id) { return Fx()->GetFx(std::stoi(id)); }
    Common::Vector3 CellCentre(int32_t x, int32_t y) { return Grid().CellToPosition(x, y).ToVector3(); }
};

TEST_F(LuaFxTest, AnEffectGoesOnTheCellUnlessAUnitOtherThanZeroIsGiven)
{
    const uint16_t imp = Worker(3, 4);
    struct SCase
    {
        std::string call;
        bool onUnit;
        bool persistent;
    };
    // The sixth argument names a unit, and 0 counts as none, just like leaving it out. The cell is
    // passed in all three cases, but the unit wins when there is one.
    const SCase kCases[] = {
        {"dkLaunchFx('Glow', 1, %d, 40, true)", false, true},
        {"dkLaunchFx('Glow', 1, %d, 40, false, 0)", false, false},
        {"dkLaunchFx('Glow', 1, %d, 40, true, " + std::to_string(imp) + ")", true, true},
    };
    // Goes up by one for each case, so the test also fails if a launch takes more than one id.
    int32_t expectedId = 1;
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        const std::string id = Call(c.call, Index(2, 5));
        ASSERT_EQ(id, std::to_string(expectedId++));
        const Gfx::CFx* fx = FxOf(id);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->m_desc.m_bPersistent, c.persistent);
        EXPECT_EQ(fx->m_desc.m_bAttach, c.onUnit);
        if (c.onUnit)
        {
            // On a unit the offset is relative to the unit's own object: the height of 40 and
            // nothing else.
            EXPECT_EQ(fx->m_desc.m_offset, Common::Vector3(0.0f, 0.0f, 40.0f));
            EXPECT_EQ(fx->m_pObject->GetParent(), World().GetCharacterById(imp)->GetRenderObject());
            EXPECT_EQ(fx->m_uOwner, imp);
            // The link is held on both sides: the effect knows its owner, and the unit lists the
            // effect's id.
            EXPECT_GE(World().GetCharacterById(imp)->GetFxIds().Find(fx->m_iId), 0);
            continue;
        }
        // On a cell there is no parent to be relative to, so the offset is a place in the world:
        // the cell's centre raised by 40.
        Common::Vector3 centre = CellCentre(2, 5);
        centre.z += 40.0f;
        EXPECT_EQ(fx->m_desc.m_offset, centre);
        EXPECT_EQ(fx->m_desc.m_iOctree, World().GetDungeon(kDungeon)->GetOctreeIndex());
        EXPECT_EQ(fx->m_pObject->GetParent(), nullptr);
        EXPECT_STREQ(fx->m_pObject->GetDesc().m_szModelFile, "fx/glow.fx");
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaFxTest, AUnitsEffectTakesItsOffsetOnlyWithAllThreeAndItsBoneIndexOnlyAtEight)
{
    const std::string imp = std::to_string(Worker(3, 4));
    struct SCase
    {
        std::string arguments;
        Common::Vector3 offset;
        int32_t mode;
        bool attached;
    };
    // After the sheet and the unit come the bone, the attach flag, three offset numbers and the
    // mode as eighth. With 5 and 6 alone the offset stays zero instead of becoming (5, 6, 0), and
    // without the eighth argument the mode is 1.
    const SCase kCases[] = {
        {"'head', true", {}, 1, true},
        {"'head', false, 5, 6", {}, 1, false},
        {"'head', true, 5, 6, 7", {5.0f, 6.0f, 7.0f}, 1, true},
        {"'head', true, 5, 6, 7, 3", {5.0f, 6.0f, 7.0f}, 3, true},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.arguments);
        const std::string id = Lua("dkLaunchCharacterFx('Glow', " + imp + ", " + c.arguments + ")");
        ASSERT_NE(id, "0");
        const Gfx::CFx* fx = FxOf(id);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->m_desc.m_offset, c.offset);
        EXPECT_EQ(fx->m_desc.m_iOrientationMode, c.mode);
        EXPECT_STREQ(fx->m_desc.m_szBoneName, "head");
        EXPECT_TRUE(fx->m_desc.m_bPersistent);
        EXPECT_EQ(fx->m_desc.m_bAttach, c.attached);
        // An effect that is not attached is still launched at the unit, but the unit does not list
        // its id.
        EXPECT_EQ(World().GetCharacterById(uint16_t(std::stoi(imp)))->GetFxIds().Find(fx->m_iId) >= 0,
                  c.attached);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaFxTest, MissingSheetsObjectsAndArgumentsGiveZero)
{
    // Read before any call, for the check at the end that refusals leave the numbering alone.
    const int32_t made = Fx()->GetNextFxId();
    struct SCase
    {
        const char* call;
        std::vector<std::string> messages;
    };
    // An empty list means that the call must fail silently. Targets that do not exist give no
    // message, while bad arguments, an unknown sheet on a cell and numbers out of range do. A unit
    // that is not found gives 0 even with a valid cell, so the launch does not fall back to the
    // cell. With both the unit and the sheet unknown, nothing is reported.
    const SCase kCases[] = {
        {"dkLaunchTrapFx(4242, 'Glow', 'top')", {}},
        {"dkLaunchPropFx(1, 4242, 'Glow', 'top')", {}},
        {"dkLaunchPropFx(1, 4242, 'Glow')", {"dkLaunchPropFx: BadArguments"}},
        {"dkLaunchFx('Nothing', 1, 10, 0, true)", {"FX is not referenced in DataBase"}},
        {"dkLaunchFx('Glow', 1, 10, 0)", {"dkLaunchFx: BadArguments"}},
        {"dkLaunchFx('Glow', 1, 100000, 0, true)", {"index out of range"}},
        {"dkLaunchFx('Glow', 40, 10, 0, true)", {"TArray Index out of range"}},
        {"dkLaunchFx('Glow', 1, 10, 0, true, 4242)", {}},
        {"dkLaunchCharacterFx('Nothing', 4242, 'head', true)", {}},
        {"dkLaunchCharacterFx('Glow', 4242, 'head')", {"dkLaunchCharacterFx: BadArguments"}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), "0");
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // A unit that exists is needed to get the message about the sheet, as the table's case with
    // unit 4242 stays silent.
    const std::string imp = std::to_string(Worker(3, 4));
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkLaunchCharacterFx('Nothing', " + imp + ", 'head', true)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"fx not present in database"});
    EXPECT_EQ(Fx()->GetNextFxId(), made) << "a refused launch takes no id";
}

TEST_F(LuaFxTest, AnEffectIsStoppedHiddenShownDetachedResizedAndColouredById)
{
    const uint16_t imp = Worker(3, 4);
    const std::string id = Lua("dkLaunchCharacterFx('Glow', " + std::to_string(imp) + ", 'head', true)");
    Gfx::CFx* fx = FxOf(id);
    ASSERT_NE(fx, nullptr);
    // Hidden twice but shown once below: hiding is a state and not a count.
    Run("dkHideFx(" + id + ") dkHideFx(" + id + ")");
    EXPECT_FALSE(fx->m_bVisible);
    EXPECT_FALSE(fx->m_pObject->AreNodesVisible());
    Run("dkShowFx(" + id + ")");
    EXPECT_TRUE(fx->m_bVisible);
    // The radius is kept as a whole number, so 320.4 becomes 320.
    Run("dkSetFxRadius(" + id + ", 320.4)");
    EXPECT_EQ(fx->m_fRadius, 320.0f);
    // The effect takes half of the dungeon's colour: 0.8, 0.4 and 0.2 become 0.4, 0.2 and 0.1.
    World().GetDungeon(0)->SetColour({0.8f, 0.4f, 0.2f});
    Run("dkSetFxColor(" + id + ", 0)");
    EXPECT_EQ(fx->m_colour, Common::Vector3(0.4f, 0.2f, 0.1f));

    Run("dkDetachFx(" + id + ")");
    // Detaching must undo the whole link: the parent object, the owner's id and the entry in the
    // unit's list.
    EXPECT_EQ(fx->m_pObject->GetParent(), nullptr);
    EXPECT_EQ(fx->m_uOwner, 0);
    EXPECT_LT(World().GetCharacterById(imp)->GetFxIds().Find(fx->m_iId), 0);

    // Set by hand so that the effect has a fade of its own. The stop then fades over 3 seconds;
    // the plain effect below, with nothing set, gets 0.5.
    fx->m_desc.m_fFadeTime = 3.0f;
    Run("dkStopFx(" + id + ")");
    EXPECT_EQ(fx->m_iState, Gfx::CFx::STATE_FADING);
    EXPECT_EQ(fx->m_fFadeOut, 3.0f) << "a self-fading effect keeps its fade";
    const std::string plain = Call("dkLaunchFx('Glow', 1, %d, 0, true)", Index(2, 5));
    Run("dkStopFx(" + plain + ")");
    EXPECT_EQ(FxOf(plain)->m_fFadeOut, 0.5f);
    EXPECT_FALSE(FxOf(plain)->m_desc.m_bPersistent);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // Ids that are not live, and bad arguments.
    Run("dkStopFx(999) dkHideFx(999) dkShowFx(999) dkDetachFx(999) dkSetFxRadius(999, 3)");
    EXPECT_TRUE(m_asserts.Messages().empty());
    Run("dkSetFxColor(" + plain + ", 40)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"TArray Index out of range"});
    m_asserts.Clear();
    // All three messages arrive in the order of the calls, so a bad argument does not break off
    // the script.
    Run("dkStopFx() dkSetFxColor(1) dkHideFx('x')");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"dkStopFx: BadArguments", "dkSetFxColor: BadArguments",
                                        "dkHideFx: BadArguments"}));
}

// The sample level, where traps and props stand with their elements.
class LuaFxOnLevelTest : public TrapTest::CTrapTest
{
protected:
    void SetUp() override
    {
        CTrapTest::SetUp();
        // The context is built on World(), so the base set-up has to come first.
        m_pContext = std::make_unique<CLuaBindingContext>(World());
        m_pContext->Attach(&m_lua);
        m_host.GetGraphicsWorld()->GetFxManager()->SetNextFxId(1);
    }
    void TearDown() override
    {
        // The context goes before the world it was built on and the Lua state it is attached to.
        m_pContext.reset();
        CTrapTest::TearDown();
    }
    std::string Lua(const std::string& expression) { return LuaTest::Eval(m_lua.GetState(), expression); }
    Gfx::CFx* FxOf(const std::string& id)
    {
        return m_host.GetGraphicsWorld()->GetFxManager()->GetFx(std::stoi(id));
    }

    std::unique_ptr<CLuaBindingContext> m_pContext;
};

TEST_F(LuaFxOnLevelTest, TrapsAndPropsCarryTheirEffectsWithTheirPlacements)
{
    CActorTrap* trap = World().CreateTrap(1, 1, "flamewall", Index(10, 10), 0);
    ASSERT_NE(trap, nullptr);
    ASSERT_NE(trap->GetRenderObject(), nullptr);
    // The last four arguments are the offset 1, 2, 3 and the orientation mode 4. There is no
    // attach flag here: effects on traps are attached and persistent without one.
    const std::string onTrap =
        Lua("dkLaunchTrapFx(" + std::to_string(trap->GetId()) + ", 'Glow', 'top', 1, 2, 3, 4)");
    ASSERT_NE(onTrap, "0");
    const Gfx::CFx* fx = FxOf(onTrap);
    EXPECT_EQ(fx->m_pObject->GetParent(), trap->GetRenderObject());
    EXPECT_EQ(fx->m_desc.m_offset, Common::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fx->m_desc.m_iOrientationMode, 4);
    EXPECT_TRUE(fx->m_desc.m_bAttach && fx->m_desc.m_bPersistent);
    const std::string plain =
        Lua("dkLaunchTrapFx(" + std::to_string(trap->GetId()) + ", 'Glow', 'top', 1, 2)");
    EXPECT_EQ(FxOf(plain)->m_desc.m_offset, Common::Vector3()) << "the offset needs all three";

    CDungeonProps* crate = World().GetDungeon(1)->CreateProp("Crate", Index(12, 12), 0);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetStateObject(), nullptr);
    // The trap and the prop call script functions this fixture's scripts do not have.
    m_asserts.Clear();
    const std::string prop = std::to_string(crate->GetId());
    const std::string onProp = Lua("dkLaunchPropFx(1, " + prop + ", 'Glow', 'NO_BONE', 1, 2, 3)");
    ASSERT_NE(onProp, "0");
    EXPECT_EQ(FxOf(onProp)->m_pObject->GetParent(), crate->GetStateObject());
    // Without the eighth argument the mode is 1, the same as for units.
    EXPECT_EQ(FxOf(onProp)->m_desc.m_iOrientationMode, 1);
    EXPECT_EQ(FxOf(onProp)->m_desc.m_offset, Common::Vector3(1.0f, 2.0f, 3.0f));
    const std::string turned = Lua("dkLaunchPropFx(1, " + prop + ", 'Glow', 'top', 1, 2, 3, 4)");
    ASSERT_NE(turned, "0");
    EXPECT_EQ(FxOf(turned)->m_desc.m_iOrientationMode, 4);
    EXPECT_STREQ(FxOf(turned)->m_desc.m_szBoneName, "top");
    // The prop is looked up in the dungeon that is named, so an id valid in dungeon 1 finds
    // nothing in dungeon 2, and no message is raised.
    EXPECT_EQ(Lua("dkLaunchPropFx(2, " + prop + ", 'Glow', 'top')"), "0") << "a prop of another dungeon";
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
