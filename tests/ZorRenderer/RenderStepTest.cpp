// Render steps on the null device: a root step binding its target, clearing and drawing three
// items in key order, then the children of the mask only, with their statistics; a failed
// bind draws nothing and runs no child; no clear without clear flags; a full-screen step;
// step shaders over items that opt out or are not ready; and the tree's own operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/SharedCameraMod.h"

namespace RenderTest
{
namespace
{
using Platform::Gpu::EffectDesc;

// Builds the smallest effect the tests need: one technique of one pass that uses the parameter
// Tint. With the flag set it also carries the boolean IgnoreStepShader, by which a shader opts out
// of a step shader.
EffectDesc PlainEffect(bool ignoreStepShader = false)
{
    EffectDesc desc;
    desc.parameters.push_back(FloatParameter("Tint", "COLOR", 1, 4));
    if (ignoreStepShader)
    {
        Platform::Gpu::EffectParameterDesc ignore = FloatParameter("IgnoreStepShader", "", 1, 1);
        ignore.type = Platform::Gpu::EffectType::Boolean;
        // The first value is the 1 that turns the boolean on.
        ignore.initial = {1, 0, 0, 0};
        desc.parameters.push_back(ignore);
    }
    desc.techniques.push_back(Technique("Default", {"P0"}, {"Tint"}));
    return desc;
}

// Puts a scene together by hand for a step: AddItem stores nodes in m_state, FillList points the
// items of m_list at them, and a step then collects from the list and executes on the fixture's
// renderer. The tests judge the outcome by the null device's trace, through First and Count. The
// calls must come in that order, since a node added after FillList is not listed.
class RenderStepTest : public DrawFixture
{
protected:
    // An item of the list: a node of a draw geometry drawn in the steps of the mask.
    void AddItem(Shader* shader, uint32_t steps)
    {
        DrawGeometry* draw = MakeDraw(MakeGeometry(), shader, {});
        // SetStep takes a step number, so the mask is unpacked bit by bit: 1 << 0 | 1 << 5 sets
        // steps 0 and 5.
        for (uint32_t step = 0; step < 32; ++step)
            if (steps & (1u << step))
                draw->m_property.SetStep(step);
        Node node;
        node.drawGeometry = draw;
        m_state.nodes.Add(node);
    }
    // The list over the state's nodes (once every item is added: the array stays put).
    void FillList()
    {
        // Emptied first, so a second call does not list the same nodes twice.
        m_list.items.clear();
        for (const Node& node : m_state.nodes)
            m_list.items.push_back({&m_state, 0, &node});
    }
    // The bias decides the place in the step's drawing order. All these shaders have the same
    // simple effect, so a test tells them apart by effect value and not by content.
    Shader* Sorted(const std::string& name, int32_t bias, bool ignoreStepShader = false)
    {
        Shader* shader = MakeShader(name, PlainEffect(ignoreStepShader));
        shader->SetSortBias(bias);
        return shader;
    }
    // The index of the first trace line starting with the text, -1 for none.
    int First(const std::string& text) const
    {
        // The search is held to position 0 of each line, which makes it a prefix test: the text
        // found deeper in a line does not count.
        const std::vector<std::string> trace = m_settings->GetTrace();
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].rfind(text, 0) == 0)
                return int(i);
        return -1;
    }
    // The prefix of the trace line written when the shader's effect begins. The word after the
    // number keeps effect 1 from matching effect 12.
    std::string Begin(Shader* shader) const
    {
        return "Effect " + std::to_string(shader->GetEffectValue()) + " Begin ";
    }

    LinkState m_state;
    CullingList m_list;
    Camera m_camera;
};
} // namespace

TEST_F(RenderStepTest, TheRootBindsClearsDrawsInKeyOrderAndRunsTheChildrenOfTheMask)
{
    // Added with the biases 3, 1, 2, so the order of the list differs from the order expected of
    // the step and a missing sort would show.
    Shader* last = Sorted("Last", 3);
    Shader* first = Sorted("First", 1);
    Shader* middle = Sorted("Middle", 2);
    for (Shader* shader : {last, first, middle})
        AddItem(shader, 1u << 0 | 1u << 5);
    FillList();

    RenderStepDesc desc;
    desc.name = "Root";
    desc.setTargets = true;
    desc.clearColour = true;
    // A colour with four different bytes, easy to recognise in the trace and sensitive to a
    // swapped channel.
    desc.clearColourValue = 0xFF102030u;
    desc.clearDepth = true;
    desc.clearDepthValue = 1.0f;
    RenderStep root(desc);
    // 99 is a marker that no count here reaches, so a counter that was not written can be told
    // from one that was set to 0.
    uint32_t rootStats[2] = {99, 99};
    root.SetStatisticsTarget(&rootStats);
    RenderStepDesc childDesc;
    // Ids wrap at 32: 37 = 32 + 5, so this step answers to bit 5 of the mask and takes items set
    // for step 5.
    childDesc.id = 37; // bit 5
    RenderStep* child = root.AddChild(RenderStep(childDesc));
    uint32_t childStats[2] = {99, 99};
    // Set through the returned pointer, because the step passed to AddChild is a temporary and the
    // root keeps its own.
    child->SetStatisticsTarget(&childStats);
    childDesc.id = 6;
    RenderStep* skipped = root.AddChild(RenderStep(childDesc));
    uint32_t skippedStats[2] = {99, 99};
    skipped->SetStatisticsTarget(&skippedStats);
    // The mask chooses among the children. The root has the default id 0, whose bit is not set
    // here, and it is still collected and drawn.
    const uint32_t mask = 1u << 5;

    // Collect fills the root and the chosen child in one call, and Execute gets the same mask, so
    // that the steps run are the steps filled.
    root.Collect(m_list, m_camera, mask);
    ASSERT_EQ(root.GetItems().size(), 3u);
    EXPECT_EQ(root.GetItems()[0].shader, first);
    EXPECT_EQ(root.GetItems()[1].shader, middle);
    EXPECT_EQ(root.GetItems()[2].shader, last);
    EXPECT_EQ(root.GetChildren()[0].GetItems().size(), 3u);
    EXPECT_TRUE(root.GetChildren()[1].GetItems().empty());

    // Drops the commands of the set-up, so that the counts below are those of Execute.
    m_settings->ClearTrace();
    root.Execute(&m_renderer, nullptr, mask);
    const int clear = First("Clear ");
    ASSERT_GE(clear, 0);
    EXPECT_NE(m_settings->GetTrace()[size_t(clear)].find("0xFF102030"), std::string::npos);
    // The child has no clear flags of its own, so it does not wipe what the root drew.
    EXPECT_EQ(Count("Clear "), 1u);
    EXPECT_LT(First("SetRenderTarget 0"), clear);
    EXPECT_LT(clear, First(Begin(first)));
    EXPECT_LT(First(Begin(first)), First(Begin(middle)));
    EXPECT_LT(First(Begin(middle)), First(Begin(last)));
    // The root's three draws, then the child's.
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 6u);
    // Three items with one draw each give 3 in both counters of a step that ran.
    EXPECT_EQ(rootStats[0], 3u);
    EXPECT_EQ(rootStats[1], 3u);
    EXPECT_EQ(childStats[0], 3u);
    EXPECT_EQ(childStats[1], 3u);
    // A step outside the mask does not even reset its counters.
    EXPECT_EQ(skippedStats[0], 99u);
}

TEST_F(RenderStepTest, AFailedBindDrawsNothingAndRunsNoChild)
{
    AddItem(Sorted("Mesh", 0), 1);
    FillList();
    RenderStep root;
    RenderStepDesc childDesc;
    // With every mask bit set this child would run after a successful bind, so counters left at 99
    // show that the root stopped first.
    childDesc.id = 1;
    uint32_t childStats[2] = {99, 99};
    root.AddChild(RenderStep(childDesc))->SetStatisticsTarget(&childStats);
    root.Collect(m_list, m_camera, ~0u);
    // A renderer without its device binds nothing.
    Renderer bare;
    // Must exist before Execute, as it gathers the texts of the asserts raised from here on.
    Common::CAssertCapture asserts;
    root.Execute(&bare, nullptr, ~0u);
    EXPECT_TRUE(asserts.Contains("Unable to SetRenderTarget in RenderStep"));
    EXPECT_EQ(childStats[0], 99u);
    // A null renderer is caught by a check of its own, with a different message.
    root.Execute(nullptr, nullptr, ~0u);
    EXPECT_TRUE(asserts.Contains("No renderer."));
}

TEST_F(RenderStepTest, WithoutClearFlagsNothingIsClearedAndAFullScreenStepDrawsItsGeometry)
{
    AddItem(Sorted("Mesh", 0), 1);
    FillList();
    RenderStep plain;
    plain.Collect(m_list, m_camera, ~0u);
    EXPECT_EQ(plain.GetItems().size(), 1u);
    m_settings->ClearTrace();
    plain.Execute(&m_renderer, nullptr, ~0u);
    EXPECT_EQ(Count("Clear "), 0u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);

    RenderStepDesc desc;
    // The step brings its own geometry and shader, so it needs nothing from the list.
    desc.fullScreenGeometry = MakeDraw(MakeGeometry(), Sorted("Screen", 0), {});
    RenderStep screen(desc);
    uint32_t stats[2] = {99, 99};
    screen.SetStatisticsTarget(&stats);
    screen.Collect(m_list, m_camera, ~0u);
    // The same list gave the plain step one item; a full-screen step takes none.
    EXPECT_TRUE(screen.GetItems().empty());
    // Without this the draw of the plain step would be counted too, making two.
    m_settings->ClearTrace();
    screen.Execute(&m_renderer, nullptr, ~0u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
    // The marker became 0: the counters were written, but the full-screen draw is not counted in
    // this one.
    EXPECT_EQ(stats[1], 0u);
}

TEST_F(RenderStepTest, AStepShaderDrawsAllButTheItemsThatOptOutOrAreNotReady)
{
    Shader* stepShader = Sorted("Depth", 0);
    Shader* a = Sorted("A", 1);
    Shader* b = Sorted("B", 2, true);
    Shader* c = Sorted("C", 3);
    // It has no effect, so it is not ready to draw and Collect leaves it out: four of the five
    // items remain.
    auto* d = new Shader(); // never compiled
    m_shaders.emplace_back(d);
    d->SetName("D", "", 0);
    // Places it between c and e, which become neighbours once it is dropped.
    d->SetSortBias(4);
    Shader* e = Sorted("E", 5);
    for (Shader* shader : {a, b, c, d, e})
        AddItem(shader, 1);
    FillList();
    RenderStepDesc desc;
    desc.stepShader = stepShader;
    RenderStep step(desc);
    step.Collect(m_list, m_camera, ~0u);
    ASSERT_EQ(step.GetItems().size(), 4u);
    m_settings->ClearTrace();
    // Neighbours that draw with the same shader share one Begin. The order a, b, c, e therefore
    // makes three runs, a alone, b alone, c with e: two begins of the step shader and one of b,
    // yet four draws.
    step.Execute(&m_renderer, nullptr, ~0u);
    // a with the step shader; b with its own; c and e with the step shader again.
    EXPECT_EQ(Count(Begin(stepShader)), 2u);
    EXPECT_EQ(Count(Begin(b)), 1u);
    for (Shader* own : {a, c, e})
        EXPECT_EQ(Count(Begin(own)), 0u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 4u);
}

TEST_F(RenderStepTest, ItemsDrawWithTheTechniqueTheirShaderNamesForTheStep)
{
    Shader* own = Sorted("Own", 1);
    Shader* variant = Sorted("OwnForGlow", 1);
    // The key must be made as a step makes its name CRC, with the same starting value, or the
    // lookup finds no variant.
    const uint32_t glow = Common::Crc32String("Glow", 0xFFFFFFFFu);
    own->SetStepShader(glow, variant);
    AddItem(own, 1);
    FillList();
    for (const auto& [name, expected] : {std::pair{"Glow", variant}, std::pair{"Other", own}})
    {
        RenderStepDesc desc;
        desc.name = name;
        RenderStep step(desc);
        step.Collect(m_list, m_camera, ~0u);
        ASSERT_EQ(step.GetItems().size(), 1u);
        // The shader is already swapped in the collected item, so Execute has no choice left to
        // make. A step whose name has no variant keeps the item's own shader.
        EXPECT_EQ(step.GetItems()[0].shader, expected);
        m_settings->ClearTrace();
        step.Execute(&m_renderer, nullptr, ~0u);
        EXPECT_EQ(Count(Begin(expected)), 1u) << name;
        EXPECT_EQ(Count(Begin(expected == own ? variant : own)), 0u) << name;
    }
}

TEST_F(RenderStepTest, EachDrawnNodeGetsTheWorldOfItsOwnLinkFromTheDrawingCamera)
{
    // Two links, each a node whose property holds the shared camera.
    auto* shared = new SharedCameraMod();
    shared->AddRef();
    m_modifiers.emplace_back(shared);
    // Both nodes use the same shader and the same modifier, so a position kept from the first draw
    // would show up in the second node's block.
    Shader* shader = Sorted("Mesh", 0);
    LinkState links[2];
    links[0].position = Common::FixedVector3::FromVector3({110.0f, 0.0f, 5.0f});
    links[1].position = Common::FixedVector3::FromVector3({100.0f, 30.0f, -5.0f});
    Node nodes[2];
    for (int i = 0; i < 2; ++i)
    {
        nodes[i].drawGeometry = MakeDraw(MakeGeometry(), shader, {shared});
        nodes[i].drawGeometry->m_property.SetStep(0);
        // Each item names its own link state, which is where the world position of its node comes
        // from.
        m_list.items.push_back({&links[i], 0, &nodes[i]});
    }
    auto* camera = new Camera();
    camera->AddRef();
    m_modifiers.emplace_back(camera);
    camera->SetPosition(Common::FixedVector3::FromVector3({100.0f, 0.0f, 0.0f}));
    camera->SetOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    // Has neither geometry nor shader: it is here for its property, through which Execute reaches
    // the camera.
    DrawGeometry* stepOwner = MakeDraw(nullptr, nullptr, {camera});
    RenderStep step;
    step.Collect(m_list, *camera, ~0u);
    ASSERT_EQ(step.GetItems().size(), 2u);
    step.Execute(&m_renderer, &stepOwner->m_property, ~0u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 2u);
    // Link position minus camera position: 110 - 100 = 10 on x for the first, 100 - 100 = 0 for
    // the second; y and z are unchanged because the camera has 0 there.
    const float expected[2][3] = {{10.0f, 0.0f, 5.0f}, {0.0f, 30.0f, -5.0f}};
    for (int i = 0; i < 2; ++i)
    {
        // Changing every frame, the shared camera writes the dynamic block.
        const BufferReference* block = nodes[i].drawGeometry->m_property.GetDynamicBuffer();
        ASSERT_NE(block, nullptr);
        uint32_t offset = 0, size = 0;
        // Looked up by name, so the test does not depend on where the layout puts the value.
        block->m_pLayout->GetOffsetAndSize("WORLDPOS", false, offset, size);
        ASSERT_EQ(size, 12u);
        float position[3];
        std::memcpy(position, block->GetSystemData() + offset, 12);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(position[axis], expected[i][axis], 1e-4f) << i << " " << axis;
        block->m_pLayout->GetOffsetAndSize("VIEW", false, offset, size);
        // The view comes from the camera alone, so both blocks must hold the same 64 bytes,
        // sixteen floats compared bit for bit.
        EXPECT_EQ(std::memcmp(block->GetSystemData() + offset, camera->GetView().m, 64), 0) << i;
    }
}

TEST(RenderStepTreeTest, NamesDescriptionsChildrenAndParameters)
{
    RenderStep unnamed;
    EXPECT_STREQ(unnamed.GetName(), "Un-named");
    EXPECT_EQ(unnamed.GetNameCrc(), Common::Crc32String("Un-named", 0xFFFFFFFFu));
    const std::string longName(80, 'n');
    unnamed.SetName(longName.c_str());
    // Of the 80 characters 63 are kept; a longer name is cut and not refused.
    EXPECT_EQ(std::string(unnamed.GetName()), std::string(63, 'n'));

    const RenderStepDesc desc;
    EXPECT_EQ(desc.colourWriteMask, 15u);
    EXPECT_EQ(desc.sortValue, 2u);
    EXPECT_FALSE(desc.setTargets);

    RenderStep::Params params;
    params.name = "Glow";
    params.id = 22;
    params.clearColour = true;
    params.colour[0] = 1.0f;  // alpha
    params.colour[1] = 0.5f;  // red: 127.5 truncated
    params.colour[2] = 0.25f; // green: 63.75 truncated
    params.colour[3] = 0.0f;  // blue
    const RenderStep glow(params);
    EXPECT_STREQ(glow.GetName(), "Glow");
    EXPECT_EQ(glow.GetId(), 22u);
    // Packed as alpha, red, green, blue: 127 is 0x7F and 63 is 0x3F. Rounding to nearest would
    // give 0x80 and 0x40.
    EXPECT_EQ(glow.GetClearColour(), 0xFF7F3F00u);

    RenderStep root;
    RenderStepDesc childDesc;
    childDesc.id = 3;
    RenderStep* child = root.AddChild(RenderStep(childDesc));
    childDesc.id = 4;
    child->AddChild(RenderStep(childDesc));
    // The search begins with the step itself, whose default id is 0.
    EXPECT_EQ(root.FindStep(0), &root);
    EXPECT_EQ(root.FindStep(3), &root.GetChildren()[0]);
    // A grandchild is not searched.
    EXPECT_EQ(root.FindStep(4), nullptr);
    // A copy is deep.
    RenderStep copy(root);
    EXPECT_EQ(copy.FindStep(3)->GetChildren().size(), 1u);
    // Different addresses show that the copy has children of its own, so the removals below cannot
    // reach it.
    EXPECT_NE(copy.FindStep(3), root.FindStep(3));
    root.RemoveChild(RenderStep(childDesc)); // id 4: no direct child
    EXPECT_EQ(root.GetChildren().size(), 1u);
    childDesc.id = 3;
    // The argument is a fresh step that shares just the id with the stored child, so removal goes
    // by id and not by address.
    root.RemoveChild(RenderStep(childDesc));
    EXPECT_TRUE(root.GetChildren().empty());
    EXPECT_EQ(copy.GetChildren().size(), 1u);
}
} // namespace RenderTest
