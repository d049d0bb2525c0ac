// Materials: named values and their bounds, constants added later, textures, the copy
// commands into property buffers, the blend of the material visitor, the viewport constants,
// the stored form in bytes and what a read refuses; abstract materials and texture swaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/AbstractMaterial.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialTextureVisitor.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureDesc.h"

namespace RenderTest
{
namespace
{
using SerialTest::Bytes;
using ZorRenderer::TextureDesc;

// A material whose references the test holds (one count, dropped at the end).
struct HeldMaterial
{
    // The pointer's own initialiser runs before this body, so the material exists by the time its
    // count is taken. The destructor gives that one count back.
    HeldMaterial() { material->AddRef(); }
    ~HeldMaterial() { material->Release(); }
    Material* operator->() const { return material; }
    Material& operator*() const { return *material; }
    Material* material = new Material();
};

// The first count floats of the named constant.
std::vector<float> Floats(const Material& material, const char* name, uint32_t count)
{
    // Unknown names are harmless here: the item size is then 0, nothing is copied and the result
    // is count zeros.
    const Material::StreamBuffer& block = material.GetStreamBuffer();
    // With no destination and zero items this call copies nothing; it only asks for the item size
    // in bytes.
    const uint32_t itemSize = block.GetValue(name, nullptr, 0, 0);
    // GetValue counts items, not floats, so the floats are rounded up to whole items: 6 floats of
    // an 8-byte item give (24 + 7) / 8 = 3 items. The test for 0 also avoids a division by zero.
    const uint32_t items = itemSize ? (count * 4 + itemSize - 1) / itemSize : 0;
    // A whole item can be larger than what was asked for. Three floats of a 16-byte item still
    // copy 16 bytes, so room for 4 floats is made and the fourth is cut off afterwards.
    std::vector<float> values(std::max<size_t>(count, size_t(items) * itemSize / 4));
    block.GetValue(name, values.data(), items, 0);
    values.resize(count);
    return values;
}

// Lays out 44 bytes: COLOR is one 16-byte item at 0, PAIR has three 8-byte items from 16, and
// SCALE takes 4 bytes at 40. SCALE directly follows PAIR, so a write that overran PAIR would show
// up in SCALE.
void MakeBlock(Material& material)
{
    const InputElementDesc elements[] = {InputElementDesc::Make("COLOR", FORMAT_A32B32G32R32F),
                                         InputElementDesc::Make("PAIR", FORMAT_G32R32F, 3),
                                         InputElementDesc::Make("SCALE", FORMAT_R32F)};
    material.CreateStreamBuffer(elements, 3);
}

TEST(MaterialTest, ValuesAreCopiedOnlyInsideTheirConstant)
{
    EXPECT_EQ(Material::StaticClassId(), 0xF9506071u);
    HeldMaterial material;
    MakeBlock(*material);
    Material::StreamBuffer& block = material->GetStreamBuffer();
    ASSERT_EQ(block.GetDataSize(), 16u + 24u + 4u);
    const float pair[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Items 1 and 2 of the three; a fourth would lie past the constant.
    EXPECT_EQ(block.SetValue("PAIR", pair, 4, 1), 8u);
    // Four items were asked for from item 1 on and two fit. Floats 1 to 4 land in items 1 and 2,
    // and item 0 keeps its zeros.
    EXPECT_EQ(Floats(*material, "PAIR", 6), (std::vector<float>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Floats(*material, "SCALE", 1), (std::vector<float>{0}));
    // Item 3 is the first one past the end. The call still returns the item size of 8 although it
    // writes nothing, so the return value alone does not prove that a copy took place.
    EXPECT_EQ(block.SetValue("PAIR", pair, 1, 3), 8u);
    EXPECT_EQ(Floats(*material, "SCALE", 1), (std::vector<float>{0}));
    // An unknown name copies nothing and gives 0; the visitor then leaves the material as it is.
    const uint32_t changes = material->GetChangeCount();
    EXPECT_EQ(block.SetValue("NONE", pair, 1, 0), 0u);
    const float target[4] = {9, 9, 9, 9};
    MaterialVisitor unknown("NONE", target, 4, 1, 0, 0.0f, 4, false);
    // Accept returns true even when the name is not found; only the unchanged change count shows
    // that nothing was written.
    EXPECT_TRUE(material->Accept(unknown));
    EXPECT_EQ(material->GetChangeCount(), changes);

    const InputElementDesc* desc = nullptr;
    unsigned char* bytes = nullptr;
    uint32_t size = 0;
    // The pointer handed out leads into the block itself, behind the 16 bytes of COLOR, and the
    // size covers all three PAIR items: 3 * 8 = 24.
    ASSERT_TRUE(block.GetElement(1, desc, bytes, size));
    EXPECT_STREQ(desc->name, "PAIR");
    EXPECT_EQ(bytes, block.GetData() + 16);
    EXPECT_EQ(size, 24u);
    Common::CAssertCapture asserts;
    // desc and bytes still hold the PAIR results from the call above, so the null checks prove
    // that a refused lookup clears them.
    EXPECT_FALSE(block.GetElement(3, desc, bytes, size));
    EXPECT_EQ(desc, nullptr);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_TRUE(asserts.Contains("Out of Bounds.  "));
    // CreateStreamBuffer was never called on this one, so it has no layout: SetValue asserts and
    // returns 0, the same value as for an unknown name.
    Material empty;
    EXPECT_EQ(empty.GetStreamBuffer().SetValue("PAIR", pair, 1, 0), 0u);
    EXPECT_TRUE(asserts.Contains("No Layout!  "));
}

TEST(MaterialTest, AddedConstantsKeepTheValuesAtTheirOffsets)
{
    HeldMaterial material;
    MakeBlock(*material);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    material->SetVec4("COLOR", colour);
    // The last argument picks the item, so 3 and 4 become the third pair, floats 4 and 5 of PAIR.
    material->SetVec2("PAIR", 3, 4, 2);
    // EXTRA goes behind the existing constants, at 16 + 24 + 4 = 44, and the block grows to 48
    // bytes. The older constants keep their offsets and the values set before the call.
    material->AddConstant(InputElementDesc::Make("EXTRA", FORMAT_R32F));
    Material::StreamBuffer& block = material->GetStreamBuffer();
    EXPECT_EQ(block.GetElementCount(), 4u);
    EXPECT_EQ(block.GetDataSize(), 48u);
    EXPECT_EQ(Floats(*material, "COLOR", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Floats(*material, "PAIR", 6), (std::vector<float>{0, 0, 0, 0, 3, 4}));
    uint32_t offset = 0, size = 0;
    block.GetOffsetAndSize("EXTRA", offset, size);
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(size, 4u);
    // Setting a value it already has does not touch the material.
    const uint32_t changes = material->GetChangeCount();
    material->SetVec4("COLOR", colour);
    EXPECT_EQ(material->GetChangeCount(), changes);
    // Only the second component differs from the stored 3, 4; that is enough to count one change.
    material->SetVec2("PAIR", 3, 5, 2);
    EXPECT_EQ(material->GetChangeCount(), changes + 1);
}

TEST(MaterialTest, TexturesAreAppendedFoundAndReplacedBySlot)
{
    HeldMaterial material;
    Texture diffuse, normal, other;
    diffuse.m_desc.SetName("DIFFUSE");
    normal.m_desc.SetName("NORMAL");
    // The same name as the first texture, because the visitor picks the slot to replace by name.
    other.m_desc.SetName("DIFFUSE");
    // Without textures there is nothing to wait for, so an empty material counts as ready.
    EXPECT_TRUE(material->IsReady());
    Common::CAssertCapture asserts;
    // A null texture raises the assertion and takes no slot: the count is 2 once the two real
    // textures follow.
    material->AddTexture(nullptr);
    EXPECT_TRUE(asserts.Contains("Null Texture : Material::AddTexture "));
    material->AddTexture(&diffuse);
    material->AddTexture(&normal);
    EXPECT_EQ(material->GetTextureCount(), 2u);
    EXPECT_EQ(material->GetTexture(1), &normal);
    // An index equal to the count gives null.
    EXPECT_EQ(material->GetTexture(2), nullptr);
    // Textures without a ready reference keep the material waiting.
    EXPECT_FALSE(material->IsReady());

    const uint32_t changes = material->GetChangeCount();
    Texture stray;
    stray.m_desc.SetName("SPECULAR");
    MaterialTextureVisitor strayVisitor(&stray);
    // No slot is called SPECULAR, so this visit counts no change, yet Accept still returns true.
    EXPECT_TRUE(material->Accept(strayVisitor));
    EXPECT_EQ(material->GetChangeCount(), changes);
    // The name DIFFUSE matches slot 0, whose texture is exchanged in place, and the exchange
    // counts as one change.
    MaterialTextureVisitor swap(&other);
    EXPECT_TRUE(material->Accept(swap));
    EXPECT_EQ(material->GetTexture(0), &other);
    EXPECT_EQ(material->GetChangeCount(), changes + 1);
}

TEST(MaterialTest, TheVisitorBlendsWithSmoothstep)
{
    HeldMaterial material;
    MakeBlock(*material);
    const float start[4] = {1, 0, 0, 0};
    material->SetVec4("COLOR", start);
    const float target[4] = {0, 1, 0, 1};
    // The blend lasts 1.0 in the units that Advance takes. Visiting does not move the time; only
    // Advance does, so each step below needs an Advance and then an Accept.
    MaterialVisitor visitor("COLOR", target, 4, 1, 0, 1.0f, 4, false);
    EXPECT_EQ(visitor.GetRemainingTime(), 1.0f);
    // The first visit reads the start values.
    material->Accept(visitor);
    // At time 0 the factor is 0 and the values stay as they are. Later visits mix from these
    // remembered start values, not from what the previous visit wrote.
    EXPECT_EQ(Floats(*material, "COLOR", 4), (std::vector<float>{1, 0, 0, 0}));
    // Smoothstep is t * t * (3 - 2 * t): t = 0.25 gives 0.0625 * 2.5 = 0.15625 and t = 0.75 gives
    // 0.5625 * 1.5 = 0.84375. These fractions are exact in binary, so the floats can be compared
    // without a tolerance.
    const float factors[] = {0.15625f, 0.5f, 0.84375f, 1.0f};
    for (const float factor : factors)
    {
        visitor.Advance(0.25f);
        EXPECT_EQ(visitor.GetFactor(), factor);
        material->Accept(visitor);
        // Each component is start + (target - start) * factor: the first falls from 1 to 0, the
        // second and fourth rise from 0 to 1, and the third is 0 at both ends.
        EXPECT_EQ(Floats(*material, "COLOR", 4), (std::vector<float>{1 - factor, factor, 0, factor}));
    }
    EXPECT_EQ(visitor.GetRemainingTime(), 0.0f);
    // A fifth quarter step goes past the duration. The factor stays at 1, so the blend does not
    // run beyond its target.
    visitor.Advance(0.25f);
    EXPECT_EQ(visitor.GetFactor(), 1.0f);

    // Without a duration the target is written at once; normalised blends keep unit length.
    const float once[4] = {2, 3, 4, 5};
    MaterialVisitor direct("COLOR", once, 4, 1, 0, 0.0f, 4, false);
    const uint32_t changes = material->GetChangeCount();
    material->Accept(direct);
    EXPECT_EQ(Floats(*material, "COLOR", 4), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(material->GetChangeCount(), changes + 1);
    const float axis[3] = {0, 0, 3};
    // Blends the first three floats of COLOR from 2, 3, 4 towards 0, 0, 3. A plain mix at the
    // halfway point would be 1, 1.5, 3.5 with a length of about 3.9, so a length near 1 can only
    // come from the normalisation.
    MaterialVisitor normalised("COLOR", axis, 3, 1, 0, 1.0f, 3, true);
    material->Accept(normalised);
    normalised.Advance(0.5f);
    material->Accept(normalised);
    const std::vector<float> blended = Floats(*material, "COLOR", 3);
    const float length =
        std::sqrt(blended[0] * blended[0] + blended[1] * blended[1] + blended[2] * blended[2]);
    EXPECT_NEAR(length, 1.0f, 0.002f);
    // The inverse square root is an approximation, so it is checked against 1 / sqrt(4) = 0.5
    // within a tolerance and not for equality.
    EXPECT_NEAR(MaterialVisitor::FastInverseSqrt(4.0f), 0.5f, 0.001f);
}

TEST(MaterialTest, AbstractMaterialsDeclareAndStoreTheirDeclarations)
{
    AbstractMaterial material;
    const InputElementDesc elements[] = {InputElementDesc::Make("WORLD", FORMAT_MATRIX4X4),
                                         InputElementDesc::Make("FADE", FORMAT_R32F)};
    material.Declare(elements, 2);
    std::vector<InputElementDesc> declared;
    // The declarations come back in the order in which they were declared, so FADE is at index 1.
    material.DeclareConstants(declared);
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_STREQ(declared[1].name, "FADE");
    // Apply succeeds here with every argument null; a plain Material returns false for the same
    // call.
    EXPECT_TRUE(material.Apply(nullptr, nullptr, nullptr, nullptr));
    Common::CAssertCapture asserts;
    // No texture has been added yet, so even index 0 is out of range: the call asserts and gives
    // null.
    EXPECT_EQ(material.GetTexture(0), nullptr);
    EXPECT_TRUE(asserts.Contains("TArray Index out of range"));
    Texture glow, other;
    glow.m_desc.SetName("GLOW");
    other.m_desc.SetName("GLOW");
    material.AddTexture(&glow);
    MaterialTextureVisitor swap(&other);
    // The texture visitor works on abstract materials too: it finds GLOW by name and exchanges
    // slot 0.
    material.Accept(swap);
    EXPECT_EQ(material.GetTexture(0), &other);

    const Bytes bytes = SerialTest::WriteBytes(material);
    // A 4-byte count, an 8-byte array id, then 44 bytes for each declaration: 32 for the name and
    // three 4-byte numbers. That makes 100 bytes and leaves no room for the texture, which is not
    // stored.
    ASSERT_EQ(bytes.size(), 4u + 8u + 2 * 44u);
    EXPECT_EQ(bytes[0], 2);
    AbstractMaterial read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    ASSERT_EQ(read.GetDeclarations().Count(), 2);
    EXPECT_EQ(read.GetDeclarations()[0].format, int32_t(FORMAT_MATRIX4X4));
}

// These cases go through a renderer and real draws, which the base fixture provides.
class MaterialDrawTest : public DrawFixture
{
};

TEST_F(MaterialDrawTest, ConstantsReachTheBufferThroughCommandsAndExtrasAreLeftOut)
{
    HeldMaterial material;
    // SCALE comes first here, so COLOR lies at offset 4 in the material but at 0 in the property's
    // buffer. A plain block copy would put the values in the wrong place; the constants have to be
    // matched by name.
    const InputElementDesc elements[] = {InputElementDesc::Make("SCALE", FORMAT_R32F),
                                         InputElementDesc::Make("COLOR", FORMAT_A32B32G32R32F)};
    material->CreateStreamBuffer(elements, 2);
    const float colour[4] = {1, 2, 3, 4};
    material->SetVec4("COLOR", colour);
    const float scale = 0.5f;
    material->GetStreamBuffer().SetValue("SCALE", &scale, 1, 0);
    // The property's buffer is laid out by another modifier: COLOR then an own value, no SCALE.
    ValueModifier* layout = MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({0, 0, 0, 0})},
                                          {"OWN", FORMAT_R32F, 0, FloatBytes({7})}});
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {layout});
    // The layout modifier is already in the property. The material joins it as a second modifier,
    // and its COLOR replaces the zeros that the first one supplies.
    draw->m_property.AddModifier(material.material);
    Common::CAssertCapture asserts;
    m_renderer.ApplyProperty(&draw->m_property, draw, nullptr, 0, nullptr, false, false, 0);
    float written[5] = {};
    std::memcpy(written, draw->m_property.GetConstantBuffer()->GetSystemData(), sizeof(written));
    // The first four floats are the material's COLOR. The fifth is still the 7 of OWN, for which
    // the material has no constant.
    EXPECT_EQ(std::vector<float>(written, written + 5), (std::vector<float>{1, 2, 3, 4, 7}));
    EXPECT_EQ(asserts.Count(), 0u);
    // Copy commands are looked up by the layout of the target buffer. Only COLOR exists on both
    // sides, so there is one command; SCALE is left out without an assertion.
    const BufferCommandArray* commands = material->FindCommands(draw->m_property.GetConstantLayout());
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->GetCount(), 1u);
    // A material without constants has nothing to run.
    Material bare;
    // Only the layout is filled in, which is enough for a material without constants to succeed.
    // With no block at all, Apply asserts and returns false.
    PropertyBufferBlock block{nullptr, draw->m_property.GetConstantLayout(), nullptr, 0};
    EXPECT_TRUE(bare.Apply(nullptr, &block, nullptr, nullptr));
    EXPECT_FALSE(bare.Apply(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(asserts.Contains("Buffer NULL in Material Property Modifier : "));
}

TEST_F(MaterialDrawTest, ImmediateDrawsAndViewportsWriteTheViewportConstants)
{
    HeldMaterial material;
    const InputElementDesc elements[] = {
        InputElementDesc::Make("VIEWPORTOFFSET", FORMAT_G32R32F),
        InputElementDesc::Make("VIEWPORTOFFSETSCALE", FORMAT_A32B32G32R32F),
        InputElementDesc::Make("SCREENSIZE", FORMAT_G32R32F),
        InputElementDesc::Make("QUADVIEWPORTOFFSETSCALE", FORMAT_A32B32G32R32F)};
    material->CreateStreamBuffer(elements, 4);
    Platform::Gpu::EffectDesc desc;
    desc.techniques.push_back(Technique("Default", {"P0"}, {}));
    Shader* shader = MakeShader("Quad", desc);
    DrawGeometry* draw = MakeDraw(MakeGeometry(), shader, {material.material});
    const float width = float(m_renderer.GetPresentParameters().width);
    const float height = float(m_renderer.GetPresentParameters().height);
    // {top, left, bottom, right}
    m_renderer.SetViewport(0.0f, 0.25f, 0.5f, 1.0f);
    const uint32_t changes = material->GetChangeCount();
    m_renderer.RenderImmediate(draw, nullptr);
    EXPECT_GT(material->GetChangeCount(), changes);
    // Half a pixel of the full render size; the smaller viewport does not change it.
    EXPECT_EQ(Floats(*material, "VIEWPORTOFFSET", 2), (std::vector<float>{0.5f / width, 0.5f / height}));
    // The order differs from that of SetViewport: left 0.25, top 0, then the width 1 - 0.25 = 0.75
    // and the height 0.5 - 0 = 0.5.
    EXPECT_EQ(Floats(*material, "VIEWPORTOFFSETSCALE", 4), (std::vector<float>{0.25f, 0.0f, 0.75f, 0.5f}));
    // The viewport in pixels. At 800 by 600, for example, it would be 600 by 300.
    EXPECT_EQ(Floats(*material, "SCREENSIZE", 2), (std::vector<float>{width * 0.75f, height * 0.5f}));
    EXPECT_EQ(Floats(*material, "QUADVIEWPORTOFFSETSCALE", 4),
              (std::vector<float>{0.25f, 0.0f, 0.75f, 0.5f}));
    // Unchanged, an immediate draw leaves the material as it is.
    const uint32_t after = material->GetChangeCount();
    m_renderer.RenderImmediate(draw, nullptr);
    EXPECT_EQ(material->GetChangeCount(), after);
    // A screen property's first material follows every viewport.
    m_renderer.SetScreenProperty(&draw->m_property);
    // No draw follows, so SetViewport itself must have written the constants checked next.
    m_renderer.SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Floats(*material, "VIEWPORTOFFSETSCALE", 4), (std::vector<float>{0, 0, 1, 1}));
    // Detaches the property while the draw and the material still exist, so the renderer is not
    // left pointing at them after the test.
    m_renderer.SetScreenProperty(nullptr);
}

// A render thread on no device: the reading bucket's owner.
class MaterialFileTest : public ::testing::Test
{
protected:
    // Fill and Read both use this one bucket, which is why a texture read from a stream can be the
    // same object as the one that was written.
    Bucket* GetBucket() { return m_thread.GetDefaultBucket(); }
    bool Read(Material& material, const Bytes& bytes, int32_t swap = 0)
    {
        // The stream takes a writable pointer, so it gets its own copy and the caller's bytes stay
        // as they were.
        Bytes copy = bytes;
        IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        SerializationManager manager;
        // Must come before the read: the stream holds only path, name and flag of a texture, and
        // the bucket turns these into texture objects.
        manager.SetBucket(GetBucket());
        return manager.SerializeRoot(material, &stream, 0, swap);
    }
    // The material of the pinned stream: SCALE = 0.5 and a DIFFUSE texture.
    void Fill(Material& material)
    {
        const InputElementDesc element = InputElementDesc::Make("SCALE", FORMAT_R32F);
        material.CreateStreamBuffer(&element, 1);
        const float scale = 0.5f;
        material.GetStreamBuffer().SetValue("SCALE", &scale, 1, 0);
        TextureDesc desc("3d/t.dds", "DIFFUSE");
        // This flag is the single byte that closes each texture entry in Pinned.
        desc.SetFlag(1);
        material.AddTexture(GetBucket()->GetTexture(desc));
    }
    // A stored text is a 32-bit length that includes the closing zero, followed by the characters
    // and that zero: DIFFUSE is stored as the number 8 and 8 bytes.
    static void PutText(Bytes& bytes, const char* text)
    {
        SerialTest::Put32(bytes, uint32_t(std::strlen(text) + 1));
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    }
    // Builds the stream by hand, independently of the writer. dataSize is only the declared size;
    // four bytes of data follow whatever it says, so a test can declare a wrong one. The texture
    // count comes after the data and, when it is 0, forms the last four bytes.
    static Bytes Pinned(uint32_t dataSize, uint32_t textureCount)
    {
        Bytes bytes;
        SerialTest::Put64(bytes, 1); // the layout's reference
        SerialTest::Put32(bytes, 1); // element count
        SerialTest::Put32(bytes, 1); // array count
        SerialTest::Put64(bytes, 2); // array id
        // The rest of the array is zero, which fills the name up to its fixed 32 bytes.
        char name[32] = "SCALE";
        bytes.insert(bytes.end(), name, name + 32);
        SerialTest::Put32(bytes, 0);
        SerialTest::Put32(bytes, FORMAT_R32F);
        SerialTest::Put32(bytes, 0);
        SerialTest::Put32(bytes, dataSize);
        SerialTest::Put32(bytes, 0x3F000000); // 0.5f
        SerialTest::Put32(bytes, textureCount);
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            PutText(bytes, "3d/t.dds");
            PutText(bytes, "DIFFUSE");
            bytes.push_back(1);
        }
        return bytes;
    }

    RenderThread m_thread;
};

TEST_F(MaterialFileTest, TheStoredFormIsPinnedAndReadIntoTheBucketsTextures)
{
    HeldMaterial material;
    Fill(*material);
    const Bytes bytes = SerialTest::WriteBytes(*material);
    // Comparing with hand-made bytes catches a format change that the writer and the reader share,
    // which a round trip alone would miss.
    EXPECT_EQ(bytes, Pinned(4, 1));
    HeldMaterial read;
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(Floats(*read, "SCALE", 1), (std::vector<float>{0.5f}));
    ASSERT_EQ(read->GetTextureCount(), 1u);
    // The same pointer, not merely an equal descriptor: the bucket returned the texture it already
    // had.
    EXPECT_EQ(read->GetTexture(0), material->GetTexture(0));
    EXPECT_STREQ(read->GetTexture(0)->m_desc.GetPath(), "3d/t.dds");
    EXPECT_EQ(read->GetTexture(0)->m_desc.GetNameCrc(), Common::Crc32String("DIFFUSE", 0xFFFFFFFFu));
    // Swapped, the value is swapped by its own width and comes back whole.
    const Bytes swapped = SerialTest::WriteBytes(*material, 1);
    EXPECT_NE(swapped, bytes);
    HeldMaterial back;
    // The reader has to be given the same swap setting as the writer.
    ASSERT_TRUE(Read(*back, swapped, 1));
    EXPECT_EQ(Floats(*back, "SCALE", 1), (std::vector<float>{0.5f}));
}

TEST_F(MaterialFileTest, ReadsRefuseWrongSizesAndCountsTheStreamCannotHold)
{
    HeldMaterial wrongSize;
    Bytes bytes = Pinned(8, 0);
    // One R32F needs 4 bytes but 8 are declared. The extra four bytes make the stream long enough
    // for the declared size, so the refusal comes from the mismatch and not from running out of
    // data.
    bytes.insert(bytes.end(), 4, 0);
    EXPECT_FALSE(Read(*wrongSize, bytes));
    EXPECT_EQ(wrongSize->GetStreamBuffer().GetLayout(), nullptr);
    HeldMaterial tooMany;
    Bytes counted = Pinned(4, 0);
    // Exchanges the closing count of 0 for 100000 with no texture entries behind it. The read has
    // to fail without leaving any texture in the material.
    counted.resize(counted.size() - 4);
    SerialTest::Put32(counted, 100000);
    EXPECT_FALSE(Read(*tooMany, counted));
    EXPECT_EQ(tooMany->GetTextureCount(), 0u);
    // Cut anywhere, a stream never reads.
    const Bytes whole = Pinned(4, 1);
    // Runs from the empty stream to one byte short of the whole, which is the only length that
    // reads. The cut is printed to name the failing length.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        HeldMaterial cutMaterial;
        EXPECT_FALSE(Read(*cutMaterial, Bytes(whole.begin(), whole.begin() + long(cut)))) << cut;
    }
}

TEST_F(MaterialFileTest, TwoThousandTexturesAreReportedAndStillRead)
{
    // 1999 is the last count without a report and 2000 the first with one. Both reads succeed, so
    // the message is a warning and not a limit.
    for (const uint32_t count : {1999u, 2000u})
    {
        SCOPED_TRACE(count);
        HeldMaterial material;
        Common::CAssertCapture asserts;
        ASSERT_TRUE(Read(*material, Pinned(4, count)));
        EXPECT_EQ(asserts.Contains("Large number of textures!"), count == 2000);
        EXPECT_EQ(material->GetTextureCount(), count);
    }
    // Every entry has the same path, name and flag, so the bucket holds one texture however often
    // the materials refer to it.
    EXPECT_EQ(GetBucket()->GetTextureCount(), 1);
}

TEST(TextureDescTest, DescriptorsStorePathNameAndFlag)
{
    TextureDesc desc("a.dds", "NORMAL");
    // The value is not part of the stored form: 9 is missing from the expected bytes, and the
    // descriptor read back has 0.
    desc.SetValue(9);
    desc.SetFlag(3);
    Bytes expected;
    SerialTest::Put32(expected, 6);
    expected.insert(expected.end(), {'a', '.', 'd', 'd', 's', 0});
    SerialTest::Put32(expected, 7);
    expected.insert(expected.end(), {'N', 'O', 'R', 'M', 'A', 'L', 0});
    expected.push_back(3);
    EXPECT_EQ(SerialTest::WriteBytes(desc), expected);
    TextureDesc read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, expected));
    EXPECT_STREQ(read.GetPath(), "a.dds");
    EXPECT_STREQ(read.GetName(), "NORMAL");
    EXPECT_EQ(read.GetFlag(), 3);
    EXPECT_EQ(read.GetValue(), 0);
    // The CRC is not in the stream either; after a read it has to come from the name.
    EXPECT_EQ(read.GetNameCrc(), Common::Crc32String("NORMAL", 0xFFFFFFFFu));
    // No name: an empty reference, CRC 0.
    TextureDesc nameless("b.dds", nullptr);
    EXPECT_EQ(nameless.GetNameCrc(), 0u);
    // Length and six characters of the path, a length field alone for the missing name, then the
    // flag byte: 15 bytes.
    EXPECT_EQ(SerialTest::WriteBytes(nameless).size(), 4u + 6u + 4u + 1u);
}
} // namespace
} // namespace RenderTest
