// Updaters and eases over frames of the GUI system: invalidations that stop at what is already
// dirty, states that follow a disabled parent, and eases of position, rotation and size with
// their end event; then the ease curves.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "ZorGui/Obj/BackEase.h"
#include "ZorGui/Obj/BounceEase.h"
#include "ZorGui/Obj/CircleEase.h"
#include "ZorGui/Obj/CubicEase.h"
#include "ZorGui/Obj/ElasticEase.h"
#include "ZorGui/Obj/LinearEase.h"
#include "ZorGui/Obj/ObjUpdater.h"
#include "ZorGui/Obj/QuadraticEase.h"
#include "ZorGui/Obj/SineEase.h"

using namespace ZorGui;
using GuiTest::EventRecorder;
using GuiTest::ObjTreeFixture;

namespace
{
// Counts how often its drawing was asked to be rebuilt.
class CountingSubObj : public GuiTest::TestSubObj
{
public:
    using TestSubObj::TestSubObj;
    // Counts the call, then goes straight to SubObj's own version, so the drawing is still marked
    // for rebuilding as it would be without the count.
    void Invalidate() override
    {
        ++m_invalidations;
        SubObj::Invalidate();
    }
    int m_invalidations = 0;
};

class ObjUpdaters : public ObjTreeFixture
{
protected:
    // Runs one frame of the given length. The time is in milliseconds while ease durations are in
    // seconds, so a 0.5 s ease takes five frames of 100. It is passed by address, and Update runs
    // while the parameter still lives.
    void Frame(float milliseconds)
    {
        m_system.SetFrameTime(&milliseconds);
        m_system.Update();
    }
};

TEST_F(ObjUpdaters, AMoveInvalidatesTheInheritingDescendantsOnce)
{
    Node* parent = Panel("Parent", &Root(), 10.0f, 10.0f, 100.0f, 100.0f);
    Node* child = Panel("Child", parent, 5.0f, 5.0f, 50.0f, 50.0f);
    Node* grandchild = Panel("Grandchild", child, 1.0f, 1.0f, 10.0f, 10.0f);
    Node* fixed = Panel("Fixed", parent, 0.0f, 0.0f, 10.0f, 10.0f);
    // Opts out of the parent's position, so the moves below must leave its position flag alone
    // while its clipping flag still gets set.
    fixed->SetInheritPosition(false);
    Node* sized = Manager().CreateNode("Sized", parent);
    auto* face = new CountingSubObj("Face", sized);
    ASSERT_TRUE(sized->AddSubObj(face));
    Frame(16.0f);
    // Invalidation stops at an object that is already dirty, so the test has to start from clean
    // flags, or the checks after the moves would prove nothing.
    for (BaseObj* object : std::initializer_list<BaseObj*>{parent, child, grandchild, fixed})
        ASSERT_FALSE(object->IsPositionDirty()) << object->GetPath();
    // Drops whatever creation and the first frame added, leaving the two resizes below as the
    // source of the count.
    face->m_invalidations = 0;

    parent->MoveBy(UDim2(0.0f, 10.0f, 0.0f, 0.0f), 0);
    parent->MoveBy(UDim2(0.0f, 10.0f, 0.0f, 0.0f), 0);
    parent->SetSize(UDim2(0.0f, 120.0f, 0.0f, 100.0f), 0);
    parent->SetSize(UDim2(0.0f, 140.0f, 0.0f, 100.0f), 0);
    // Read before the next frame: the setters mark the flags at once, and the update in Frame
    // clears them.
    EXPECT_TRUE(child->IsPositionDirty());
    EXPECT_TRUE(grandchild->IsPositionDirty());
    EXPECT_FALSE(fixed->IsPositionDirty());
    EXPECT_TRUE(fixed->IsClippingDirty()); // every child's clipping follows the parent's
    Frame(16.0f);
    EXPECT_FALSE(grandchild->IsPositionDirty());
    // Two resizes in the frame: the inheriting child's drawing was rebuilt once.
    EXPECT_EQ(face->m_invalidations, 1);
    float x = 0.0f, y = 0.0f;
    grandchild->GetAbsPositionPixels(x, y);
    // The offsets add up along the inheriting chain: x is 10 + 10 + 10 for the parent moved twice,
    // then 5 and 1, giving 36; y is 10 + 5 + 1 = 16.
    EXPECT_EQ(x, 36.0f);
    EXPECT_EQ(y, 16.0f);
}

TEST_F(ObjUpdaters, DisablingAParentDisablesEveryDescendantsState)
{
    Node* parent = Manager().CreateNode("Parent", &Root());
    Node* child = Manager().CreateNode("Child", parent);
    BaseObj* leaf = Manager().CreateBaseObj("Leaf", child);
    Frame(16.0f);
    parent->SetEnabled(false);
    Frame(16.0f);
    EXPECT_STREQ(child->GetState(), "DisabledState");
    // SetEnabled was called on the parent alone; the state travels two levels down during the
    // frame.
    EXPECT_STREQ(leaf->GetState(), "DisabledState");
    EXPECT_FALSE(leaf->IsEnabledDirty());
    parent->SetEnabled(true);
    Frame(16.0f);
    EXPECT_STREQ(leaf->GetState(), "EnabledState");
}

TEST_F(ObjUpdaters, AnInvisibleSubtreeWaitsForItsUpdate)
{
    Node* hidden = Manager().CreateNode("Hidden", &Root());
    Node* inside = Manager().CreateNode("Inside", hidden);
    hidden->SetVisible(false);
    inside->EasePosition(UDim2(0.0f, 100.0f, 0.0f, 0.0f), 0.5f, nullptr, 0);
    // Time passes here, yet the ease under the hidden parent stays at its start. Once the parent
    // is visible, a single frame is enough to move it.
    Frame(100.0f);
    EXPECT_EQ(inside->GetPosition(), UDim2());
    hidden->SetVisible(true);
    Frame(100.0f);
    EXPECT_NE(inside->GetPosition(), UDim2());
}

TEST_F(ObjUpdaters, AnEaseReachesItsTargetAtItsEndAndSaysSoOnce)
{
    std::vector<std::string> log;
    EventRecorder ended(log, "EndEase");
    BaseObj* box = Manager().CreateBaseObj("Box", &Root());
    box->SubscribeEvent("EndEase", &ended.m_callback);
    // Static, so the curve whose address is handed to the ease outlives the frames that use it.
    static const LinearEase s_linear;
    box->EasePosition(UDim2(0.0f, 100.0f, 0.0f, 50.0f), 0.5f, &s_linear, 0);
    EXPECT_EQ(box->GetPosition(), UDim2()); // starts where it stood
    // Each frame is 0.1 s of 0.5 s, a fifth of the way, so a linear curve adds 20 of the 100
    // pixels.
    const float offsets[] = {20.0f, 40.0f, 60.0f, 80.0f, 100.0f};
    for (int frame = 0; frame < 5; ++frame)
    {
        // Checked ahead of the frame, so an end event sent before the fifth one fails here.
        EXPECT_TRUE(log.empty()) << frame;
        Frame(100.0f);
        EXPECT_NEAR(box->GetPosition().x.offset, offsets[frame], 1e-4f) << frame;
    }
    // An exact comparison, unlike the tolerance in the loop: the last frame must land on the
    // target itself.
    EXPECT_EQ(box->GetPosition(), UDim2(0.0f, 100.0f, 0.0f, 50.0f));
    EXPECT_EQ(log, std::vector<std::string>{"EndEase:DrawnObjRoot/Box"});
    EXPECT_FALSE(box->IsEaseRunning());
    Frame(100.0f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ObjUpdaters, EasesOfNoDurationOrAnUnknownModeDoNotMove)
{
    std::vector<std::string> log;
    EventRecorder ended(log, "EndEase");
    BaseObj* box = Manager().CreateBaseObj("Box", &Root());
    box->SubscribeEvent("EndEase", &ended.m_callback);
    // A duration of zero or below starts no ease at all: the size keeps its default of the full
    // parent, and no end event follows.
    box->EaseSize(UDim2(0.0f, 10.0f, 0.0f, 10.0f), 0.0f, nullptr, 0);
    box->EasePosition(UDim2(0.0f, 10.0f, 0.0f, 10.0f), -1.0f, nullptr, 1);
    EXPECT_FALSE(box->IsEaseRunning());
    for (int frame = 0; frame < 3; ++frame)
        Frame(100.0f);
    EXPECT_EQ(box->GetSize(), UDim2(1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(box->GetPosition(), UDim2());
    EXPECT_TRUE(log.empty());

    // Mode 3 holds the start for the duration and still ends.
    box->EasePosition(UDim2(0.0f, 10.0f, 0.0f, 10.0f), 0.3f, nullptr, 3);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE(log.empty());
        Frame(100.0f);
        EXPECT_EQ(box->GetPosition(), UDim2());
    }
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ObjUpdaters, RotationsEaseInWholeDegrees)
{
    BaseObj* dial = Manager().CreateBaseObj("Dial", &Root());
    static const LinearEase s_linear;
    dial->EaseRotation(10, 1.0f, &s_linear, 0);
    std::vector<int> seen;
    for (int frame = 0; frame < 7; ++frame)
    {
        Frame(150.0f);
        seen.push_back(dial->GetRotation());
    }
    // Steps of 150 ms over 1 s give 1.5, 3, 4.5, 6, 7.5, 9 and then the end at 10. The fractions
    // are cut off, not rounded: 4.5 is seen as 4 and 7.5 as 7.
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 6, 7, 9, 10}));
    // A restart replaces the ease: back to 0 over 0.2 s, out of the default curve.
    dial->EaseRotation(0, 0.2f, nullptr, 1);
    Frame(100.0f);
    Frame(100.0f);
    EXPECT_EQ(dial->GetRotation(), 0);
}

TEST(EaseCurves, InOutAndTheirMirrors)
{
    struct Case
    {
        const char* name;
        const EaseFunction& function;
        float in;  // In(0.25)
        float out; // Out(0.25)
    };
    static const LinearEase linear;
    static const QuadraticEase quadratic;
    static const CubicEase cubic;
    static const SineEase sine;
    static const CircleEase circle;
    static const BackEase back;
    static const BounceEase bounce;
    static const ElasticEase elastic;
    const Case cases[] = {
        {"Linear", linear, 0.25f, 0.25f},
        {"Quadratic", quadratic, 0.0625f, 0.4375f},
        {"Cubic", cubic, 0.015625f, 0.578125f},
        {"Sine", sine, 0.0761205f, 0.3826834f},
        {"Circle", circle, 0.0317541f, 0.6614378f},
        {"Back", back, 0.0404029f, 0.6363733f},
        // The quickly rising curves swap their sides.
        {"Bounce", bounce, 0.0273437f, 0.4726563f},
        {"Elastic", elastic, -0.0055243f, 0.9116117f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.function.In(0.25f), c.in, 1e-5f) << c.name;
        EXPECT_NEAR(c.function.Out(0.25f), c.out, 1e-5f) << c.name;
        // The first half is In at double speed and half height, the second half Out in the same
        // way above 0.5. For the quadratic curve, InOut(0.25) is 0.25 / 2 = 0.125 and InOut(0.75)
        // is 0.75 / 2 + 0.5 = 0.875.
        EXPECT_NEAR(c.function.InOut(0.25f), c.function.In(0.5f) * 0.5f, 1e-6f) << c.name;
        EXPECT_NEAR(c.function.InOut(0.75f), c.function.Out(0.5f) * 0.5f + 0.5f, 1e-6f) << c.name;
    }
    EXPECT_FLOAT_EQ(bounce.Out(1.0f), 1.0f);
    // About 1.5 / 2.75, the lowest point of the second arc, where the squared term vanishes and
    // 0.75 remains.
    EXPECT_FLOAT_EQ(bounce.Out(0.5454546f), 0.75f);
    // The curve does not finish on 1: its last swing still adds 2^-10 * 0.5, about 0.000488. An
    // ease that took its final value from this curve would stop slightly past the target.
    EXPECT_NEAR(elastic.Out(1.0f), 1.000488f, 1e-5f);
    EXPECT_GT(elastic.Out(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(sine.InOut(0.5f), 0.5f);
    EXPECT_EQ(&EaseFunction::Default(), &EaseFunction::Default());
    // The default is one shared object, and it is a BackEase, so an ease given no curve does not
    // run linearly.
    EXPECT_NE(dynamic_cast<const BackEase*>(&EaseFunction::Default()), nullptr);
}
} // namespace
