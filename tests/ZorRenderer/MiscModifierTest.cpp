// The small modifiers: the game time advanced once per frame, texture holders publishing the
// size of their texture, shader switches, transforms written inside their elements, the
// texture-holder visitors, and the sine and cosine of particle emission.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Common/Math/FastSinCos.h"
#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/ChangeShader.h"
#include "ZorRenderer/SinCos.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TextureHolderUpdateVisitor.h"
#include "ZorRenderer/TextureHolderVisitor.h"
#include "ZorRenderer/TimeModifier.h"
#include "ZorRenderer/Transformer.h"
#include "ZorRenderer/TransformerVisitor.h"

namespace RenderTest
{
namespace
{
// Checks the small property modifiers by attaching them to draws, running the renderer's property
// application and comparing the floats that land in the property's buffers. Modifiers come from
// Held, which takes one reference for the fixture, so a test may keep using its pointer whatever
// the draws do; TearDown gives that reference back. Where a draw is not enough, a test calls a
// modifier's Apply by hand or sends it a visitor. The sine and cosine tests at the end need no
// fixture and compare the polynomial pair with the standard functions and with its own folding.
template <typename T> T* Held(std::vector<PropertyModifier*>& held)
{
    auto* modifier = new T();
    modifier->AddRef();
    held.push_back(modifier);
    return modifier;
}

class MiscModifierTest : public DrawFixture
{
protected:
    // The base tear-down runs first, while the fixture still holds its references, so no modifier
    // from Held dies during it. The textures go later still, with the members.
    void TearDown() override
    {
        DrawFixture::TearDown();
        for (PropertyModifier* modifier : m_held)
            modifier->Release();
    }
    // The offset is in bytes and the count in floats: offset 64 with count 4 copies bytes 64 to
    // 79. The copy checks no bounds, so the caller must stay inside the buffer and name one that
    // exists.
    std::vector<float> Floats(const Property& property, int buffer, uint32_t offset, uint32_t count) const
    {
        std::vector<float> values(count);
        std::memcpy(values.data(), property.GetBuffer(buffer)->GetSystemData() + offset, count * 4);
        return values;
    }
    uint32_t Apply(DrawGeometry* draw)
    {
        return m_renderer.ApplyProperty(&draw->m_property, draw, nullptr, 0, nullptr, false, false, 0);
    }
    // A texture of the slot with a ready reference of the size.
    Texture* SizedTexture(const char* slot, uint32_t width, uint32_t height)
    {
        // The vector owns the texture through a pointer, so the raw pointer handed out stays valid
        // when later calls make the vector grow.
        m_textures.push_back(std::make_unique<Texture>());
        Texture* texture = m_textures.back().get();
        texture->m_desc.SetName(slot);
        texture->m_pRef = Make(BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, 0, nullptr);
        // The reference is made with size 0 and no data, so the dimensions are set by hand and the
        // reference is marked valid for the holder to count as ready.
        texture->m_pRef->m_width = width;
        texture->m_pRef->m_height = height;
        texture->m_pRef->MarkValid();
        return texture;
    }

    // Each entry stands for one reference to release in TearDown.
    std::vector<PropertyModifier*> m_held;
    std::vector<std::unique_ptr<Texture>> m_textures;
};

TEST_F(MiscModifierTest, PropertiesSharingATimeModifierReadOneTimeAdvancedOncePerFrame)
{
    EXPECT_EQ(TimeModifier::StaticClassId(), 0x6CD9E589u);
    auto* time = Held<TimeModifier>(m_held);
    DrawGeometry* first = MakeDraw(nullptr, nullptr, {time});
    DrawGeometry* second = MakeDraw(nullptr, nullptr, {time});
    // The game time changes every frame: it goes to the dynamic buffer.
    ASSERT_EQ(first->m_property.GetConstantBuffer(), nullptr);
    ASSERT_NE(first->m_property.GetDynamicBuffer(), nullptr);
    float expected = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame();
        // The expected time is summed frame by frame, as float addition rounds at each step; a
        // single multiplication by the frame number could differ in the last bit and break the
        // exact comparison.
        expected += 0.016f;
        // Three applications in one frame, two of them on the same draw. If each advanced the
        // time, the first frame would read about 0.048 instead of 0.016.
        Apply(first);
        Apply(second);
        Apply(first);
        EXPECT_EQ(Floats(first->m_property, 1, 0, 1), std::vector<float>{expected});
        EXPECT_EQ(Floats(second->m_property, 1, 0, 1), std::vector<float>{expected});
    }
    EXPECT_EQ(time->GetGameTime(), expected);
    std::vector<InputElementDesc> declared;
    time->DeclareConstants(declared);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_STREQ(declared[0].name, "GAMETIME");
    EXPECT_EQ(declared[0].format, 114);
    EXPECT_EQ(declared[0].Quantity, 1u);
    EXPECT_EQ(time->GetVersion(41), 41);
}

TEST_F(MiscModifierTest, AHolderPublishesItsTexturesSizeUnderTheSlotName)
{
    EXPECT_EQ(TextureHolder::StaticClassId(), 0xCC9935D7u);
    Texture* normal = SizedTexture("NORMAL", 64, 32);
    auto* holder = Held<TextureHolder>(m_held);
    holder->SetTexture(normal, true, false);
    ValueModifier* layout = MakeModifier({{"NORMALSIZE", FORMAT_A32B32G32R32F, 0, FloatBytes({0, 0, 0, 0})}});
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {layout, holder});
    Common::CAssertCapture asserts;
    Apply(draw);
    // The four floats are width, height and their reciprocals: 64, 32, 0.015625 and 0.03125.
    EXPECT_EQ(Floats(draw->m_property, 0, 0, 4), (std::vector<float>{64, 32, 1.0f / 64, 1.0f / 32}));
    EXPECT_EQ(asserts.Count(), 0u);
    // The sort key is the low 32 bits of the texture's address, so it is an ordering value for one
    // run and not a unique identity.
    EXPECT_EQ(holder->GetSortKey(), uint32_t(reinterpret_cast<uintptr_t>(normal)));
    EXPECT_EQ(holder->GetTexture(5), normal);
    EXPECT_TRUE(holder->IsReady());

    // Without publish-size nothing is written and nothing registered.
    auto* silent = Held<TextureHolder>(m_held);
    silent->SetTexture(normal, false, false);
    DrawGeometry* quiet = MakeDraw(nullptr, nullptr, {layout, silent});
    Apply(quiet);
    EXPECT_EQ(silent->GetCommandMap(), nullptr);
    // This draw shares the layout modifier with the first one and still reads zeros, so the 64 and
    // 32 written before went to the first draw's own buffer and not into the shared defaults.
    EXPECT_EQ(Floats(quiet->m_property, 0, 0, 4), (std::vector<float>{0, 0, 0, 0}));
    // A layout without the element gets no command and no report.
    auto* other = Held<TextureHolder>(m_held);
    other->SetTexture(SizedTexture("DIFFUSE", 8, 8), true, false);
    DrawGeometry* elsewhere = MakeDraw(nullptr, nullptr, {layout, other});
    Apply(elsewhere);
    // The lookup still returns a list for this layout, one with no commands in it, so the pointer
    // can be followed here.
    EXPECT_EQ(other->FindCommands(elsewhere->m_property.GetConstantLayout())->GetCount(), 0u);
    EXPECT_EQ(asserts.Count(), 0u);
    // With no buffer block the holder cannot write: it returns false and reports it.
    EXPECT_FALSE(holder->Apply(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(asserts.Contains("Set constant set but no buffer to update for TextureHolder : TextureHolder "
                                 "added after Property::Init ?"));
    TextureHolder empty;
    EXPECT_FALSE(empty.IsReady());
}

TEST_F(MiscModifierTest, AChangeShaderSwitchesOncePerPendingShader)
{
    Platform::Gpu::EffectDesc desc;
    desc.techniques.push_back(Technique("Default", {"P0"}, {}));
    Shader* original = MakeShader("Mesh", desc);
    Shader* lit = MakeShader("Lit", desc);
    Shader* dark = MakeShader("Dark", desc);
    auto* change = Held<ChangeShader>(m_held);
    DrawGeometry* draw = MakeDraw(nullptr, original, {change});
    RenderDrawItem item{0, draw, 0};
    // With no shader pending, Apply succeeds and leaves the property's shader alone.
    EXPECT_TRUE(change->Apply(nullptr, nullptr, draw, &item));
    EXPECT_EQ(draw->m_property.GetShader(), original);
    change->SetPendingShader(lit);
    // Without a draw item nothing is switched, but the request is kept: the next call, which has
    // the item, performs it.
    EXPECT_TRUE(change->Apply(nullptr, nullptr, draw, nullptr));
    EXPECT_EQ(draw->m_property.GetShader(), original);
    EXPECT_TRUE(change->Apply(nullptr, nullptr, draw, &item));
    EXPECT_EQ(draw->m_property.GetShader(), lit);
    // Putting the original back by hand shows that the request was used up. The next Apply does
    // not force the lit shader again, although it is still recorded as the applied one.
    draw->m_property.SetShader(original);
    EXPECT_TRUE(change->Apply(nullptr, nullptr, draw, &item));
    EXPECT_EQ(draw->m_property.GetShader(), original);
    EXPECT_EQ(change->GetAppliedShader(), lit);
    change->SetPendingShader(dark);
    change->Apply(nullptr, nullptr, draw, &item);
    EXPECT_EQ(draw->m_property.GetShader(), dark);
    // The first shader is the one the property held before the switches, and a later switch does
    // not replace it with the lit one.
    EXPECT_EQ(change->GetFirstShader(), original);
}

TEST_F(MiscModifierTest, TransformsAreWrittenInsideTheirElements)
{
    auto* transformer = Held<Transformer>(m_held);
    float world[16];
    float projection[16];
    for (int i = 0; i < 16; ++i)
    {
        // World holds 0 to 15 and projection 100 to 115, so a value read back tells both its
        // matrix and its index.
        world[i] = float(i);
        projection[i] = float(100 + i);
    }
    TransformerVisitor visitor(world, projection);
    EXPECT_TRUE(transformer->Accept(visitor));
    EXPECT_EQ(transformer->GetWorld()[5], 5.0f);
    EXPECT_EQ(transformer->GetProjection()[5], 105.0f);
    // WORLD of the right size, PROJECTION of one vector, then a guard value.
    ValueModifier* layout = MakeModifier({{"WORLD", FORMAT_MATRIX4X4, 0, std::vector<uint8_t>(64, 0)},
                                          {"PROJECTION", FORMAT_A32B32G32R32F, 0, FloatBytes({0, 0, 0, 0})},
                                          {"GUARD", FORMAT_R32F, 0, FloatBytes({-1})}});
    // The elements lie at bytes 0, 64 and 80. A full projection matrix would fill bytes 64 to 127
    // and run over the guard.
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {layout, transformer});
    Common::CAssertCapture asserts;
    Apply(draw);
    EXPECT_TRUE(asserts.Contains("Size of element is not valid !"));
    EXPECT_EQ(Floats(draw->m_property, 0, 0, 16), std::vector<float>(world, world + 16));
    // The short element gets as much of the matrix as fits, the values 100 to 103, along with the
    // size report.
    EXPECT_EQ(Floats(draw->m_property, 0, 64, 4), std::vector<float>(projection, projection + 4));
    EXPECT_EQ(Floats(draw->m_property, 0, 80, 1), std::vector<float>{-1});
    // Nothing of its own in the layout: false.
    ValueModifier* unrelated = MakeModifier({{"OTHER", FORMAT_R32F, 0, FloatBytes({1})}});
    DrawGeometry* plain = MakeDraw(nullptr, nullptr, {unrelated});
    // The block is put together by hand because this draw does not carry the transformer; its
    // buffer holds one float, hence the size of 4.
    PropertyBufferBlock block{plain->m_property.GetConstantBuffer(), plain->m_property.GetConstantLayout(),
                              plain->m_property.GetConstantBuffer()->GetSystemData(), 4};
    EXPECT_FALSE(transformer->Apply(nullptr, &block, nullptr, nullptr));
}

TEST_F(MiscModifierTest, TextureHolderVisitorsSwapTheTexture)
{
    Texture* first = SizedTexture("DIFFUSE", 4, 4);
    Texture* second = SizedTexture("DIFFUSE", 8, 8);
    auto* holder = Held<TextureHolder>(m_held);
    // Both switches start as true, so the checks after the visit show that the visitor cleared
    // them along with swapping the texture.
    holder->SetTexture(first, true, true);
    const uint32_t changes = holder->GetChangeCount();
    TextureHolderVisitor visitor(second);
    EXPECT_TRUE(holder->Accept(visitor));
    EXPECT_EQ(holder->GetHeldTexture(), second);
    EXPECT_FALSE(holder->PublishesSize());
    EXPECT_FALSE(holder->IsStreamed());
    // One visit raises the change count by two, so compare counts for difference and do not read
    // them as a number of swaps.
    EXPECT_EQ(holder->GetChangeCount(), changes + 2);

    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {holder});
    EXPECT_TRUE(draw->m_property.IsReady());
    TextureHolderUpdateVisitor update(first, &draw->m_property);
    // The first texture stops being ready while the holder still has the second, so the property's
    // answer must not change until the update visitor swaps them.
    first->m_pRef->SetStatus(0);
    EXPECT_TRUE(draw->m_property.IsReady());
    EXPECT_TRUE(holder->Accept(update));
    EXPECT_EQ(holder->GetHeldTexture(), first);
    // The property asks again and waits for the texture.
    EXPECT_FALSE(draw->m_property.IsReady());
}

TEST(SinCosTest, FastSinCosIsThePolynomialPair)
{
    float sine = 0, cosine = 0;
    Common::FastSinCos(1.5707964f, sine, cosine);
    // The polynomial is not exact at a quarter turn: the sine falls about 0.0000023 short of 1 and
    // the cosine stays just above 0. At angle 0 both results are exact.
    EXPECT_NEAR(sine, 0.9999977f, 1e-7f);
    EXPECT_NEAR(cosine, 0.0000048f, 1e-7f);
    Common::FastSinCos(0.0f, sine, cosine);
    EXPECT_EQ(sine, 0.0f);
    EXPECT_EQ(cosine, 1.0f);
}

TEST(SinCosTest, AnglesFromMinusPiToPiFoldIntoTheFirstQuarter)
{
    const float pi = 3.14159265f;
    // The 33 angles include both ends, minus pi and pi, and the quarter turns at steps -8 and 8
    // where the fold begins.
    for (int step = -16; step <= 16; ++step)
    {
        const float angle = pi * float(step) / 16.0f;
        SCOPED_TRACE(angle);
        float sine = 0, cosine = 0;
        ZorRenderer::SinCos(angle, sine, cosine);
        EXPECT_NEAR(sine, std::sin(angle), 0.002f);
        EXPECT_NEAR(cosine, std::cos(angle), 0.004f);
    }
    // The fold: above a quarter turn the quarter's cosine is the sine, minus its sine the cosine.
    const float angle = 1.0f + 1.5707964f;
    float p = 0, q = 0;
    // The subtraction is done again instead of passing 1, because the rounded sum may not give
    // back exactly 1, and the checks below ask for equal floats. Here p is about 0.841 and q about
    // 0.540, so the folded sine is 0.540 and the cosine -0.841.
    Common::FastSinCos(angle - 1.5707964f, p, q);
    float sine = 0, cosine = 0;
    ZorRenderer::SinCos(angle, sine, cosine);
    EXPECT_EQ(sine, q);
    EXPECT_EQ(cosine, -p);
    // For the negative angle only the sine changes sign.
    ZorRenderer::SinCos(-angle, sine, cosine);
    EXPECT_EQ(sine, -q);
    EXPECT_EQ(cosine, -p);
}
} // namespace
} // namespace RenderTest
