// The stored form of input layouts (element count, then the records as an array, read back
// into the shared layout) and of the records a layout describes (component by component).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"

using namespace ZorRenderer;
using namespace SerialTest;

namespace
{
// The pointer is passed on as it is, so a read replaces it with the layout found or made for the
// stored elements.
struct CLayoutRoot
{
    InputLayout* m_pLayout = nullptr;
    void Serialize(Serializer s) { InputLayout::Serialize(s, m_pLayout); }
};

// A layout field between two numbers, to show the records follow when the layout call ends.
struct CFramedRoot
{
    int32_t m_before = 0x11111111;
    InputLayout* m_pLayout = nullptr;
    int32_t m_after = 0x22222222;
    void Serialize(Serializer s)
    {
        s.SerializeInteger(&m_before);
        InputLayout::Serialize(s, m_pLayout);
        s.SerializeInteger(&m_after);
    }
};

// The data is transferred in place, and neither the layout nor the record count is stored with it.
// Before a read the layout must be set and m_data sized to m_records times the layout's size.
struct CDataRoot
{
    InputLayout* m_pLayout = nullptr;
    std::vector<uint8_t> m_data;
    uint32_t m_records = 0;
    void Serialize(Serializer s) { m_pLayout->SerializeData(s, m_data.data(), m_records); }
};

// Equal elements give the same pointer, so the tests can compare layouts by address. The tree owns
// the result; callers do not free it.
InputLayout* Shared(const std::vector<InputElementDesc>& elements)
{
    return InputLayoutTree::GetInstance().GetLayout(elements.data(), uint32_t(elements.size()));
}

const std::vector<InputElementDesc>& TwoElements()
{
    // Make takes name, format, quantity and semantic index. The stored record has another order:
    // name, index, format, quantity, so TEXCOORD is written as 7, 115, 2.
    static const std::vector<InputElementDesc> elements = {
        InputElementDesc::Make("POSITION", 116),
        InputElementDesc::Make("TEXCOORD", 115, 2, 7),
    };
    return elements;
}

// Writes the lowest byte first, or the highest first when big is set: the value 2 in four bytes
// becomes 02 00 00 00 or 00 00 00 02.
void PutOrdered(Bytes& bytes, uint64_t value, int width, bool big)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(uint8_t(value >> (8 * (big ? width - 1 - i : i))));
}

void PutName(Bytes& bytes, const char* name)
{
    // The name fills a fixed 32-byte field. At most 31 characters are copied, so the last byte is
    // always zero. Names are bytes, not numbers, and so ignore the byte order.
    char field[32] = {};
    std::strncpy(field, name, 31);
    bytes.insert(bytes.end(), field, field + 32);
}

// The bytes of TwoElements: count 2, array count 2 and id 1, then both 44-byte records.
Bytes TwoElementBytes(bool big)
{
    // The head takes 4 + 4 + 8 = 16 bytes and the records 2 × 44, 104 bytes in all. The damaged
    // layouts below rely on these positions.
    Bytes bytes;
    PutOrdered(bytes, 2, 4, big);
    PutOrdered(bytes, 2, 4, big);
    PutOrdered(bytes, 1, 8, big);
    PutName(bytes, "POSITION");
    PutOrdered(bytes, 0, 4, big);
    PutOrdered(bytes, 116, 4, big);
    PutOrdered(bytes, 0, 4, big);
    PutName(bytes, "TEXCOORD");
    PutOrdered(bytes, 7, 4, big);
    PutOrdered(bytes, 115, 4, big);
    PutOrdered(bytes, 2, 4, big);
    return bytes;
}
} // namespace

TEST(InputLayoutSerializeTest, LayoutIsStoredInBytesAndReadAsTheSharedLayout)
{
    InputLayout* const shared = Shared(TwoElements());
    ASSERT_NE(shared, nullptr);
    for (const int32_t swap : {0, 1})
    {
        SCOPED_TRACE(swap);
        CLayoutRoot root;
        root.m_pLayout = shared;
        const Bytes bytes = WriteBytes(root, swap);
        EXPECT_EQ(bytes, TwoElementBytes(swap != 0));

        CLayoutRoot read;
        ASSERT_TRUE(ReadBytes(read, bytes, swap));
        // The same pointer, not merely an equal layout: the elements read are looked up among the
        // shared ones.
        EXPECT_EQ(read.m_pLayout, shared);
        EXPECT_EQ(WriteBytes(read, swap), bytes);
    }
}

TEST(InputLayoutSerializeTest, ReadLayoutHasItsOwnIdAndStride)
{
    const std::vector<InputElementDesc> elements = {InputElementDesc::Make("UNSEEN", 114, 3),
                                                    InputElementDesc::Make("ALSO", 21)};
    InputLayout* const original = Shared(elements);
    CLayoutRoot root;
    root.m_pLayout = original;
    const Bytes bytes = WriteBytes(root);
    // The id is taken before Clear empties the tree; original must not be used after that.
    const uint32_t id = original->GetId();
    InputLayoutTree::GetInstance().Clear();

    CLayoutRoot read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    ASSERT_NE(read.m_pLayout, nullptr);
    EXPECT_EQ(read.m_pLayout->GetId(), id);
    EXPECT_EQ(read.m_pLayout->GetElementCount(), 2u);
    // The stride is in bits: three floats and a four-byte colour are 16 bytes, or 128 bits.
    EXPECT_EQ(read.m_pLayout->GetStride(), 128u);
    // The layout that was read has itself entered the tree, so asking for the same elements finds
    // it.
    EXPECT_EQ(read.m_pLayout, Shared(elements));
}

TEST(InputLayoutSerializeTest, RecordsFollowWhenTheLayoutCallEnds)
{
    CFramedRoot root;
    root.m_pLayout = Shared(TwoElements());
    Bytes expected;
    PutOrdered(expected, 0x11111111, 4, false);
    const Bytes layout = TwoElementBytes(false);
    expected.insert(expected.end(), layout.begin(), layout.end());
    PutOrdered(expected, 0x22222222, 4, false);
    EXPECT_EQ(WriteBytes(root), expected);
}

TEST(InputLayoutSerializeTest, DamagedLayoutsAreRefusedAndLeaveNoLayout)
{
    const Bytes good = TwoElementBytes(false);
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* log;
    };
    // Both counts agree and the bytes of all 64 records are there, so only the limit on elements
    // can refuse it.
    Bytes tooMany = Stream({{64, 4}, {64, 4}, {1, 8}});
    tooMany.resize(tooMany.size() + 64 * 44);
    Bytes negative = Stream({{0xFFFFFFFFu, 4}, {0, 4}, {0, 8}});
    Bytes otherCount = good;
    otherCount[4] = 1; // the array holds one record, the layout says two
    Bytes huge = good;
    // 16 bytes of head, 44 of the first record and 40 into the second lead to its quantity, and 3
    // more to its highest byte. The quantity becomes 2^27 + 2; at 8 bytes an item that is over
    // 2^30 bytes, and in bits over 2^33.
    huge[16 + 44 + 40 + 3] = 0x08; // 2^27 two-float items: records past 32-bit strides
    Bytes noId = good;
    // Bytes 8 to 15 are the array's id. A zero id is accepted only with a count of zero, as the
    // empty layout further down is stored.
    std::fill(noId.begin() + 8, noId.begin() + 16, 0);
    const std::vector<Case> cases = {
        {"sixty-four elements", tooMany, "a layout has too many elements"},
        {"negative count", negative, "a layout has too many elements"},
        {"array of another count", otherCount, "a layout's element count differs from its elements"},
        {"records too large", huge, "a layout's records are too large"},
        {"records without buffer id", noId, "an array of elements has no buffer id"},
        {"cut inside a record", Bytes(good.begin(), good.end() - 3), "Serializer: "},
        {"cut inside the head", Bytes(good.begin(), good.begin() + 10), "Serializer: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Common::CLogCapture log;
        CLayoutRoot read;
        // Starts from a valid layout, so the null expected afterwards shows that a refused read
        // clears the pointer and does not just leave it alone.
        read.m_pLayout = Shared(TwoElements());
        EXPECT_FALSE(ReadBytes(read, c.bytes));
        EXPECT_EQ(read.m_pLayout, nullptr);
        EXPECT_TRUE(log.Contains(c.log));
    }
}

TEST(InputLayoutSerializeTest, EmptyLayoutIsStoredAsNoRecords)
{
    CLayoutRoot root;
    const Bytes bytes = WriteBytes(root);
    // A null layout is written as sixteen zero bytes: both counts and the id.
    EXPECT_EQ(bytes, Stream({{0, 4}, {0, 4}, {0, 8}}));
    CLayoutRoot read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    // A null layout does not come back as null but as a layout with no elements.
    ASSERT_NE(read.m_pLayout, nullptr);
    EXPECT_EQ(read.m_pLayout->GetElementCount(), 0u);
}

TEST(InputLayoutSerializeTest, RecordsAreTransferredComponentByComponent)
{
    // Per record: four bytes of A8R8G8B8, two 16-bit halves of G16R16, three floats of R32F,
    // eight bytes of DXT2 (no components: passed over).
    const std::vector<InputElementDesc> elements = {
        InputElementDesc::Make("COLOR", 21),
        InputElementDesc::Make("PAIR", 34),
        InputElementDesc::Make("FLOATS", 114, 3),
        InputElementDesc::Make("BLOCK", 0x32545844),
    };
    InputLayout* const layout = Shared(elements);
    // The block-compressed element counts for a single byte here, so a record is 21 bytes and the
    // second one starts at the odd offset 21.
    ASSERT_EQ(layout->GetSize(), 4u + 4u + 12u + 1u);
    const uint32_t size = layout->GetSize();
    CDataRoot root;
    root.m_pLayout = layout;
    root.m_records = 2;
    // The 42 bytes run from 0x10 to 0x39, all different and none zero, so a misplaced or skipped
    // byte is easy to see.
    for (uint32_t i = 0; i < 2 * size; ++i)
        root.m_data.push_back(uint8_t(0x10 + i));

    // Little-endian: the stored bytes are the records' bytes, the passed-over byte left out.
    Bytes little;
    // Only the first 20 of each record's 21 bytes are stored.
    for (uint32_t record = 0; record < 2; ++record)
        little.insert(little.end(), root.m_data.begin() + record * size,
                      root.m_data.begin() + record * size + 20);
    EXPECT_EQ(WriteBytes(root), little);

    // Swapped: bytes stay, halves and floats turn by their own width.
    Bytes big;
    for (uint32_t record = 0; record < 2; ++record)
    {
        const uint8_t* r = root.m_data.data() + record * size;
        big.insert(big.end(), r, r + 4);
        // The pair is two separate halves at offsets 4 and 6. In the first record 14 15 16 17
        // becomes 15 14 17 16, not 17 16 15 14.
        for (const uint32_t at : {4u, 6u})
            big.insert(big.end(), {r[at + 1], r[at]});
        for (const uint32_t at : {8u, 12u, 16u})
            big.insert(big.end(), {r[at + 3], r[at + 2], r[at + 1], r[at]});
    }
    EXPECT_EQ(WriteBytes(root, 1), big);

    for (const int32_t swap : {0, 1})
    {
        SCOPED_TRACE(swap);
        CDataRoot read;
        read.m_pLayout = layout;
        read.m_records = 2;
        // Zeroed first, so that bytes the read passes over can be recognised.
        read.m_data.assign(2 * size, 0);
        ASSERT_TRUE(ReadBytes(read, swap ? big : little, swap));
        // Index 20 of each record, bytes 20 and 41 overall, belongs to the element without
        // components and must keep the zero it had.
        for (uint32_t i = 0; i < 2 * size; ++i)
            EXPECT_EQ(read.m_data[i], (i % size == 20) ? 0 : root.m_data[i]) << i;
    }
}
