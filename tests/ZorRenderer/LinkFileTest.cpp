// Link engine files: the bytes a link with a META block is written as, reading it back into a
// fresh link, its metadata entry, and damaged files refused without a crash or a leak.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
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

// A link with a plain record, then the META block, written with flag 0xFB.
std::vector<unsigned char> SampleFile()
{
    Link link;
    link.AddUserData(Record(1, {9, 8, 7}));
    link.AddUserData(Record(0, MetaBlock()));
    IOSTreamMemory stream;
    stream.OpenWrite("sample");
    EXPECT_TRUE(WriteLinkFile(link, 0xFB, &stream));
    stream.SwitchToReading();
    std::vector<unsigned char> bytes(size_t(stream.GetSize()));
    EXPECT_TRUE(stream.ReadExact(bytes.data(), uint32_t(bytes.size())));
    return bytes;
}

bool Load(std::vector<unsigned char> bytes, Link& link)
{
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    return LoadLinkFile(nullptr, link, &stream);
}
} // namespace

TEST(LinkFileTest, HeaderAndPayloadBytes)
{
    const std::vector<unsigned char> bytes = SampleFile();
    ASSERT_GE(bytes.size(), 17u);
    // "ZEF", 1.1.12, the flag, the class id of "ZorRenderer::Link"; then no nodes, the zero
    // byte and the persistent byte.
    const std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 17);
    EXPECT_EQ(head, (std::vector<unsigned char>{'Z', 'E', 'F', 1, 1, 12, 0xFB, 0xFB, 0x47, 0xAF, 0x99, 0, 0,
                                                0, 0, 0, 1}));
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
    // Every cut of the file.
    for (size_t length = 0; length < good.size(); ++length)
    {
        Common::CAssertCapture asserts;
        Common::CLogCapture log;
        Link link;
        EXPECT_FALSE(Load(std::vector<unsigned char>(good.begin(), good.begin() + long(length)), link))
            << length;
        EXPECT_EQ(link.GetUserData(), nullptr) << length;
    }
    const struct
    {
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {7, 0x12345678u, "Wrong Object Type in Zorvane Engine File!"},
        {11, 1, "Link nodes are not read by this build"},
        // The first record's size: far past the file.
        {17 + 8, 0x7FFFFFF0u, "User data larger than the rest of the file"},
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
