// Sub-objects follow their object's state: at the frame after the object's state changed each
// shows the state it links to that state, else its default state, else nothing; and the state
// updater runs in its place among the object's updaters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "ZorGui/Obj/EaseValueUpdater.h"
#include "ZorGui/Obj/StateUpdater.h"
#include "ZorGui/Obj/SubObjUpdater.h"

using namespace ZorGui;
using GuiTest::ObjTreeFixture;
using GuiTest::TestSubObj;

namespace
{
class ObjStates : public ObjTreeFixture
{
protected:
    // One frame of 16 milliseconds. The time is handed over before Update, which runs the
    // updaters; state changes reach the sub-objects only through this call.
    void Frame()
    {
        float milliseconds = 16.0f;
        m_system.SetFrameTime(&milliseconds);
        m_system.Update();
    }
    // "Lit" while enabled, "Grey" while disabled, "Dim" otherwise.
    TestSubObj* Face(BaseObj& owner, const char* name)
    {
        TestSubObj* face = AddTestSubObj(owner, name);
        if (!face)
            return nullptr;
        for (const char* state : {"Lit", "Dim", "Grey"})
            EXPECT_NE(face->AddPlainState(state), nullptr) << state;
        // PointedState and PushedState get no link on purpose, so they fall back to the default
        // "Dim".
        face->AddLink("EnabledState", "Lit");
        face->AddLink("DisabledState", "Grey");
        face->SetDefaultState("Dim");
        return face;
    }
    // Gives "-" when no state is shown, so that "nothing" can be compared like a name and no null
    // pointer reaches std::string.
    static std::string Shown(const SubObj& subObj)
    {
        return subObj.GetCurrentState() ? subObj.GetCurrentState()->GetName() : "-";
    }
};

TEST_F(ObjStates, TheStateUpdaterRunsAfterTheSubObjectsAndBeforeTheAlphaEase)
{
    Node* node = Manager().CreateNode("Node", &Root());
    // The updaters stand at fixed places, and the tests below ask for the state updater by its
    // index 10. Adding one before it moves that index and has to be followed here.
    ASSERT_EQ(node->GetUpdaterCount(), 16);
    EXPECT_NE(dynamic_cast<SubObjUpdater*>(node->GetUpdaterAt(9)), nullptr);
    EXPECT_NE(dynamic_cast<StateUpdater*>(node->GetUpdaterAt(10)), nullptr);
    EXPECT_NE(dynamic_cast<EaseValueUpdater<float>*>(node->GetUpdaterAt(11)), nullptr);
    // Counts over the whole list, since the check of index 10 alone would not notice a second
    // state updater elsewhere.
    int stateUpdaters = 0;
    for (int i = 0; i < node->GetUpdaterCount(); ++i)
        stateUpdaters += dynamic_cast<StateUpdater*>(node->GetUpdaterAt(i)) != nullptr;
    EXPECT_EQ(stateUpdaters, 1);
}

TEST_F(ObjStates, SubObjectsShowTheLinkedStateElseTheDefaultAtTheNextFrame)
{
    Node* parent = Manager().CreateNode("Parent", &Root());
    // Node sits under a parent of its own so that the steps can disable it from above, without
    // touching its own flag.
    Node* node = Manager().CreateNode("Node", parent);
    TestSubObj* face = Face(*node, "Face");
    TestSubObj* bare = AddTestSubObj(*node, "Bare"); // no default state
    ASSERT_NE(face, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->AddPlainState("Lit"), nullptr);
    bare->AddLink("EnabledState", "Lit");
    // The links show nothing until a frame has run, so one is needed before the first comparison.
    Frame();
    ASSERT_STREQ(node->GetState(), "EnabledState");
    EXPECT_EQ(Shown(*face), "Lit");
    EXPECT_EQ(Shown(*bare), "Lit");

    struct Step
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and get both
        // objects as arguments.
        void (*change)(Node& parent, Node& node);
        const char* objectState;
        const char* face;
        const char* bare;
    };
    // The steps run in order on the same objects, each starting from what the last one left. For
    // example, PointedState has no link: face falls back to "Dim", and bare, having no default,
    // shows "-".
    const Step steps[] = {
        {"a state without a link shows the default, or nothing without one",
         [](Node&, Node& n) { n.SetState("PointedState"); }, "PointedState", "Dim", "-"},
        {"back to a linked state", [](Node&, Node& n) { n.SetState("EnabledState"); }, "EnabledState", "Lit",
         "Lit"},
        {"a disabled parent disables the state", [](Node& p, Node&) { p.SetEnabled(false); }, "DisabledState",
         "Grey", "-"},
        {"enabled again", [](Node& p, Node&) { p.SetEnabled(true); }, "EnabledState", "Lit", "Lit"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // A copy of the name taken before the change, so that the check after it can tell whether
        // the sub-object moved too early.
        const std::string faceBefore = Shown(*face);
        step.change(*parent, *node);
        EXPECT_EQ(Shown(*face), faceBefore) << "the sub-objects wait for the frame";
        Frame();
        EXPECT_STREQ(node->GetState(), step.objectState);
        EXPECT_EQ(Shown(*face), step.face);
        EXPECT_EQ(Shown(*bare), step.bare);
    }
}

TEST_F(ObjStates, OnlyAChangeOfTheShownStateRebuildsTheDrawing)
{
    Node* node = Manager().CreateNode("Node", &Root());
    TestSubObj* face = Face(*node, "Face");
    ASSERT_NE(face, nullptr);
    Frame();
    ASSERT_EQ(Shown(*face), "Lit");
    // The first frame went from nothing to "Lit" and that counts as a change, so the flag is
    // cleared to let the later checks see new changes alone.
    face->ClearDirty();
    // The same name again does not reach the sub-objects.
    node->SetState("EnabledState");
    EXPECT_FALSE(node->GetUpdaterAt(10)->IsDirty());
    // Two unlinked states show the same default: the second changes nothing drawn.
    node->SetState("PointedState");
    // A new name marks the updater at once, while the sub-object is left as it was. The next frame
    // does the work and clears the mark.
    EXPECT_TRUE(node->GetUpdaterAt(10)->IsDirty());
    Frame();
    EXPECT_EQ(Shown(*face), "Dim");
    EXPECT_TRUE(face->IsDirty());
    face->ClearDirty();
    // The object's state differs but the shown one does not: PointedState and PushedState both end
    // at "Dim", so the drawing is kept.
    node->SetState("PushedState");
    Frame();
    EXPECT_EQ(Shown(*face), "Dim");
    EXPECT_FALSE(face->IsDirty());
    EXPECT_FALSE(node->GetUpdaterAt(10)->IsDirty());
}

TEST_F(ObjStates, LinksNameOwnStatesOnlyAndTheStatesListHoldsTwenty)
{
    Node* node = Manager().CreateNode("Node", &Root());
    TestSubObj* face = AddTestSubObj(*node, "Face");
    ASSERT_NE(face, nullptr);
    StateSubObj* lit = face->AddPlainState("Lit");
    StateSubObj* dim = face->AddPlainState("Dim");
    // The name is checked against the sub-object's own states when the link is made, so the states
    // must be added before their links.
    face->AddLink("EnabledState", "Missing");
    EXPECT_EQ(face->GetLinkedState("EnabledState"), nullptr);
    face->AddLink("EnabledState", "Lit");
    EXPECT_EQ(face->GetLinkedState("EnabledState"), lit);
    // An object state has one link, and the later call replaces the earlier one.
    face->AddLink("EnabledState", "Dim");
    EXPECT_EQ(face->GetLinkedState("EnabledState"), dim);
    EXPECT_EQ(face->FindState("Dim"), dim);
    EXPECT_EQ(face->FindState("dim"), nullptr) << "names compare exactly";

    face->SetState("Lit");
    face->ClearDirty();
    // An unknown name is not ignored: the sub-object then shows nothing, and going from "Lit" to
    // nothing marks it for redrawing.
    face->SetState("Nowhere");
    EXPECT_EQ(face->GetCurrentState(), nullptr);
    EXPECT_TRUE(face->IsDirty());

    // Starts at the two states already there, "Lit" and "Dim", and adds 18 to reach 20.
    for (int i = face->GetStateCount(); i < SubObj::kMaxStates; ++i)
        EXPECT_NE(face->AddPlainState(("State" + std::to_string(i)).c_str()), nullptr) << i;
    // A full list gives null without a message, unlike the lists of children and of sub-objects,
    // so callers must test the result.
    EXPECT_EQ(face->AddPlainState("TheTwentyFirst"), nullptr);
    EXPECT_EQ(face->GetStateCount(), 20);
    EXPECT_EQ(face->FindState("TheTwentyFirst"), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A default name is kept to 63 characters.
    face->SetDefaultState(std::string(80, 'x').c_str());
    EXPECT_EQ(std::string(face->GetDefaultStateName()), std::string(63, 'x'));
}
} // namespace
