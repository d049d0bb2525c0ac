// The stored form of properties: the bytes of the fields, modifiers made by class id, the
// heap list, the shader from the reading bucket, the material packs applied after a read, the
// references on modifiers and buffers, refusals of damaged streams, and the skip-mode write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/ParameterBlock.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/Shader.h"

namespace RenderTest
{
namespace
{
using SerialTest::Bytes;
using namespace ZorRenderer;
using namespace Platform::Gpu;

// A property followed by a number that must read 7: a later field that can fail the run.
struct PropertyAndCheck
{
    Property property;
    uint32_t check = 7;
    void Serialize(Serializer serializer)
    {
        // The property goes first, so the four bytes of the check end the stream and a wrong check
        // is found only after the whole property has been read.
        property.Serialize(serializer);
        serializer.SerializeUInt(&check);
        // Only a read judges the number; a write stores whatever check holds.
        if (serializer.IsReading() && check != 7)
            serializer.Fail("the check after the property is not 7");
    }
};

// Writing and reading go through two different buckets, so the bucket of a shader that was read
// tells which side it came from. Materials made with Held keep one reference of the test's own
// until TearDown, and the reference counts expected below include it.
class PropertySerializeTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_library = m_thread->CreateMaterialLibrary();
        m_writer = m_thread->CreateBucket("Writer");
        m_reader = m_thread->CreateBucket("Reader");
    }
    void TearDown() override
    {
        // Gives back the one reference that Held took on each material, before the buckets and the
        // base fixture go.
        for (Material* material : m_held)
            material->Release();
        m_thread->DeleteBucket(m_writer);
        m_thread->DeleteBucket(m_reader);
        RenderThreadFixture::TearDown();
    }
    // Makes a material that the test owns through m_held. Without a name it gets no stream buffer,
    // which is the empty material that PinnedProperty describes; with a name it holds a single
    // R32F value, 4 bytes of data.
    Material* Held(const char* name = nullptr, float value = 0)
    {
        auto* material = new Material();
        material->AddRef();
        if (name)
        {
            const InputElementDesc element = InputElementDesc::Make(name, FORMAT_R32F);
            material->CreateStreamBuffer(&element, 1);
            material->GetStreamBuffer().SetValue(name, &value, 1, 0);
        }
        m_held.push_back(material);
        return material;
    }
    // Serializes the root with the writer's bucket, then turns the same stream round to reading
    // and copies out what was stored. A caller may pass its own stream, as the skip-mode test
    // does; otherwise a local one is used.
    template <typename Root> Bytes Write(Root& root, IOSTreamMemory* counting = nullptr)
    {
        IOSTreamMemory own;
        IOSTreamMemory& stream = counting ? *counting : own;
        stream.OpenWrite(nullptr);
        SerializationManager manager;
        manager.SetBucket(m_writer);
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns bytes.
        EXPECT_TRUE(manager.SerializeRoot(root, &stream));
        stream.SwitchToReading();
        Bytes bytes(size_t(stream.GetSize()));
        if (!bytes.empty())
            stream.Read(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    // Returns the manager's verdict without checking it, since some tests need the refusal. The
    // stream works on a copy, so the caller's bytes can be read again or altered for a second
    // attempt.
    template <typename Root> bool Read(Root& root, const Bytes& bytes)
    {
        Bytes copy = bytes;
        IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        SerializationManager manager;
        manager.SetBucket(m_reader);
        return manager.SerializeRoot(root, &stream);
    }
    // A property of materials, shaded by "Mesh;A=1" with the defines flag 1.
    void Fill(Property& property, std::initializer_list<Material*> materials, uint32_t pack)
    {
        // The order of the list becomes the order of the modifiers, and so their order in the
        // stream.
        for (Material* material : materials)
            property.AddModifier(material);
        property.SetShader(m_writer->GetShader("Mesh", "A=1", 1));
        property.SetMaterialPackKey(pack);
    }
    static void PutText(Bytes& bytes, const char* text)
    {
        SerialTest::Put32(bytes, uint32_t(std::strlen(text) + 1));
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    }
    // Releases the property on the render thread, which owns the renderer.
    void Release(Property& property)
    {
        m_thread->AddWork(MakeRenderWork([this, &property] { property.Release(m_renderer); }));
        // The work refers to the property by reference and callers pass locals, so the work must
        // have run before this returns.
        Flush();
    }
    // A snapshot of plain pointers that takes no references: use it only while the property still
    // holds its modifiers.
    static std::vector<PropertyModifier*> Modifiers(const Property& property)
    {
        std::vector<PropertyModifier*> list;
        for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
            list.push_back(property.GetModifier(i));
        return list;
    }

    MaterialLibrary* m_library = nullptr;
    Bucket* m_writer = nullptr;
    Bucket* m_reader = nullptr;
    std::vector<Material*> m_held;
};

// The stream of a property of one empty material, "Mesh;A=1" flag 1 and the given pack key,
// with the in-place count given.
Bytes PinnedProperty(uint32_t pack, int32_t inPlaceCount = 1, uint32_t classId = Material::StaticClassId())
{
    // Written out by hand so that the expected form does not depend on the serializer. The
    // defaults give 199 bytes: 125 up to and including the in-place count, 14 for the shader, 56
    // for the material with the empty entries, and 4 for the pack key.
    Bytes bytes;
    SerialTest::Put32(bytes, 0xFFFFFFFFu); // step mask
    bytes.push_back(0);                    // unique
    for (int i = 0; i < 3; ++i)
        SerialTest::Put64(bytes, 0); // buffers
    // A nonzero word marks the entry as filled. With the nine zeros after it there are ten
    // in-place entries, which is why eleven modifiers need the heap.
    SerialTest::Put64(bytes, 1);     // the material
    for (int i = 1; i < 10; ++i)
        SerialTest::Put64(bytes, 0);
    SerialTest::Put32(bytes, 0); // heap count
    SerialTest::Put64(bytes, 0); // heap array
    // The cast keeps the bits, so -1 goes in as 0xFFFFFFFF, and Property::kOnHeap can be passed
    // the same way.
    SerialTest::Put32(bytes, uint32_t(inPlaceCount));
    // The length counts the terminating zero: eight characters of "Mesh;A=1" plus one.
    SerialTest::Put32(bytes, 9);
    for (const char c : std::string("Mesh;A=1"))
        bytes.push_back(uint8_t(c));
    bytes.push_back(0);
    bytes.push_back(1); // defines flag
    // The material: class id, no layout, no data, no textures; then the class id 0 of each
    // empty entry.
    SerialTest::Put32(bytes, classId);
    SerialTest::Put64(bytes, 0);
    SerialTest::Put32(bytes, 0);
    SerialTest::Put32(bytes, 0);
    for (int i = 1; i < 10; ++i)
        SerialTest::Put32(bytes, 0);
    // The pack key comes last, so a stream that loses its final two bytes still holds the complete
    // material and breaks off inside this number.
    SerialTest::Put32(bytes, pack);
    return bytes;
}

// Compares the whole byte vector, so a change in the order, the width or the default of a stored
// field fails here. Key 5 is only a number in this test: no pack is registered for it, and the
// write stores it as it is.
TEST_F(PropertySerializeTest, TheStoredFormIsPinnedInBytes)
{
    Property property;
    Fill(property, {Held()}, 5);
    EXPECT_EQ(Write(property), PinnedProperty(5));
}

// Reads the handmade bytes rather than the output of Write, so a mistake shared by both directions
// could not hide here.
TEST_F(PropertySerializeTest, AReadPropertyGetsItsShaderFromTheReadingBucketAndItsPack)
{
    Material* moss = Held("MOSS", 2);
    m_library->AddMaterial("Moss", moss);
    // The pack refers to the material by the key of its name, and 5 is the pack key in the stream
    // read below.
    m_library->AddToPack(5, MaterialLibrary::GetKey("Moss"));
    Property read;
    ASSERT_TRUE(Read(read, PinnedProperty(5)));
    Shader* shader = read.GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetBucket(), m_reader);
    EXPECT_EQ(shader->GetFullName(), "Mesh;A=1");
    EXPECT_EQ(shader->GetDefinesFlag(), 1);
    // One modifier came from the stream and one from pack 5, which is applied after the stored
    // ones.
    ASSERT_EQ(read.GetModifierCount(), 2u);
    EXPECT_EQ(read.GetModifier(0)->GetClassId(), Material::StaticClassId());
    // The read material is held by the property alone; the pack's by library, test and property.
    EXPECT_EQ(read.GetModifier(0)->GetReferenceCount(), 1);
    EXPECT_EQ(read.GetModifier(1), moss);
    EXPECT_EQ(moss->GetReferenceCount(), 3);
    // All ones is the invalidated key, the same value PropertyTest sees after its modifier list
    // changes, so the next check finds the key changed.
    EXPECT_EQ(read.GetLastKey(), ~uint64_t(0));
    EXPECT_TRUE(read.HasTextureSetChanged());
    Release(read);
    // The property's reference is gone, 3 - 1 = 2, which leaves those of the library and the test.
    EXPECT_EQ(moss->GetReferenceCount(), 2);
}

TEST_F(PropertySerializeTest, PackKeysChooseNoPackTheKeyedOneOrTheShadersOwn)
{
    Material* byId = Held("ID", 1);
    Material* byName = Held("NAME", 2);
    m_library->AddMaterial("Mesh;A=1", byId);
    m_library->AddMaterial("Mesh", byName);
    // The shader pack is looked up by shader id. It can find a material registered as "Mesh;A=1"
    // only because both functions give the same number for that text.
    ASSERT_EQ(MaterialLibrary::GetKey("Mesh;A=1"), Shader::GenerateShaderId("Mesh", "A=1"));
    const struct
    {
        uint32_t pack;
        std::vector<PropertyModifier*> added;
    } cases[] = {{Property::kNoPack, {}},
                 {Property::kShaderPack, {byId}},
                 {MaterialLibrary::GetKey("Mesh"), {byName}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        Property read;
        ASSERT_TRUE(Read(read, PinnedProperty(c.pack)));
        std::vector<PropertyModifier*> modifiers = Modifiers(read);
        // The first modifier is the material from the stream; without it the list holds just what
        // the pack added.
        modifiers.erase(modifiers.begin());
        EXPECT_EQ(modifiers, c.added);
        Release(read);
    }
    // Without the pack of the shader's id, the pack of its name.
    m_library->Clear();
    m_library->AddMaterial("Mesh", byName);
    Property read;
    ASSERT_TRUE(Read(read, PinnedProperty(Property::kShaderPack)));
    EXPECT_EQ(read.GetModifier(1), byName);
    Release(read);
}

// Ten entries fit in place, so the eleventh modifier moves the list to the heap. Each material
// carries its own index as its value, which makes a swapped or repeated entry visible.
TEST_F(PropertySerializeTest, ElevenModifiersComeBackOnTheHeapInOrder)
{
    Property property;
    std::vector<float> values;
    for (int i = 0; i < 11; ++i)
    {
        property.AddModifier(Held("V", float(i)));
        values.push_back(float(i));
    }
    // No pack may add to the list, so the count read back is exactly the eleven that were written.
    property.SetMaterialPackKey(Property::kNoPack);
    const Bytes bytes = Write(property);
    Property read;
    ASSERT_TRUE(Read(read, bytes));
    // On the heap this field holds the marker kOnHeap and no longer a number of modifiers;
    // GetModifierCount still gives the true count.
    EXPECT_EQ(read.GetInPlaceCount(), Property::kOnHeap);
    ASSERT_EQ(read.GetModifierCount(), 11u);
    for (uint32_t i = 0; i < 11; ++i)
    {
        auto* material = static_cast<Material*>(read.GetModifier(i));
        // Starts at a value that none of the materials holds, so a lookup that writes nothing
        // cannot pass.
        float value = -1;
        material->GetStreamBuffer().GetValue("V", &value, 1, 0);
        EXPECT_EQ(value, values[i]);
        EXPECT_EQ(material->GetReferenceCount(), 1);
    }
    // A shader-less property keeps none.
    EXPECT_EQ(read.GetShader(), nullptr);
    Release(read);
    Release(property);
}

TEST_F(PropertySerializeTest, DamagedStreamsAreRefusedAndLeaveThePropertyEmpty)
{
    // The count says the list is on the heap, while the heap count is 0 and the first in-place
    // entry is filled: the two contradict each other.
    Bytes heapAndInPlace = PinnedProperty(5, Property::kOnHeap);
    Bytes cut = PinnedProperty(5);
    // Takes half of the pack key away. The failure comes after the material was read, so the read
    // has to undo work already done.
    cut.resize(cut.size() - 2);
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {{"in-place count 12", PinnedProperty(5, 12)},
                 {"in-place count -1", PinnedProperty(5, -1)},
                 {"in place and on the heap", heapAndInPlace},
                 {"unknown class id", PinnedProperty(5, 1, 0x1234567u)},
                 {"cut", cut}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Property read;
        // No Release follows, because a refused read must leave the property with nothing to give
        // back.
        EXPECT_FALSE(Read(read, c.bytes));
        EXPECT_EQ(read.GetModifierCount(), 0u);
        EXPECT_EQ(read.GetShader(), nullptr);
    }
}

TEST_F(PropertySerializeTest, EntriesWithoutAModifierAreDropped)
{
    // The count claims three entries but only the first is filled, so the read closes the list up
    // and the in-place count becomes 1.
    Bytes bytes = PinnedProperty(Property::kNoPack, 3);
    Property read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.GetModifierCount(), 1u);
    EXPECT_EQ(read.GetInPlaceCount(), 1);
    Release(read);
}

// Here the property itself reads without error and the run fails afterwards, at the check, so the
// property must still come back empty.
TEST_F(PropertySerializeTest, ALaterFailureOfTheRunUndoesTheRead)
{
    Material* moss = Held("MOSS", 2);
    m_library->AddMaterial("Moss", moss);
    m_library->AddToPack(5, MaterialLibrary::GetKey("Moss"));
    PropertyAndCheck root;
    Fill(root.property, {Held("A", 1)}, 5);
    Bytes bytes = Write(root);
    // A reference into the vector, used twice: 8 spoils the stream and 7 repairs it. The bytes
    // must not be resized in between.
    uint8_t& check = bytes[bytes.size() - 4]; // the low byte of the check after the property
    check = 8;
    PropertyAndCheck read;
    EXPECT_FALSE(Read(read, bytes));
    EXPECT_EQ(read.property.GetModifierCount(), 0u);
    // Only the library and the test hold the pack's material; the failed run left no reference on
    // it.
    EXPECT_EQ(moss->GetReferenceCount(), 2);
    check = 7;
    PropertyAndCheck good;
    ASSERT_TRUE(Read(good, bytes));
    // The same bytes with the check repaired give the stored material and the one from pack 5.
    EXPECT_EQ(good.property.GetModifierCount(), 2u);
    Release(good.property);
    Release(root.property);
}

TEST_F(PropertySerializeTest, BuffersAreReadWithOneCountAndUniquePropertiesStoreNone)
{
    for (const bool unique : {false, true})
    {
        SCOPED_TRACE(unique);
        Property property;
        Fill(property, {Held("A", 1)}, Property::kNoPack);
        // The buffers must exist before the write, or the unique case would prove nothing by
        // storing none.
        property.Init();
        if (unique)
            property.SetUnique();
        ASSERT_NE(property.GetConstantBuffer(), nullptr);
        Property read;
        ASSERT_TRUE(Read(read, Write(property)));
        EXPECT_EQ(read.IsUnique(), unique);
        if (unique)
            EXPECT_EQ(read.GetConstantBuffer(), nullptr);
        else
        {
            ASSERT_NE(read.GetConstantBuffer(), nullptr);
            // The read made a buffer of its own and does not share the one of the property that
            // was written; its single reference belongs to the new property.
            EXPECT_NE(read.GetConstantBuffer(), property.GetConstantBuffer());
            EXPECT_EQ(read.GetConstantBuffer()->GetReferenceCount(), 1);
            // The material declares one R32F value, so the constant buffer is 4 bytes long.
            EXPECT_EQ(read.GetConstantBuffer()->m_size, 4u);
        }
        EXPECT_EQ(read.GetDynamicBuffer(), nullptr);
        Release(read);
        Release(property);
    }
}

TEST_F(PropertySerializeTest, ASkipModeWriteDeletesTheParameterBlocksFirst)
{
    Property property;
    Fill(property, {Held("A", 1)}, Property::kNoPack);
    property.Init();
    InputLayoutMapData* entry = property.GetDeviceMap()->Add(property.GetConstantLayout());
    ASSERT_NE(entry, nullptr);
    // The block is hung on the entry by hand, so its disappearance can be seen without drawing
    // anything.
    entry->payload = ParameterBlock::Take();
    ASSERT_NE(entry->payload, nullptr);
    // The true selects skip mode; only the effect on the parameter block matters here, so the
    // returned bytes are ignored.
    IOSTreamMemory counting(true);
    Write(property, &counting);
    // The deletion is a release-queue work: it runs after the frame's render works.
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    // The entry itself stays in the device map; only its payload has been taken away.
    EXPECT_EQ(entry->payload, nullptr);
    Release(property);
}
} // namespace
} // namespace RenderTest
