// Properties: the key over the modifiers and the shader, the changes it and the versions tell,
// only-changed applies, the cached kinds, the buffers laid out from the declarations, and the
// reference each property holds on its modifiers.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"

namespace RenderTest
{
namespace
{
class PropertyTest : public DrawFixture
{
protected:
    // Makes a modifier with one static float. The last argument of MakeModifier, which the ticking
    // modifiers below set to true, is left out, so its version does not move by itself.
    ValueModifier* Constant(const char* name, float value)
    {
        return MakeModifier({{name, FORMAT_R32F, 0, FloatBytes({value})}});
    }
};

// Compares properties that share the same two modifiers: equal order must give equal keys, and
// swapped order a different one.
TEST_F(PropertyTest, KeysFollowModifierOrderAndTheShadersEffect)
{
    ValueModifier* a = Constant("A", 1);
    ValueModifier* b = Constant("B", 2);
    Property first, second, swapped;
    for (PropertyModifier* modifier : {a, b})
    {
        first.AddModifier(modifier);
        second.AddModifier(modifier);
    }
    swapped.AddModifier(b);
    swapped.AddModifier(a);
    EXPECT_EQ(first.ComputeKey(0), second.ComputeKey(0));
    EXPECT_NE(first.ComputeKey(0), swapped.ComputeKey(0));
    // The number passed in is added to the finished key, so 5 moves it by exactly 5.
    EXPECT_EQ(first.ComputeKey(5), first.ComputeKey(0) + 5);

    Platform::Gpu::EffectDesc desc;
    desc.techniques.push_back(Technique("Default", {"P0"}, {}));
    Shader* shader = MakeShader("Mesh", desc);
    const uint64_t without = first.ComputeKey(0);
    // Setting the shader must change only the low 32 bits of the key, by an exclusive or with the
    // effect's value; the high word stays as it was.
    first.SetShader(shader);
    // The sort word takes the effect's value; no texture modifier keeps the texture word.
    EXPECT_EQ(uint32_t(first.ComputeKey(0)), uint32_t(without) ^ shader->GetEffectValue());
    EXPECT_EQ(first.ComputeKey(0) >> 32, without >> 32);
    for (Property* property : {&first, &second, &swapped})
        property->Release(m_renderer);
    // All three properties have dropped their references, and the one left is the fixture's.
    EXPECT_EQ(a->GetReferenceCount(), 1);
}

TEST_F(PropertyTest, ChangesComeFromKeysAndVersions)
{
    ValueModifier* still = Constant("A", 1);
    ValueModifier* ticking = MakeModifier({{"T", FORMAT_R32F, 0, FloatBytes({0})}}, true);
    Property property;
    property.AddModifier(still);
    // Nothing has been stored yet: the new key alone reports the change, and appliedChanged stays
    // false.
    PropertyChanges changes = property.CheckChanges(1, 0);
    EXPECT_TRUE(changes.keyChanged);
    EXPECT_TRUE(changes.anyChanged);
    EXPECT_FALSE(changes.appliedChanged);
    // The key is passed as its low word, then its high word. Key and versions are stored
    // separately, and both are needed before the next check can report no change.
    property.SetLastKey(uint32_t(changes.key), uint32_t(changes.key >> 32));
    property.StoreVersions(1);
    changes = property.CheckChanges(2, 0);
    EXPECT_FALSE(changes.keyChanged || changes.anyChanged || changes.appliedChanged);
    // Touch moves the version and leaves the key alone, so the change shows in appliedChanged but
    // not in keyChanged.
    still->Touch();
    changes = property.CheckChanges(2, 0);
    EXPECT_TRUE(changes.anyChanged && changes.appliedChanged);
    EXPECT_FALSE(changes.keyChanged);

    property.AddModifier(ticking);
    EXPECT_EQ(property.GetLastKey(), ~uint64_t(0));
    // The ticking modifier's version follows the number passed in: with 3 stored, a check with 4
    // reports a change and one with 3 does not. The still modifier alone gave no change between 1
    // and 2.
    property.StoreVersions(3);
    EXPECT_TRUE(property.CheckChanges(4, 0).appliedChanged);
    EXPECT_FALSE(property.CheckChanges(3, 0).appliedChanged);
    // A modifier that is not in the list still invalidates the key.
    property.SetLastKey(1, 2);
    property.RemoveModifier(MakeModifier({}));
    EXPECT_EQ(property.GetLastKey(), ~uint64_t(0));
    property.Release(m_renderer);
}

TEST_F(PropertyTest, OnlyChangedAppliesSkipUnchangedModifiersButNotForUniqueProperties)
{
    for (bool unique : {false, true})
    {
        SCOPED_TRACE(unique);
        ValueModifier* still = Constant("A", 1);
        ValueModifier* ticking = MakeModifier({{"T", FORMAT_R32F, 0, FloatBytes({0})}}, true);
        // New modifiers and a new draw in each round, so the counts of applies start from zero for
        // both cases.
        DrawGeometry* draw = MakeDraw(nullptr, nullptr, {still, ticking});
        Property& property = draw->m_property;
        if (unique)
            property.SetUnique();
        ASSERT_EQ(m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0), 3u);
        // One call per mapped buffer: constant and dynamic.
        EXPECT_EQ(still->m_applies, 2);
        EXPECT_EQ(ticking->m_applies, 2);
        // The new frame moves the version of the ticking modifier and not that of the still one.
        NextFrame();
        // A changed version offers both buffers; only the changed modifier writes.
        EXPECT_EQ(m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0), 3u);
        EXPECT_EQ(ticking->m_applies, 4);
        // A unique property writes every modifier again, 2 + 2 = 4, while the other skips the
        // unchanged one and stays at 2.
        EXPECT_EQ(still->m_applies, unique ? 4 : 2);
        // Nothing changed within the frame.
        EXPECT_EQ(m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0), 0u);
        EXPECT_EQ(ticking->m_applies, 4);
    }
}

TEST_F(PropertyTest, LayoutSplitsStaticDynamicAndInstanceValues)
{
    // The trailing true makes ROW a value per instance. A goes to the constant buffer with 4
    // bytes, and ROW takes 16 bytes for each instance.
    ValueModifier* still = MakeModifier({{"A", FORMAT_R32F, 0, FloatBytes({1})},
                                         {"ROW", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 2, 3, 4}), true}});
    // Must be set before MakeDraw, which leaves the buffers already laid out: the instance buffer
    // is 8 rows of 16 bytes, 128 in all.
    still->m_maxQuantity = 8;
    ValueModifier* ticking = MakeModifier({{"T", FORMAT_G32R32F, 0, FloatBytes({0, 0})}}, true);
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {still, ticking});
    Property& property = draw->m_property;
    ASSERT_NE(property.GetConstantBuffer(), nullptr);
    EXPECT_EQ(property.GetConstantBuffer()->m_size, 4u);
    EXPECT_EQ(property.GetDynamicBuffer()->m_size, 8u);
    EXPECT_EQ(property.GetInstanceBuffer()->m_size, 8u * 16);
    EXPECT_EQ(property.GetConstantBuffer()->m_flags,
              uint32_t(BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS));
    // An instanced property draws nothing until its owner says how many.
    EXPECT_EQ(property.GetQuantity(), 0u);
    // The call returns the maximum of 8, not the 5 it was given; GetQuantity has the accepted
    // number.
    EXPECT_EQ(property.SetQuantity(5), 8u);
    EXPECT_EQ(property.GetQuantity(), 5u);
    Common::CAssertCapture asserts;
    // Nine is more than the maximum of 8. The call asserts and returns 0, yet the quantity ends at
    // 8 rather than staying at 5.
    EXPECT_EQ(property.SetQuantity(9), 0u);
    EXPECT_TRUE(asserts.Contains("Invalid quantity number"));
    EXPECT_EQ(property.GetQuantity(), 8u);
}

// Each kind is asked before and after a change to the list, because a cached answer left over from
// before the change is what would go wrong here.
TEST_F(PropertyTest, KindsAreCachedOverTheModifiers)
{
    Property empty;
    EXPECT_TRUE(empty.IsReady());
    EXPECT_TRUE(empty.IsRenderable());
    EXPECT_FALSE(empty.IsInstanced());
    ValueModifier* instanced = Constant("A", 1);
    instanced->m_instanced = true;
    // IsInstanced has already answered false, so the true that follows shows that adding a
    // modifier drops the cached answer; removing it does the same.
    empty.AddModifier(instanced);
    EXPECT_TRUE(empty.IsInstanced());
    empty.RemoveModifier(instanced);
    EXPECT_FALSE(empty.IsInstanced());

    Texture texture;
    ValueModifier* textured = Constant("B", 1);
    textured->m_pTexture = &texture;
    // A modifier whose readiness the test can switch on and off.
    struct NotReady : ValueModifier
    {
        using ValueModifier::ValueModifier;
        bool IsReady() const override { return ready; }
        bool ready = false;
    };
    auto* waiting = new NotReady(std::vector<ValueModifier::Value>{});
    // Takes the reference that m_modifiers will own, so this modifier ends with a count of 1 after
    // the property is released.
    waiting->AddRef();
    m_modifiers.emplace_back(waiting);
    empty.AddModifier(textured);
    empty.AddModifier(waiting);
    EXPECT_TRUE(empty.HasTextureSetChanged());
    EXPECT_FALSE(empty.IsReady());
    // The false answer before this was not kept: the next call asks the modifiers again and finds
    // them ready. Only the true answer is remembered.
    waiting->ready = true;
    EXPECT_TRUE(empty.IsReady());
    // Ready once, ready until a modifier with textures comes.
    waiting->ready = false;
    EXPECT_TRUE(empty.IsReady());
    empty.Release(m_renderer);
    EXPECT_EQ(waiting->GetReferenceCount(), 1);
}
} // namespace
} // namespace RenderTest

namespace RenderTest
{
namespace
{
// Supplies nothing for any buffer.
class SilentModifier : public ValueModifier
{
public:
    // Declares one static float, so the property gets a buffer and has a reason to call Apply.
    SilentModifier() : ValueModifier({{"S", FORMAT_R32F, 0, FloatBytes({1})}}) {}
    bool Apply(Property*, PropertyBufferBlock*, DrawGeometry*, const RenderDrawItem*) override
    {
        ++m_applies;
        // False tells the renderer that nothing was written; the call is counted all the same.
        return false;
    }
};

TEST_F(PropertyTest, AModifierThatSuppliesNothingIsReported)
{
    auto* silent = new SilentModifier();
    silent->AddRef();
    m_modifiers.emplace_back(silent);
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {silent});
    Common::CAssertCapture asserts;
    // The result is the same 3 that a first apply gives with working modifiers, so only the assert
    // tells of the failure.
    EXPECT_EQ(m_renderer.ApplyProperty(&draw->m_property, draw, nullptr, 0, nullptr, false, false, 0), 3u);
    EXPECT_TRUE(
        asserts.Contains("Property can't apply modifier on shader : check that you overload correctly "
                         "Apply method on PropertyModifier"));
    // Asked once, for the one buffer it declared into.
    EXPECT_EQ(silent->m_applies, 1);
}

TEST_F(PropertyTest, WholeGeometriesCountTheirPrimitivesByTopology)
{
    // Twelve vertices give 12 - 1 = 11 strip lines, 12 / 2 = 6 lines, 12 / 3 = 4 triangles, 12 - 2
    // = 10 strip triangles and 0 for points. The two indexed rows both expect 30 / 3 = 10, whether
    // the topology is a line strip or a point list.
    const struct
    {
        int32_t topology;
        bool indexed;
        uint32_t primitives;
    } cases[] = {{TOPOLOGY_LINESTRIP, false, 11},   {TOPOLOGY_LINELIST, false, 6},
                 {TOPOLOGY_TRIANGLELIST, false, 4}, {TOPOLOGY_TRIANGLESTRIP, false, 10},
                 {TOPOLOGY_POINTLIST, false, 0},    {TOPOLOGY_LINESTRIP, true, 10},
                 {TOPOLOGY_POINTLIST, true, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.topology);
        Geometry geometry;
        GeometryStreamList list{c.topology,
                                {MakeStream(BBF_RESOURCE_VERTEXBUFFER, FORMAT_A32B32G32R32F, 12)}};
        // The index stream alone makes the geometry indexed; the vertex stream is the same in all
        // cases.
        if (c.indexed)
            list.streams.push_back(MakeStream(BBF_RESOURCE_INDEXBUFFER, ZorRenderer::FORMAT_L16, 30));
        geometry.InstallStreams(list);
        EXPECT_EQ(geometry.IsIndexed(), c.indexed);
        DrawGeometry draw;
        // A count of 0 stands for the whole geometry, so the primitives are worked out from the
        // topology.
        draw.Init(&geometry, nullptr, 0, 0);
        EXPECT_EQ(draw.m_count, c.primitives);
        EXPECT_EQ(draw.m_verticesused, 12u);
        // A count that is given is used as it stands: 2 primitives, for any topology in the table.
        draw.Init(&geometry, nullptr, 3, 2);
        EXPECT_EQ(draw.m_count, 2u);
        // The streams go back through the renderer before the local geometry ends with this round.
        geometry.ReleaseStreams(m_renderer);
    }
}
} // namespace
} // namespace RenderTest
