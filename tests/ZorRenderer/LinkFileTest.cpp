// Link engine files: the bytes a link with a META block is written as, reading it back into a
// fresh link, its metadata entry, and damaged files refused without a crash or a leak.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/UserData.h"
#include "ZorRenderer/ZefHeader.h"

namespace ZorRenderer
{
namespace
{
// A little-endian META block of one entry: 32 bytes counting up from 1.
std::vector<unsigned char> MetaBlock()
{
    std::vector<unsigned char> block(20 + 32, 0);
    Common::StoreLittle<uint32_t>(block.data() + 4, MetaData::kMagic);
    Common::StoreLittle<uint32_t>(block.data() + 8, 0);
    Common::StoreLittle<uint32_t>(block.data() + 12, 32);
    Common::StoreLittle<uint32_t>(block.data() + 16, 0);
    std::iota(block.begin() + 20, block.end(), uint8_t(1));
    return block;
}

// A link never frees its chain: the records written live here.
std::vector<std::unique_ptr<UserData>> s_records;

UserData* Record(uint8_t type, const std::vector<unsigned char>& bytes)
{
    s_records.push_back(std::make_unique<UserData>());
    UserData* record = s_records.back().get();
    record->type = type;
    record->size = uint32_t(bytes.size());
    record->data.reset(new unsigned char[bytes.size()]);
    std::memcpy(record->data.get(), bytes.data(), bytes.size());
    return record;
}

// The engine file of the link, written with the flag.
std::vector<unsigned char> FileOf(Link& link, uint8_t flag)
{
    IOSTreamMemory stream;
    stream.OpenWrite("link");
    EXPECT_TRUE(WriteLinkFile(link, flag, &stream));
    stream.SwitchToReading();
    std::vector<unsigned char> bytes(size_t(stream.GetSize()));
    EXPECT_TRUE(stream.ReadExact(bytes.data(), uint32_t(bytes.size())));
    return bytes;
}

// A link with a plain record, then the META block, written with flag 0xFB.
std::vector<unsigned char> SampleFile()
{
    Link link;
    link.AddUserData(Record(1, {9, 8, 7}));
    link.AddUserData(Record(0, MetaBlock()));
    return FileOf(link, 0xFB);
}

// Two nodes: a named one showing only its visible bit, and a bare one.
std::vector<unsigned char> NodeFile()
{
    Link link;
    Node named;
    named.position = {1.0f, 2.0f, 3.0f};
    named.rotation = {0.0f, 0.0f, 0.5f, 0.75f};
    named.SetName("ab");
    named.offset = {4.0f, 5.0f, 6.0f};
    named.flags = Node::kVisible;
    link.AddNode(named);
    link.AddNode(Node());
    return FileOf(link, 0);
}

void PutFloats(std::vector<unsigned char>& bytes, std::initializer_list<float> values)
{
    for (const float value : values)
    {
        unsigned char word[4];
        Common::StoreLittle<uint32_t>(word, std::bit_cast<uint32_t>(value));
        bytes.insert(bytes.end(), word, word + 4);
    }
}

void PutWord(std::vector<unsigned char>& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

bool Load(std::vector<unsigned char> bytes, Link& link)
{
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    return LoadLinkFile(nullptr, link, &stream);
}
// Every cut of the file is refused and leaves the link without nodes or user data.
void ExpectEveryCutRefused(const std::vector<unsigned char>& good)
{
    for (size_t length = 0; length < good.size(); ++length)
    {
        Common::CAssertCapture asserts;
        Common::CLogCapture log;
        Link link;
        EXPECT_FALSE(Load(std::vector<unsigned char>(good.begin(), good.begin() + long(length)), link))
            << length;
        EXPECT_EQ(link.GetUserData(), nullptr) << length;
        EXPECT_EQ(link.GetNodeCount(), 0u) << length;
    }
}
} // namespace

TEST(LinkFileTest, HeaderAndPayloadBytes)
{
    const std::vector<unsigned char> bytes = SampleFile();
    ASSERT_GE(bytes.size(), 25u);
    // "ZEF", 1.1.12, the flag, the class id of "ZorRenderer::Link"; then no nodes (count 0,
    // no buffer id), the zero byte and the persistent byte.
    const std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 25);
    EXPECT_EQ(head, (std::vector<unsigned char>{'Z', 'E', 'F', 1, 1, 12, 0xFB, 0xFB, 0x47, 0xAF, 0x99, 0, 0,
                                                0,   0,   0,   0, 0, 0,  0,    0,    0,    0,    0,    1}));
    EXPECT_EQ(Link::GetClassId(), 0x99AF47FBu);
}

TEST(LinkFileTest, AFreshLinkReadsTheChainAndItsMetaEntry)
{
    Link link;
    link.SetNotReady();
    ASSERT_TRUE(Load(SampleFile(), link));
    EXPECT_EQ(link.GetFlags() & Link::LINK_NOT_READY, 0u);
    EXPECT_NE(link.GetFlags() & Link::LINK_USERDATA_PENDING, 0u);
    EXPECT_NE(link.GetFlags() & Link::LINK_PERSISTENT, 0u);
    ASSERT_NE(link.GetUserData(), nullptr);
    EXPECT_EQ(link.GetUserData()->type, 1);
    EXPECT_EQ(link.GetUserData()->size, 3u);
    const unsigned char* entry = GetMetaEntry(&link, 0, 32);
    ASSERT_NE(entry, nullptr);
    const std::vector<unsigned char> meta = MetaBlock();
    EXPECT_EQ(std::vector<unsigned char>(entry, entry + 32),
              std::vector<unsigned char>(meta.begin() + 20, meta.end()));
    EXPECT_EQ(GetMetaEntry(&link, 0, 33), nullptr);
    EXPECT_EQ(GetMetaEntry(&link, 1, 1), nullptr);
    Link bare;
    EXPECT_EQ(GetMetaEntry(&bare, 0, 1), nullptr);

    // A second read appends behind the chain it has.
    ASSERT_TRUE(Load(SampleFile(), link));
    int records = 0;
    for (UserData* record = link.GetUserData(); record; record = record->next)
        ++records;
    EXPECT_EQ(records, 4);
}

TEST(LinkFileTest, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = SampleFile();
    ExpectEveryCutRefused(good);
    const struct
    {
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {7, 0x12345678u, "Wrong Object Type in Zorvane Engine File!"},
        // Nodes without a buffer, and more nodes than the file could hold.
        {11, 1, "an array of elements has no buffer id"},
        {11, 0x7FFFFFFFu, "an element count larger than the rest of the stream"},
        // The first record's size: far past the file.
        {25 + 8, 0x7FFFFFF0u, "User data larger than the rest of the file"},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes = good;
        Common::StoreLittle<uint32_t>(bytes.data() + c.offset, c.value);
        Common::CAssertCapture asserts;
        Common::CLogCapture log;
        Link link;
        EXPECT_FALSE(Load(bytes, link)) << c.message;
        EXPECT_TRUE(log.Contains(c.message) || asserts.Contains(c.message)) << c.message;
        EXPECT_EQ(link.GetUserData(), nullptr);
    }
}

TEST(LinkFileTest, NodesAreStoredInOrderAndReadBack)
{
    const std::vector<unsigned char> bytes = NodeFile();
    std::vector<unsigned char> expected;
    PutWord(expected, 2, 4); // node count
    PutWord(expected, 1, 8); // the array's buffer id
    PutFloats(expected, {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.75f});
    PutWord(expected, 3, 4); // "ab" with its zero
    expected.insert(expected.end(), {'a', 'b', 0});
    PutFloats(expected, {4.0f, 5.0f, 6.0f});
    expected.insert(expected.end(), {1, 0}); // visible, not scaled
    PutWord(expected, 0, 8);                 // no draw geometry
    PutFloats(expected, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    PutWord(expected, 0, 4); // no name
    PutFloats(expected, {0.0f, 0.0f, 0.0f});
    expected.insert(expected.end(), {1, 1});
    PutWord(expected, 0, 8);
    expected.insert(expected.end(), {0, 1}); // the zero byte, persistent
    PutWord(expected, 0, 8);                 // no user data
    ASSERT_EQ(bytes.size(), ZefHeader::kSize + expected.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + ZefHeader::kSize, bytes.end()), expected);

    Link link;
    link.SetNotReady();
    ASSERT_TRUE(Load(bytes, link));
    EXPECT_FALSE(link.IsLoading());
    ASSERT_EQ(link.GetNodeCount(), 2u);
    const Node& named = link.GetNodeEntry(0);
    EXPECT_EQ(named.position, Common::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(named.rotation, Common::Quaternion(0.0f, 0.0f, 0.5f, 0.75f));
    EXPECT_STREQ(named.name, "ab");
    EXPECT_EQ(named.nameId, Node::MakeNameId("ab"));
    EXPECT_EQ(named.offset, Common::Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(named.flags, Node::kVisible);
    EXPECT_EQ(named.drawGeometry, nullptr);
    const Node& bare = link.GetNodeEntry(1);
    EXPECT_EQ(bare.name, nullptr);
    EXPECT_EQ(bare.nameId, 0u);
    EXPECT_EQ(bare.flags, Node::kVisible | Node::kScaled);
    // A second read replaces the nodes.
    ASSERT_TRUE(Load(bytes, link));
    EXPECT_EQ(link.GetNodeCount(), 2u);
}

TEST(LinkFileTest, DamagedNodesAreRefusedAndTheLinkKeepsNone)
{
    const std::vector<unsigned char> good = NodeFile();
    const size_t first = ZefHeader::kSize + 12;
    const size_t name = first + 28;
    const size_t geometry = name + 4 + 3 + 12 + 2;
    const struct
    {
        size_t offset;
        uint64_t value;
        int width;
        const char* message;
    } cases[] = {
        {ZefHeader::kSize, 3, 4, "an element count larger than the rest of the stream"},
        {ZefHeader::kSize, 0xFFFFFFFFu, 4, "a negative element count"},
        {name, 0x7FFFFFF0u, 4, "Node name length out of range"},
        {name, 0xFFFFFFFFu, 4, "Node name length out of range"},
        {name, 1019, 4, "Node name length out of range"},
        // The name runs past the file's end.
        {name, 1000, 4, "an element count larger than the rest of the stream"},
        // A draw geometry cannot be made without a bucket.
        {geometry, 7, 8, "an object could not be made"},
        // The draw geometry's id is the node array's: an object of another type.
        {geometry, 1, 8, "an object id names an object of another type"},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes = good;
        for (int i = 0; i < c.width; ++i)
            bytes[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
        Common::CAssertCapture asserts;
        Common::CLogCapture log;
        Link link;
        link.SetNotReady();
        EXPECT_FALSE(Load(bytes, link)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(link.GetNodeCount(), 0u) << c.message;
        EXPECT_TRUE(link.IsLoading()) << c.message;
    }
    ExpectEveryCutRefused(good);
    // A name longer than a read could take is not written.
    Link link;
    const std::string longName(Node::kMaxNameLength, 'n');
    Node node;
    node.SetName(longName.c_str());
    link.AddNode(node);
    IOSTreamMemory stream;
    stream.OpenWrite("long");
    Common::CLogCapture log;
    EXPECT_FALSE(WriteLinkFile(link, 0, &stream));
    EXPECT_TRUE(log.Contains("a node name too long to be read back"));
}

TEST(LinkFileTest, TheStreamIsClosedWhateverHappens)
{
    std::vector<unsigned char> bytes = SampleFile();
    for (const bool damaged : {false, true})
    {
        if (damaged)
            bytes[0] = 'X';
        IOSTreamMemory stream;
        stream.OpenWrite("copy");
        stream.Write(bytes.data(), uint32_t(bytes.size()));
        stream.SwitchToReading();
        Link link;
        Common::CAssertCapture asserts;
        EXPECT_EQ(LoadLinkFile(nullptr, link, &stream), !damaged);
        EXPECT_EQ(stream.GetChunkCount(), 0) << damaged;
    }
}
} // namespace ZorRenderer
