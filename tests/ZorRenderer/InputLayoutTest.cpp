// Input layouts: offsets, strides and ids, the shared-layout tree and its chunks, layout maps,
// and the vertex declarations built from layouts on the null device.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "Common/Assert.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/InputLayoutTree.h"

using namespace ZorRenderer;
using namespace Platform::Gpu;

namespace
{
using Elements = std::vector<InputElementDesc>;

InputLayout* SharedLayout(const Elements& elements)
{
    return InputLayoutTree::GetInstance().GetLayout(elements.data(), uint32_t(elements.size()));
}

// The expected id, worked out with zlib. Feeding the running value back in makes the result the
// checksum of all the records laid end to end.
uint32_t StandardCrc(const Elements& elements)
{
    uLong crc = crc32(0, nullptr, 0);
    for (const InputElementDesc& element : elements)
    {
        uint8_t bytes[44];
        element.ToBytes(bytes);
        crc = crc32(crc, bytes, 44);
    }
    return uint32_t(crc);
}

// Names F0, F1 and so on keep the elements distinct; each is one float of 4 bytes. Layouts of
// different counts therefore differ in both size and id.
Elements Floats(uint32_t count)
{
    Elements elements;
    for (uint32_t i = 0; i < count; ++i)
        elements.push_back(InputElementDesc::Make(("F" + std::to_string(i)).c_str(), 114));
    return elements;
}
} // namespace

TEST(InputLayoutTest, ElementRecordIsFortyFourLittleEndianBytes)
{
    const InputElementDesc element = InputElementDesc::Make("POSITION", 0x01020304, 0x0A0B0C0D, 0x11223344);
    uint8_t bytes[44];
    element.ToBytes(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "POSITION");
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // The numbers follow the name in the order semantic index, format, quantity, which differs
    // from the argument order of Make.
    const uint8_t tail[12] = {0x44, 0x33, 0x22, 0x11, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(std::vector<uint8_t>(bytes + 32, bytes + 44), std::vector<uint8_t>(tail, tail + 12));
}

TEST(InputLayoutTest, OffsetsSizesAndStride)
{
    InputLayout* layout =
        SharedLayout({InputElementDesc::Make("A", 114, 4), InputElementDesc::Make("B", 114, 0)});
    ASSERT_NE(layout, nullptr);
    // Neither variable starts at a plausible result, so a call that left them alone would be
    // noticed.
    uint32_t offset = 99;
    uint32_t size = 99;
    layout->GetOffsetAndSize("B", false, offset, size);
    EXPECT_EQ(offset, 16u);
    // B was made with quantity 0, which counts as one item: one float, 4 bytes, after the 16 bytes
    // of A.
    EXPECT_EQ(size, 4u);
    layout->GetOffsetAndSize("A", false, offset, size);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 16u);
    // With true the size is that of a single item, 4 bytes, not of all four.
    layout->GetOffsetAndSize("A", true, offset, size);
    EXPECT_EQ(size, 4u);
    layout->GetOffsetAndSize("C", false, offset, size);
    // An unknown name gives offset 0, which is also a valid offset, so a caller has to look at the
    // size to tell the two apart.
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 0u);
    layout->GetOffsetAndSize(1u, false, offset, size);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(size, 4u);
    // The stride is in bits while the size is in bytes: 20 × 8 = 160.
    EXPECT_EQ(layout->GetStride(), 160u);
    EXPECT_EQ(layout->GetSize(), 20u);
    Common::CAssertCapture asserts;
    // Index 2 is one past the last element; by index this is reported, whereas an unknown name
    // just gives zeros.
    layout->GetOffsetAndSize(2u, false, offset, size);
    EXPECT_TRUE(asserts.Contains("Invalid index for GetOffsetAndSize layout"));
}

TEST(InputLayoutTest, IdIsTheStandardChecksumOfTheRecords)
{
    const Elements ab{InputElementDesc::Make("A", 114, 4), InputElementDesc::Make("B", 114, 0)};
    const Elements ba{ab[1], ab[0]};
    InputLayout* first = SharedLayout(ab);
    InputLayout* second = SharedLayout(ba);
    EXPECT_EQ(first->GetId(), StandardCrc(ab));
    EXPECT_EQ(second->GetId(), StandardCrc(ba));
    // The order of the elements is part of the id.
    EXPECT_NE(first->GetId(), second->GetId());
    // Name checksums: register from 0, inverted.
    EXPECT_EQ(first->GetNameCrc(0), uint32_t(crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>("A"), 1)));
    EXPECT_EQ(first->GetNameCrc(1), uint32_t(crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>("B"), 1)));
}

TEST(InputLayoutTest, EqualElementsShareOneLayout)
{
    const Elements vertex{InputElementDesc::Make("POSITION", 10115), InputElementDesc::Make("TEXCOORD", 115)};
    Elements other = vertex;
    // Differs in the last letter of the name alone, which is enough for a layout of its own.
    other[1] = InputElementDesc::Make("TEXCOORE", 115);
    InputLayout* first = SharedLayout(vertex);
    EXPECT_EQ(SharedLayout(vertex), first);
    EXPECT_NE(SharedLayout(other), first);

    // A private copy is shared back into the one layout.
    InputLayout* copy =
        InputLayoutTree::GetInstance().CreateLayout(vertex.data(), 2, InputLayout::kStrideUnknown, true);
    // CreateLayout does not look for an equal layout in the tree, so the copy has its own address.
    ASSERT_NE(copy, first);
    // Share returns the layout already in the tree in place of the copy. Use its result from here
    // on, not the pointer passed in.
    EXPECT_EQ(InputLayoutTree::GetInstance().Share(copy), first);
    InputLayout* privateCopy = InputLayoutTree::GetInstance().TakePrivateCopy(
        InputLayoutTree::GetInstance().CreateLayout(vertex.data(), 2, InputLayout::kStrideUnknown, true));
    // A private copy stays apart although an equal shared layout exists and both have the same id.
    // Its owner has to free it, as is done below.
    EXPECT_NE(privateCopy, first);
    EXPECT_EQ(privateCopy->GetId(), first->GetId());
    InputLayoutTree::GetInstance().FreeLayout(privateCopy);
}

TEST(InputLayoutTest, SixtyFourElementsAreRefused)
{
    Common::CAssertCapture asserts;
    EXPECT_NE(SharedLayout(Floats(63)), nullptr);
    // Checked between the two calls, so that the message can only come from the 64th element.
    EXPECT_FALSE(asserts.Contains("Increase array size"));
    EXPECT_EQ(SharedLayout(Floats(64)), nullptr);
    EXPECT_TRUE(asserts.Contains("Increase array size"));
    // The limit holds for CreateLayout as well, not only for the lookup through GetLayout.
    EXPECT_EQ(InputLayoutTree::GetInstance().CreateLayout(Floats(64).data(), 64, InputLayout::kStrideUnknown,
                                                          false),
              nullptr);
}

TEST(InputLayoutTest, ChunksGoWithTheirLastLayout)
{
    InputLayoutTree& tree = InputLayoutTree::GetInstance();
    const Elements elements = Floats(63);
    const auto create = [&]
    { return tree.CreateLayout(elements.data(), 63, InputLayout::kStrideUnknown, false); };
    const int chunksAtStart = tree.GetChunkCount();
    // The space one layout uses in a chunk: its own allocation and 16 bytes more.
    const uint32_t taken = uint32_t(InputLayout::GetAllocationSize(63)) + 16;
    const uint32_t perChunk = BufferChunk::kDataSize / taken;
    // Layouts made before may have left a current chunk with room: it is filled first, and the
    // layout that opens a chunk of its own starts the test.
    std::vector<InputLayout*> fillers;
    // A chunk whose used space is exactly one layout has just been opened by that layout. Until
    // then the new layouts are kept as fillers, because freeing them early could take away the
    // chunk being filled.
    InputLayout* opener = create();
    while (opener->GetChunk()->GetUsed() != taken)
    {
        fillers.push_back(opener);
        opener = create();
    }
    // The opener's chunk is already counted, so it is taken off again to get the number before it.
    const int chunksBefore = tree.GetChunkCount() - 1;
    std::vector<InputLayout*> layouts = {opener};
    // Starts at 1, as the opener is the first of the perChunk layouts.
    for (uint32_t i = 1; i < perChunk; ++i)
        layouts.push_back(create());
    BufferChunk* first = layouts.front()->GetChunk();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUsed(), perChunk * taken);
    EXPECT_EQ(first->GetLiveCount(), perChunk);
    // Layouts must stay on 16-byte boundaries within the chunk.
    for (InputLayout* layout : layouts)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(layout) % 16, 0u);
    // The next one does not fit: a new current chunk.
    InputLayout* next = create();
    EXPECT_NE(next->GetChunk(), first);
    // Two more than before: the full chunk and the one opened by next.
    EXPECT_EQ(tree.GetChunkCount(), chunksBefore + 2);
    for (InputLayout* layout : layouts)
        tree.FreeLayout(layout);
    // Freeing the last of its layouts removes the full chunk, although it is no longer the current
    // one.
    EXPECT_EQ(tree.GetChunkCount(), chunksBefore + 1);
    tree.FreeLayout(next);
    EXPECT_EQ(tree.GetChunkCount(), chunksBefore);
    // When the current chunk goes, the tree must forget it too, or the next layout would be placed
    // in freed memory.
    EXPECT_EQ(tree.GetCurrentChunk(), nullptr);
    for (InputLayout* layout : fillers)
        tree.FreeLayout(layout);
    EXPECT_LE(tree.GetChunkCount(), chunksAtStart) << "the fillers' chunk goes with its last layout";
}

TEST(InputLayoutTest, ReleasingAMapReturnsNestedMapsAndEntries)
{
    InputLayout* a = SharedLayout(Floats(1));
    InputLayout* b = SharedLayout(Floats(2));
    // The counters cover all maps, not just this test's, so only the differences from here on are
    // meaningful.
    const size_t maps = InputLayoutMap::GetMapsInUse();
    const size_t data = InputLayoutMap::GetDataInUse();
    InputLayoutMap* map = InputLayoutMap::Create();
    InputLayoutMapData* entry = map->Add(a);
    EXPECT_EQ(map->Find(a), entry);
    EXPECT_EQ(map->FindById(a->GetId()), entry);
    EXPECT_EQ(map->Find(b), nullptr);
    InputLayoutMapData* nested = entry->AddNested(b);
    EXPECT_EQ(entry->FindNested(b), nested);
    // The same layout may appear again at a deeper level; it gets an entry of its own there.
    nested->AddNested(a);
    // Three maps: the outer one, the one under its entry for a, and the one under the nested entry
    // for b. Each holds one entry, hence three entries as well.
    EXPECT_EQ(InputLayoutMap::GetMapsInUse(), maps + 3);
    EXPECT_EQ(InputLayoutMap::GetDataInUse(), data + 3);
    // Releasing the outer map must reach both nested levels. The null release after it has no
    // effect on the counts.
    InputLayoutMap::Release(map);
    InputLayoutMap::Release(nullptr);
    EXPECT_EQ(InputLayoutMap::GetMapsInUse(), maps);
    EXPECT_EQ(InputLayoutMap::GetDataInUse(), data);
}

namespace
{
class VertexDeclarationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The null system has to be in place before Init, which creates the device from it.
        m_settings = RenderTest::UseNullSystem(m_renderer);
        RendererInitDesc desc;
        desc.width = 64;
        desc.height = 64;
        ASSERT_TRUE(m_renderer.Init(desc));
    }
    // Returns a reference, so a missing declaration yields a static empty list. The cast relies on
    // the null system chosen in SetUp.
    const std::vector<VertexElement>& Declaration(DeclarationHandle handle)
    {
        const auto* elements = static_cast<NullGpuDevice*>(m_renderer.GetDevice())->GetDeclaration(handle);
        EXPECT_NE(elements, nullptr);
        static const std::vector<VertexElement> s_none;
        return elements ? *elements : s_none;
    }

    Renderer m_renderer;
    // Shared, so the trace can still be read after the renderer has been released.
    std::shared_ptr<NullGpuSettings> m_settings;
};
} // namespace

TEST_F(VertexDeclarationTest, MatrixElementsTakeFourRegistersEach)
{
    InputLayout* layout = SharedLayout({InputElementDesc::Make("WORLD", 20002, 2)});
    const DeclarationHandle handle = m_renderer.GetVertexDeclaration(&layout, 1, nullptr);
    ASSERT_NE(handle, 0u);
    const auto& elements = Declaration(handle);
    // Two matrices of four registers make eight elements, and the end marker is the ninth.
    ASSERT_EQ(elements.size(), 9u);
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(elements[i].stream, 0u);
        EXPECT_EQ(elements[i].offset, i * 16);
        EXPECT_EQ(elements[i].type, DECLTYPE_FLOAT4);
        // WORLD is no vertex usage of its own, so the registers become texture coordinates
        // numbered 0 to 7.
        EXPECT_EQ(elements[i].usage, DECLUSAGE_TEXCOORD);
        EXPECT_EQ(elements[i].usageIndex, i);
    }
    EXPECT_EQ(elements[8].stream, 0xFFu);
    EXPECT_EQ(elements[8].type, DECLTYPE_UNUSED);
    // In bits: eight registers of 16 bytes are 128 bytes.
    EXPECT_EQ(layout->GetStride(), 1024u);
}

TEST_F(VertexDeclarationTest, StreamsNumberInOrderAndInstanceUsagesStartAtThree)
{
    InputLayout* vertex =
        SharedLayout({InputElementDesc::Make("POSITION", 10115), InputElementDesc::Make("NORMAL", 10115)});
    InputLayout* colour = SharedLayout({InputElementDesc::Make("COLOR", 32)});
    InputLayout* instance =
        SharedLayout({InputElementDesc::Make("TEXCOORD", 116), InputElementDesc::Make("POSITION", 10115)});
    InputLayout* streams[2] = {vertex, colour};
    const DeclarationHandle handle = m_renderer.GetVertexDeclaration(streams, 2, instance);
    const auto& elements = Declaration(handle);
    // Two elements from the first stream, one from the second, two from the instance layout, and
    // the end marker.
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(elements[0].usage, DECLUSAGE_POSITION);
    EXPECT_EQ(elements[1].usage, DECLUSAGE_NORMAL);
    EXPECT_EQ(elements[1].offset, 12u);
    EXPECT_EQ(elements[2].stream, 1u);
    EXPECT_EQ(elements[2].type, DECLTYPE_D3DCOLOR);
    // The instance layout takes the stream number after the last vertex stream.
    EXPECT_EQ(elements[3].stream, 2u);
    EXPECT_EQ(elements[3].usage, DECLUSAGE_TEXCOORD);
    // Starting at 3 keeps instance data apart from the vertex data: both have a POSITION here,
    // with usage index 3 for the instance.
    EXPECT_EQ(elements[3].usageIndex, 3u);
    EXPECT_EQ(elements[4].usage, DECLUSAGE_POSITION);
    EXPECT_EQ(elements[4].usageIndex, 3u);
    EXPECT_EQ(elements[4].offset, 16u);

    // Equal layouts find the declaration again; another instance layout makes another.
    const size_t created = m_settings->CountTraced("CreateVertexDeclaration");
    EXPECT_EQ(m_renderer.GetVertexDeclaration(streams, 2, instance), handle);
    EXPECT_EQ(m_settings->CountTraced("CreateVertexDeclaration"), created);
    EXPECT_NE(m_renderer.GetVertexDeclaration(streams, 2, nullptr), handle);
    // With no streams and no instance layout there is nothing to declare, and the handle is 0.
    EXPECT_EQ(m_renderer.GetVertexDeclaration(nullptr, 0, nullptr), 0u);

    m_renderer.Release();
    // One for the declaration with the instance layout and one for that without; the repeated and
    // the empty request added none.
    EXPECT_EQ(m_settings->CountTraced("ReleaseVertexDeclaration"), 2u);
}

TEST_F(VertexDeclarationTest, MoreThanTwentyThreeElementsAreRefused)
{
    Common::CAssertCapture asserts;
    // 23 elements and the end marker fill 24 places, so this is the largest declaration that
    // passes.
    InputLayout* fits = SharedLayout(Floats(23));
    EXPECT_NE(m_renderer.GetVertexDeclaration(&fits, 1, nullptr), 0u);
    EXPECT_FALSE(asserts.Contains("Too much element in vertex declaration ! should be < 24"));
    InputLayout* tooMany = SharedLayout(Floats(24));
    EXPECT_EQ(m_renderer.GetVertexDeclaration(&tooMany, 1, nullptr), 0u);
    EXPECT_TRUE(asserts.Contains("Too much element in vertex declaration ! should be < 24"));
    // Across streams too.
    InputLayout* twelve = SharedLayout(Floats(12));
    InputLayout* streams[2] = {twelve, twelve};
    // Each layout alone is well within the limit; it is their sum of 24 that is refused.
    EXPECT_EQ(m_renderer.GetVertexDeclaration(streams, 2, nullptr), 0u);
}

TEST_F(VertexDeclarationTest, ElementWithoutAVertexTypeAddsNothing)
{
    Common::CAssertCapture asserts;
    InputLayout* layout =
        SharedLayout({InputElementDesc::Make("POSITION", 10115), InputElementDesc::Make("DEPTH", 75),
                      InputElementDesc::Make("TEXCOORD", 115)});
    const auto& elements = Declaration(m_renderer.GetVertexDeclaration(&layout, 1, nullptr));
    EXPECT_TRUE(asserts.Contains("Unsupported type on DX9"));
    // POSITION, TEXCOORD and the end marker; DEPTH is reported and left out, but the rest of the
    // declaration is still made.
    ASSERT_EQ(elements.size(), 3u);
    // TEXCOORD follows directly on the 12 bytes of POSITION, so the element left out takes up no
    // space in the offsets either.
    EXPECT_EQ(elements[1].offset, 12u);
}
