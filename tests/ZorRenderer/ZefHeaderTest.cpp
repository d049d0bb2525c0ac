// Engine file header: its byte layout, the order of its checks and their messages, the flag
// byte handed on, short files, and the raw bytes skipped on a counting stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/ZefHeader.h"

namespace ZorRenderer
{
namespace
{
// The id is made from the class name, so the tests compare against the computed value and not a
// fixed number.
const uint32_t kLinkId = Common::MakeClassId("ZorRenderer::Link");

// Returns just the bytes the header wrote. The 0xCC filler makes a byte that was skipped stand out
// from one written as 0.
std::vector<unsigned char> Written(const ZefHeader& header, uint32_t room = 32)
{
    std::vector<unsigned char> bytes(room, 0xCC);
    IOSTreamExistingMemory stream(bytes.data(), room, false, false);
    // SerializeRoot needs an object it may change, and the caller's header is const.
    ZefHeader copy = header;
    SerializationManager manager;
    EXPECT_TRUE(manager.SerializeRoot(copy, &stream));
    // The stream position is the number of bytes written, so cutting there lets the tests check
    // the size as well.
    bytes.resize(size_t(stream.GetPosition()));
    return bytes;
}

// Builds a file of 12 bytes: the 11 of the header and one of payload. The payload byte is there so
// that reading too far would show in the stream position.
std::vector<unsigned char> LinkFile(uint8_t major, uint8_t minor, uint8_t revision, uint32_t classId)
{
    ZefHeader header;
    header.major = major;
    header.minor = minor;
    header.revision = revision;
    header.flag = 0x5A;
    header.classId = classId;
    std::vector<unsigned char> bytes = Written(header);
    bytes.push_back(0x77); // the first payload byte
    return bytes;
}

struct ReadResult
{
    ZefHeader header;
    uint64_t position;
    std::vector<std::string> asserts;
};

// The caller's expected class id goes into the header before the read, as ReadZefHeader checks the
// file's id against it. The bytes come by value because the stream wants a pointer it could write
// through.
ReadResult Read(std::vector<unsigned char> bytes, uint32_t expected = kLinkId)
{
    // The capture has to exist before the read, so that a failed check ends up in the result's
    // messages.
    Common::CAssertCapture asserts;
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ReadResult result;
    result.header.classId = expected;
    ReadZefHeader(result.header, &stream, 0);
    result.position = stream.GetPosition();
    result.asserts = asserts.Messages();
    return result;
}
} // namespace

TEST(ZefHeaderTest, WritesElevenBytesMagicVersionFlagThenLittleEndianClassId)
{
    ZefHeader header;
    header.flag = 0xE3;
    header.classId = kLinkId;
    const std::vector<unsigned char> bytes = Written(header);
    // Three bytes of magic, three of version, one flag and four of class id make 11.
    ASSERT_EQ(bytes.size(), 11u);
    // The version 1, 1, 12 comes from the header's defaults, since the test sets only the flag and
    // the class id.
    const std::vector<unsigned char> expected = {'Z',
                                                 'E',
                                                 'F',
                                                 1,
                                                 1,
                                                 12,
                                                 0xE3,
                                                 uint8_t(kLinkId),
                                                 uint8_t(kLinkId >> 8),
                                                 uint8_t(kLinkId >> 16),
                                                 uint8_t(kLinkId >> 24)};
    EXPECT_EQ(bytes, expected);
}

TEST(ZefHeaderTest, SwapOptionStoresTheClassIdBigEndianAndLeavesTheRawBytes)
{
    std::vector<unsigned char> bytes(11);
    IOSTreamExistingMemory stream(bytes.data(), 11, false, false);
    ZefHeader header;
    // Four different bytes make the order visible: swapped they are stored as 1, 2, 3, 4,
    // unswapped as 4, 3, 2, 1.
    header.classId = 0x01020304;
    SerializationManager manager;
    // The last argument switches the swap on. The magic, version and flag are single bytes, so
    // they come out the same either way.
    ASSERT_TRUE(manager.SerializeRoot(header, &stream, 0, 1));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'Z', 'E', 'F', 1, 1, 12, 0, 1, 2, 3, 4}));
}

TEST(ZefHeaderTest, SoundHeaderIsValidKeepsTheFlagAndStopsBeforeThePayload)
{
    const ReadResult result = Read(LinkFile(1, 1, 12, kLinkId));
    EXPECT_EQ(result.header.valid, 1);
    EXPECT_EQ(result.header.flag, 0x5A);
    EXPECT_EQ(result.header.classId, kLinkId);
    // The file has 12 bytes, so stopping at 11 leaves the payload byte for whoever reads next.
    EXPECT_EQ(result.position, 11u);
    EXPECT_TRUE(result.asserts.empty());
}

TEST(ZefHeaderTest, ChecksMagicThenClassIdThenVersion)
{
    const uint32_t other = Common::MakeClassId("ZorRenderer::Texture");
    // This file is wrong in all three ways. As only the magic message may appear, it shows that
    // the first failed check ends the checking.
    std::vector<unsigned char> badMagic = LinkFile(1, 2, 12, other);
    badMagic[2] = 'X';
    const struct
    {
        std::vector<unsigned char> bytes;
        const char* message;
    } cases[] = {
        {badMagic, "Not a valid Zorvane Engine File!"},
        // The class id is checked before the version.
        {LinkFile(1, 2, 12, other), "Wrong Object Type in Zorvane Engine File!"},
        {LinkFile(1, 1, 12, other), "Wrong Object Type in Zorvane Engine File!"},
        {LinkFile(1, 1, 11, kLinkId), "Wrong Zorvane Engine File version!"},
        {LinkFile(1, 2, 12, kLinkId), "Wrong Zorvane Engine File version!"},
        {LinkFile(2, 1, 12, kLinkId), "Wrong Zorvane Engine File version!"},
    };
    for (const auto& c : cases)
    {
        const ReadResult result = Read(c.bytes);
        EXPECT_EQ(result.header.valid, 0) << c.message;
        // The whole list is compared, so a second message from a later check would fail the test
        // too.
        EXPECT_EQ(result.asserts, std::vector<std::string>{c.message});
    }
}

TEST(ZefHeaderTest, AnyFlagByteIsAccepted)
{
    for (const int flag : {0, 1, 0x80, 0xFF})
    {
        std::vector<unsigned char> bytes = LinkFile(1, 1, 12, kLinkId);
        // Byte 6 is the flag: it follows three bytes of magic and three of version.
        bytes[6] = uint8_t(flag);
        const ReadResult result = Read(bytes);
        EXPECT_EQ(result.header.valid, 1);
        EXPECT_EQ(result.header.flag, flag);
    }
}

TEST(ZefHeaderTest, ShortFilesAreNotValid)
{
    const std::vector<unsigned char> whole = LinkFile(1, 1, 12, kLinkId);
    // Seven raw bytes without the class id: the expected id must not pass for a read one.
    for (const size_t length : {size_t(0), size_t(3), size_t(7), size_t(10)})
    {
        Common::CLogCapture log;
        const ReadResult result =
            Read(std::vector<unsigned char>(whole.begin(), whole.begin() + long(length)));
        EXPECT_EQ(result.header.valid, 0) << length;
        EXPECT_EQ(result.asserts, std::vector<std::string>{"Not a valid Zorvane Engine File!"}) << length;
    }
}

TEST(ZefHeaderTest, NoStreamReadsNothing)
{
    // A missing stream is reported through the log, so this test captures the log and not the
    // asserts.
    Common::CLogCapture log;
    ZefHeader header;
    header.classId = kLinkId;
    ReadZefHeader(header, nullptr, 0);
    EXPECT_EQ(header.valid, 0);
    EXPECT_TRUE(log.Contains("No Stream : can't serialize !"));
}

namespace
{
// A reading stream that reports the counting mode.
class CountingStream : public IOSTreamExistingMemory
{
public:
    using IOSTreamExistingMemory::IOSTreamExistingMemory;
    // The data can still be read, so what the tests below see comes from the mode alone.
    bool IsCountMode() const override { return true; }
};

// Runs only the raw part of the header, without the class id and without the reader that forces
// the bytes in.
struct RawOnly
{
    ZefHeader header;
    void Serialize(Serializer serializer) { ZefHeader::SerializeRaw(serializer, header); }
};
} // namespace

TEST(ZefHeaderTest, CountingStreamSkipsTheRawBytesUnlessTheReaderForcesThem)
{
    std::vector<unsigned char> bytes = LinkFile(1, 1, 12, kLinkId);
    // The file's flag, 9, differs from the 42 set beforehand, so the flag shows whether the byte
    // was really read.
    bytes[6] = 9;
    {
        CountingStream stream(bytes.data(), uint32_t(bytes.size()), false, true);
        RawOnly raw;
        raw.header.flag = 42;
        SerializationManager manager;
        manager.SerializeRoot(raw, &stream);
        // The position still moves past the seven raw bytes, which keeps whatever follows at its
        // right place.
        EXPECT_EQ(stream.GetPosition(), 7u);
        EXPECT_EQ(raw.header.flag, 42); // skipped, not read
    }
    CountingStream stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZefHeader header;
    header.classId = kLinkId;
    ReadZefHeader(header, &stream, 0);
    EXPECT_EQ(header.valid, 1);
    EXPECT_EQ(header.flag, 9);
    // 7 raw bytes and 4 of class id: forcing the raw bytes must not also skip them, which would
    // end at 18.
    EXPECT_EQ(stream.GetPosition(), 11u);
}
} // namespace ZorRenderer
