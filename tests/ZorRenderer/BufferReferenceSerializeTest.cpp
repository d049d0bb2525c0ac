// The stored form of buffer references: the fields and layout in bytes, the contents read
// back from the device when saving and uploaded through the render thread when loading, the
// byte order of swapped contents, and contents or sizes the stream cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "BufferTestSupport.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"

using namespace ZorRenderer;
using namespace RenderTest;
using SerialTest::Bytes;

namespace
{
InputLayout* Shared(const char* name, int32_t format, uint32_t quantity)
{
    const InputElementDesc element = InputElementDesc::Make(name, format, quantity);
    return InputLayoutTree::GetInstance().GetLayout(&element, 1);
}

Bytes Counting(uint8_t first, size_t count)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The fields of a reference with a one-element layout, as they are stored as the root.
Bytes FieldBytes(uint32_t flags, const char* name, int32_t format, uint32_t quantity, uint32_t size,
                 uint32_t access)
{
    return StoredBufferFields(flags, 1, name, format, quantity, size, access);
}

class BufferReferenceSerializeTest : public RenderThreadFixture
{
protected:
    void TearDown() override
    {
        for (BufferReference* reference : m_references)
            m_thread->DeleteBuffer(reference);
        Flush();
        Flush();
        RenderThreadFixture::TearDown();
    }
    // A reference the test holds one count of; released on the render thread at the end.
    BufferReference* Make(uint32_t flags, uint32_t access, uint32_t size, InputLayout* layout)
    {
        m_references.push_back(NewCountedReference(flags, access, size, layout));
        return m_references.back();
    }
    void Upload(BufferReference* reference, const Bytes& contents)
    {
        BufferUpdatePtr block = AllocateBufferUpdate(reference, uint32_t(contents.size()));
        std::memcpy(block->data, contents.data(), contents.size());
        m_thread->UpdateBuffer(std::move(block));
        Flush();
    }
    Bytes Retrieve(BufferReference* reference)
    {
        BufferUpdatePtr block = AllocateBufferUpdate(reference, 0);
        spQuery query = m_thread->CreateQuery(__FILE__, __LINE__);
        m_thread->QueueRetrieveDeviceData(block.get());
        EXPECT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
        return Bytes(block->data, block->data + block->length);
    }

    std::vector<BufferReference*> m_references;
};
} // namespace

TEST_F(BufferReferenceSerializeTest, AVertexBufferIsStoredInBytesWithItsDeviceContents)
{
    BufferReference* source =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC, 16, Shared("POSITION", 114, 2));
    Upload(source, Counting(1, 16));
    Bytes expected = FieldBytes(BBF_RESOURCE_VERTEXBUFFER, "POSITION", 114, 2, 16, BUFFER_ACCESS_DYNAMIC);
    const Bytes contents = Counting(1, 16);
    expected.insert(expected.end(), contents.begin(), contents.end());
    const Bytes bytes = SerialTest::WriteBytes(*source);
    EXPECT_EQ(bytes, expected);

    BufferReference* read = Make(0, 0, 0, nullptr);
    ASSERT_TRUE(SerialTest::ReadBytes(*read, bytes));
    EXPECT_EQ(read->m_flags, uint32_t(BBF_RESOURCE_VERTEXBUFFER));
    EXPECT_EQ(read->m_pLayout, source->m_pLayout);
    EXPECT_EQ(read->m_size, 16u);
    EXPECT_EQ(read->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC));
    Flush();
    // The queued whole-buffer update filled the new reference's device side.
    EXPECT_EQ(read->GetStatus(), uint32_t(BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY));
    EXPECT_EQ(Retrieve(read), contents);
    // The count the update held is given back once it ran.
    Flush();
    Flush();
    EXPECT_EQ(read->GetReferenceCount(), 1);
}

TEST_F(BufferReferenceSerializeTest, ConstantBlocksAndReferencesWithoutDeviceSideStoreWhatTheyHave)
{
    // Shader constants never store their contents.
    BufferReference* constants = Make(BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS,
                                      BUFFER_ACCESS_STATIC, 8, Shared("WORLD", 114, 2));
    EXPECT_EQ(SerialTest::WriteBytes(*constants),
              FieldBytes(BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS, "WORLD", 114, 2, 8, 0));
    // A buffer never created on the device is stored as zeros.
    BufferReference* unmade =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 8, Shared("POSITION", 114, 2));
    Bytes expected = FieldBytes(BBF_RESOURCE_VERTEXBUFFER, "POSITION", 114, 2, 8, 0);
    expected.resize(expected.size() + 8, 0);
    EXPECT_EQ(SerialTest::WriteBytes(*unmade), expected);
}

TEST_F(BufferReferenceSerializeTest, SwappedContentsAreSwappedComponentByComponent)
{
    struct Case
    {
        uint32_t flags;
        int32_t format;
        uint32_t quantity;
        uint32_t size;
        Bytes stored; // the contents 01 02 03 ... as a swapping run stores them
    };
    const Case cases[] = {
        // 32-bit floats: each 4 bytes reversed.
        {BBF_RESOURCE_VERTEXBUFFER, 114, 2, 8, {4, 3, 2, 1, 8, 7, 6, 5}},
        // 16-bit indices: each 2 bytes reversed.
        {BBF_RESOURCE_INDEXBUFFER, 111, 1, 6, {2, 1, 4, 3, 6, 5}},
        // The second kind of 16-bit index buffer is stored as it is.
        {BBF_RESOURCE_INDEXBUFFER16, 111, 1, 4, {1, 2, 3, 4}},
        // A stride that does not divide the size: the last bytes as they are.
        {BBF_RESOURCE_VERTEXBUFFER, 114, 1, 6, {4, 3, 2, 1, 5, 6}},
    };
    for (const Case& c : cases)
    {
        BufferReference* source =
            Make(c.flags, BUFFER_ACCESS_STATIC, c.size, Shared("V", c.format, c.quantity));
        Upload(source, Counting(1, c.size));
        const Bytes bytes = SerialTest::WriteBytes(*source, 1);
        ASSERT_GE(bytes.size(), c.size);
        EXPECT_EQ(Bytes(bytes.end() - c.size, bytes.end()), c.stored) << c.flags << " " << c.format;
        BufferReference* read = Make(0, 0, 0, nullptr);
        ASSERT_TRUE(SerialTest::ReadBytes(*read, bytes, 1));
        Flush();
        EXPECT_EQ(Retrieve(read), Counting(1, c.size)) << c.flags << " " << c.format;
    }
}

TEST_F(BufferReferenceSerializeTest, ContentsPastTheStreamAreRefusedBeforeAnyAllocation)
{
    BufferReference* source =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 16, Shared("POSITION", 114, 2));
    Upload(source, Counting(1, 16));
    const Bytes bytes = SerialTest::WriteBytes(*source);
    const size_t sizeOffset = bytes.size() - 16 - 14 - 4;
    Bytes huge = bytes;
    huge[sizeOffset + 3] = 0xFF; // a size of about 4 GiB behind 16 bytes
    const Bytes cut(bytes.begin(), bytes.end() - 1);
    for (const Bytes& damaged : {huge, cut})
    {
        Common::CLogCapture log;
        BufferReference* read = Make(0, 0, 0, nullptr);
        EXPECT_FALSE(SerialTest::ReadBytes(*read, damaged));
        EXPECT_TRUE(log.Contains("buffer contents larger than the rest of the stream"));
        // Nothing was queued for it: it still holds only the test's count.
        Flush();
        Flush();
        EXPECT_EQ(read->GetReferenceCount(), 1);
        EXPECT_FALSE(read->HasDeviceSide());
    }
}

TEST(BufferReferenceStreamTest, ContentsNeedARenderThread)
{
    ASSERT_EQ(RenderThread::GetInstance(), nullptr);
    Common::CAssertCapture asserts;
    Common::CLogCapture log;
    BufferReference reference;
    reference.m_flags = BBF_RESOURCE_VERTEXBUFFER;
    reference.m_size = 4;
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    EXPECT_FALSE(manager.SerializeRoot(reference, &stream));
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"No Render thread while streaming"}));
}
