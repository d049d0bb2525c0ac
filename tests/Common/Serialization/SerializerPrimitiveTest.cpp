// Serializer primitives: the bytes of every value kind, with and without the swap option.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "SerialTestSupport.h"
#include "Support/LogCapture.h"

using namespace ZorRenderer;
using namespace SerialTest;

namespace
{
// The four bytes of the value differ, so each possible byte order gives a different result.
enum class EColour : uint32_t
{
    Red = 0x01020304
};

// One row of the table: a transfer that serves both directions, and the bytes expected without and
// with the swap option. Returning the value as text lets rows of unlike types share one loop.
struct PrimitiveCase
{
    const char* name;
    // Writes its sample (or reads into a cleared value) and gives the value as text.
    std::function<std::string(Serializer&)> transfer;
    Bytes little;
    Bytes swapped;
};

// A uint8_t is promoted to int here, so 0xAB becomes "171" and not a character; a bool becomes "0"
// or "1".
template <typename T> std::string Text(T value)
{
    return std::to_string(value);
}

// Each transfer picks its start value by direction: the sample when writing, a cleared value when
// reading. A read that transferred nothing would therefore give a text that differs from the
// written one.
const PrimitiveCase kCases[] = {
    {"byte",
     [](Serializer& s)
     {
         uint8_t v = s.IsReading() ? 0 : 0xAB;
         s.SerializeByte(&v);
         return Text(v);
     },
     {0xAB},
     {0xAB}},
    {"bool",
     [](Serializer& s)
     {
         // True when writing and false when reading, so the read has to change it.
         bool v = !s.IsReading();
         s.SerializeBool(&v);
         return Text(v);
     },
     {0x01},
     {0x01}},
    {"int16",
     [](Serializer& s)
     {
         // -2 is 0xFFFE, whose two bytes differ and so show the order.
         int16_t v = s.IsReading() ? 0 : -2;
         s.SerializeInt16(&v);
         return Text(v);
     },
     {0xFE, 0xFF},
     {0xFF, 0xFE}},
    {"int32 of 1",
     [](Serializer& s)
     {
         int32_t v = s.IsReading() ? 0 : 1;
         s.SerializeInteger(&v);
         return Text(v);
     },
     {0x01, 0x00, 0x00, 0x00},
     {0x00, 0x00, 0x00, 0x01}},
    {"uint32",
     [](Serializer& s)
     {
         uint32_t v = s.IsReading() ? 0 : 0xDEADBEEF;
         s.SerializeUInt(&v);
         return Text(v);
     },
     {0xEF, 0xBE, 0xAD, 0xDE},
     {0xDE, 0xAD, 0xBE, 0xEF}},
    {"enumeration",
     [](Serializer& s)
     {
         EColour v = s.IsReading() ? EColour{} : EColour::Red;
         s.SerializeUInt(&v);
         return Text(uint32_t(v));
     },
     {0x04, 0x03, 0x02, 0x01},
     {0x01, 0x02, 0x03, 0x04}},
    {"float of 1.0",
     [](Serializer& s)
     {
         float v = s.IsReading() ? 0.0f : 1.0f;
         s.SerializeFloat(&v);
         return Text(v);
     },
     {0x00, 0x00, 0x80, 0x3F},
     {0x3F, 0x80, 0x00, 0x00}},
    {"int64, low word first",
     [](Serializer& s)
     {
         // The swap turns all eight bytes round as one value; the two 32-bit halves are not
         // swapped in place.
         int64_t v = s.IsReading() ? 0 : 0x0102030405060708;
         s.SerializeInt64(&v);
         return Text(v);
     },
     {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    {"pair of int and bool as one 8-byte word",
     [](Serializer& s)
     {
         // The first member fills the low half of the word and the second the high half: -2 and
         // true make 0x00000001FFFFFFFE. The swap reverses the whole word, so in swapped data the
         // second member comes first.
         Common::CPair<int, bool> v{};
         if (!s.IsReading())
             v = {-2, true};
         s.Serialize(v);
         return Text(v.first) + "/" + Text(v.second);
     },
     {0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00},
     {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"pair of unsigned and int",
     [](Serializer& s)
     {
         // 7 and -1 make the word 0xFFFFFFFF00000007, so here too the swapped bytes begin with the
         // second member.
         Common::CPair<unsigned int, int> v{};
         if (!s.IsReading())
             v = {7, -1};
         s.Serialize(v);
         return Text(v.first) + "/" + Text(v.second);
     },
     {0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x07}},
    {"vector of three floats",
     [](Serializer& s)
     {
         // Each float is swapped on its own and the order of the three stays, unlike the pair
         // above, where the members change places.
         float v[3] = {};
         if (!s.IsReading())
             v[0] = 1.0f, v[1] = -2.0f, v[2] = 0.5f;
         s.SerializeVec3(v);
         return Text(v[0]) + "/" + Text(v[1]) + "/" + Text(v[2]);
     },
     {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F},
     {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00}},
    {"rotation, w last",
     [](Serializer& s)
     {
         // Starts from all zeros and not from the identity, so that the w of 1.0 in the last four
         // bytes must really have been read.
         Common::Quaternion v(0.0f, 0.0f, 0.0f, 0.0f);
         if (!s.IsReading())
             v = Common::Quaternion::Identity();
         s.SerializeVec4(&v);
         return Text(v.x) + "/" + Text(v.w);
     },
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0x00, 0x00}},
    {"fixed-point position",
     [](Serializer& s)
     {
         Common::FixedVector3 v;
         if (!s.IsReading())
             v = Common::FixedVector3(1, -1, int64_t(1) << 40);
         // The cast comes before the shift because 40 places do not fit an int. The result sets
         // byte 5 of the third value, or byte 2 once swapped.
         s.SerializeFixedVec3(&v);
         return Text(v.x) + "/" + Text(v.y) + "/" + Text(v.z);
     },
     {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0, 0}},
};
} // namespace

TEST(SerializerPrimitives, BytesOfEveryValueKind)
{
    for (const PrimitiveCase& c : kCases)
    {
        // The read uses the same swap option as the write, so each row must return to its sample
        // in both byte orders.
        for (const int32_t swap : {0, 1})
        {
            std::string written;
            // The transfer runs inside WriteBytes, so the text is filled in only after that call;
            // the same holds for the reader below.
            auto writer = MakeRoot([&](Serializer& s) { written = c.transfer(s); });
            const Bytes bytes = WriteBytes(writer, swap);
            EXPECT_EQ(bytes, swap ? c.swapped : c.little) << c.name << ", swap " << swap;
            std::string read;
            auto reader = MakeRoot([&](Serializer& s) { read = c.transfer(s); });
            EXPECT_TRUE(ReadBytes(reader, bytes, swap)) << c.name;
            EXPECT_EQ(read, written) << c.name << ", swap " << swap;
        }
    }
}

TEST(SerializerPrimitives, AnyNonZeroByteReadsAsTrue)
{
    for (const uint8_t byte : {0x00, 0x01, 0x02, 0xFF})
    {
        // Starts as the opposite of the expected result: true for byte 0, false for the others. A
        // read that left the value alone would fail for each byte.
        bool value = byte == 0;
        auto reader = MakeRoot([&](Serializer& s) { s.SerializeBool(&value); });
        ASSERT_TRUE(ReadBytes(reader, {byte}));
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

TEST(SerializerPrimitives, FixedCharacterFieldsAreZeroPaddedAndReadTerminated)
{
    char name[48];
    std::memset(name, 'q', sizeof(name)); // bytes after the terminator mean nothing
    // Puts the terminator at index 3 and leaves 'q' in bytes 4 to 47. The expected bytes have
    // zeros there, so the writer must stop at the terminator and pad by itself.
    std::strcpy(name, "Imp");
    auto writer = MakeRoot([&](Serializer& s) { s.SerializeCharArray48(name); });
    Bytes expected = {'I', 'm', 'p'};
    expected.resize(48, 0);
    EXPECT_EQ(WriteBytes(writer), expected);

    char read[48] = {};
    auto reader = MakeRoot([&](Serializer& s) { s.SerializeCharArray48(read); });
    // All 48 input bytes are letters, so no terminator comes from the stream. The text read back
    // has 47 letters, because the last byte is made zero.
    ASSERT_TRUE(ReadBytes(reader, Bytes(48, 'x')));
    EXPECT_EQ(std::string(read), std::string(47, 'x')) << "the last byte always ends the text";
}

TEST(SerializerPrimitives, InlineStringsCarryTheirLengthAndTerminator)
{
    // The length counts the terminator, which keeps null and empty apart: null is 0, "" is 1 and
    // "hi" is 3. The empty text is the length alone, with no terminator byte after it.
    const struct
    {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {nullptr, {0, 0, 0, 0}},
        {"", {1, 0, 0, 0}},
        {"hi", {3, 0, 0, 0, 'h', 'i', 0}},
    };
    for (const auto& c : cases)
    {
        // The cast only fits the parameter type. These are string literals, so they may be written
        // out but must not be changed.
        char* text = c.text ? const_cast<char*>(c.text) : nullptr;
        auto writer = MakeRoot([&](Serializer& s) { s.SerializeCString(&text); });
        EXPECT_EQ(WriteBytes(writer), c.bytes) << (c.text ? c.text : "null");

        char* read = nullptr;
        auto reader = MakeRoot([&](Serializer& s) { s.SerializeCString(&read); });
        ASSERT_TRUE(ReadBytes(reader, c.bytes));
        if (!c.text)
            EXPECT_EQ(read, nullptr);
        else
            EXPECT_STREQ(read, c.text);
        // The text read belongs to the caller and is freed with delete[]. For the null case this
        // does nothing.
        delete[] read;
    }
}

TEST(SerializerPrimitives, WithoutAStreamNothingIsTransferred)
{
    Common::CLogCapture log;
    int32_t value = 5;
    auto root = MakeRoot([&](Serializer& s) { s.SerializeInteger(&value); });
    SerializationManager manager;
    EXPECT_FALSE(manager.SerializeRoot(root, nullptr));
    // The comparison is with the whole list of lines, so the message must come once and nothing
    // else may be logged.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"No Stream : can't serialize !"});

    // Without this, the line from the first half would be counted with the one expected below.
    log.Clear();
    {
        // Uses a handle directly on a manager that has no stream. The value keeps its 5, one line
        // is logged, and the handle does not claim to be reading.
        Serializer handle(manager);
        handle.SerializeInteger(&value);
        EXPECT_FALSE(handle.IsReading());
    }
    EXPECT_EQ(value, 5);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"No Stream : can't serialize !"});
}

TEST(SerializerPrimitives, AFullBufferFailsTheWrite)
{
    Common::CLogCapture log;
    int32_t values[3] = {1, 2, 3};
    auto root = MakeRoot(
        [&](Serializer& s)
        {
            // The loop does not check for failure between values. The refusal is remembered and
            // comes out as the false result of SerializeRoot.
            for (int32_t& v : values)
                s.SerializeInteger(&v);
        });
    // Room for two and a half values: the first two take bytes 0 to 7, and the third needs four
    // bytes where two are left.
    unsigned char buffer[10] = {};
    // The two flags say that the stream does not own the buffer, which is on the stack, and that
    // it is for writing.
    IOSTreamExistingMemory stream(buffer, sizeof(buffer), false, false);
    SerializationManager manager;
    EXPECT_FALSE(manager.SerializeRoot(root, &stream));
    EXPECT_TRUE(log.Contains("Serializer: the stream refused a value at byte 8"));
    EXPECT_EQ(stream.GetPosition(), 8u) << "the value that did not fit was not begun";
}
