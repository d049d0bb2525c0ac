// Pinned serializer output: the exact bytes of a small graph in both byte orders, the size and
// checksum of a graph spread over many stream chunks, and what a reader says about every cut
// and every damaged byte of the small graph. Save games and sheet databases rely on all three.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "Common/Crc32.h"
#include "SerialTestClasses.h"
#include "SerialTestSupport.h"
#include "Support/LogCapture.h"

using namespace ZorRenderer;
using namespace SerialTest;
using Common::TArray;
using Common::TMap;

namespace
{
// Takes nine bytes in the stream: the rank, then the stamp. Trooper 1's badge is 37 and -1000003,
// which reads 25 bd bd f0 ff ff ff ff ff in little-endian order. With the swap option the rank
// byte stays first and the eight stamp bytes turn round.
struct CBadge
{
    uint8_t m_rank = 0;
    int64_t m_stamp = 0;
    void Serialize(Serializer s)
    {
        s.SerializeByte(&m_rank);
        s.SerializeInt64(&m_stamp);
    }
};

struct CTrooper
{
    int32_t m_iId = 0;
    float m_fHealth = 0.0f;
    int16_t m_iLevel = 0;
    bool m_bAwake = false;
    char m_name[48] = {};
    char* m_pMotto = nullptr;
    char* m_pNote = nullptr;
    // The destructor leaves this pointer alone. The list in CCompany frees the leader, and a
    // trooper may also be its own leader.
    CTrooper* m_pLeader = nullptr; // shared: a squad follows one trooper
    CBadge* m_pBadge = nullptr;    // owned
    TArray<int32_t> m_skills;
    TArray<uint16_t> m_marks;

    CTrooper() = default;
    // The raw pointers below are freed by the destructor, so a copy would free the same texts and
    // badge twice.
    CTrooper(const CTrooper&) = delete;
    CTrooper& operator=(const CTrooper&) = delete;
    ~CTrooper()
    {
        delete[] m_pMotto;
        delete[] m_pNote;
        delete m_pBadge;
    }
    // The order of these calls is the byte layout, so moving, adding or dropping one changes the
    // pinned bytes. The same function reads and writes, which keeps both directions in step.
    void Serialize(Serializer s)
    {
        s.SerializeInteger(&m_iId);
        s.SerializeFloat(&m_fHealth);
        s.SerializeInt16(&m_iLevel);
        s.SerializeBool(&m_bAwake);
        s.SerializeCharArray48(m_name);
        s.SerializeString(&m_pMotto);
        s.SerializeCString(&m_pNote);
        s.SerializePointer(&m_pLeader);
        s.SerializeOwnedPointer(&m_pBadge);
        // As the pinned bytes show, an array puts down its count and buffer id first, then the
        // bodies of pointers still waiting, then its elements. For trooper 0 that is count 1 and
        // id 7, the motto "hold", the nine badge bytes and then the skill.
        s.SerializeArray(m_skills);
        s.SerializeArray(m_marks);
    }
};

struct CCompany
{
    TArray<CTrooper*> m_troopers;
    TMap<uint16_t, int32_t> m_posts;
    TArray<TArray<int16_t>> m_drills;
    double m_fPay = 0.0;

    CCompany() = default;
    CCompany(const CCompany&) = delete;
    CCompany& operator=(const CCompany&) = delete;
    ~CCompany()
    {
        // The set folds repeated pointers into one, so a trooper listed twice is deleted once. The
        // null entry passes through harmlessly, because deleting null does nothing.
        for (CTrooper* trooper : std::set<CTrooper*>(m_troopers.begin(), m_troopers.end()))
            delete trooper;
    }
    void Serialize(Serializer s)
    {
        s.SerializeOwnedArray(m_troopers);
        s.SerializeMap(m_posts);
        s.SerializeArray(m_drills);
        // The double travels as its 64-bit pattern, so it is reproduced bit for bit. 12.5 is
        // 0x4029000000000000, which gives the closing bytes 00 00 00 00 00 00 29 40.
        s.SerializeInt64(reinterpret_cast<int64_t*>(&m_fPay));
    }
};

// Troopers with every kind of field; every fourth one leads the next three, and a null
// trooper sits in the middle of the list.
void BuildCompany(CCompany& company, int troopers, int skills)
{
    for (int i = 0; i < troopers; ++i)
    {
        // The null goes in before trooper number troopers / 2, so from there on a trooper's index
        // is its number plus one. With 3 troopers the list is 0, null, 1, 2; with 400 the null is
        // at index 200 and trooper 399 at index 400.
        if (i == troopers / 2)
            company.m_troopers.Add(nullptr);
        CTrooper* trooper = new CTrooper;
        trooper->m_iId = 1000 + i;
        // Steps of 0.75 from -3.0 are exact in a float, so rounding cannot disturb the pinned
        // bytes. Trooper 1 gets -2.25, stored as 00 00 10 c0.
        trooper->m_fHealth = float(i) * 0.75f - 3.0f;
        trooper->m_iLevel = int16_t(i % 7 - 2);
        trooper->m_bAwake = i % 3 == 0;
        std::snprintf(trooper->m_name, sizeof(trooper->m_name), "trooper %d", i);
        // Texts come in three states: filled, empty and null. Troopers 0, 1 and 2 get the motto
        // "hold", null and "", and the note "late", null and "", so even the small graph has each
        // state in both kinds of string.
        if (i % 2 == 0)
            trooper->m_pMotto = CopyText(i % 4 == 0 ? "hold" : "");
        if (i % 3 != 1)
            trooper->m_pNote = CopyText(i % 3 == 0 ? "late" : "");
        // The rank wraps at 256: trooper 7 gives 259, stored as 3. Troopers 4, 9, 14 and so on
        // have no badge, which puts null owned pointers in the large graph; the small one has
        // none.
        if (i % 5 != 4)
            trooper->m_pBadge = new CBadge{uint8_t(i * 37), -int64_t(i) * 1000003};
        for (int k = 0; k < skills + i % 3; ++k)
            trooper->m_skills.Add(i * 100 - k);
        // Trooper 0 gets no marks, so an empty array is covered too: it is written as count 0 and
        // buffer id 0.
        for (int k = 0; k < i % 4; ++k)
            trooper->m_marks.Add(uint16_t(0xF000 + k));
        company.m_troopers.Add(trooper);
    }
    // This needs a second pass because a leader can only be looked up once the list, null
    // included, is complete.
    for (int at = 0; at < company.m_troopers.Count(); ++at)
    {
        // Rounds the index down to a multiple of four, so index 7 follows index 4 and index 4
        // follows itself. If the null sits on that multiple, as at index 200 of the large graph,
        // the next entry leads instead. That entry exists, since the trooper being set lies after
        // the null.
        CTrooper* leader = company.m_troopers[at / 4 * 4];
        if (CTrooper* trooper = company.m_troopers[at])
            trooper->m_pLeader = leader ? leader : company.m_troopers[at / 4 * 4 + 1];
    }
    // The keys are set out of order on purpose to the test: the pinned bytes hold key 2 with 77
    // before key 9 with -1, so the map is written in key order.
    company.m_posts.Set(9, -1);
    company.m_posts.Set(2, 77);
    company.m_drills.Add().Add(-5);
    company.m_drills.Add();
    company.m_drills[1].Add(6);
    company.m_drills[1].Add(7);
    company.m_fPay = 12.5;
}

std::string Hex(const Bytes& bytes)
{
    std::string text;
    // Two hex digits and the terminator that snprintf adds.
    char piece[3];
    for (const uint8_t byte : bytes)
    {
        std::snprintf(piece, sizeof(piece), "%02x", byte);
        text += piece;
    }
    return text;
}

uint32_t Checksum(const Bytes& bytes)
{
    return Common::Crc32Bytes(bytes.size(), bytes.data());
}

Bytes SmallCompanyBytes(int32_t swap)
{
    // Three troopers and the null make four list entries and 531 bytes, small enough to cut and
    // damage at every position.
    CCompany company;
    BuildCompany(company, 3, 1);
    return WriteBytes(company, swap);
}

// What reading the bytes gives: "ok", or the serializer's log lines.
std::string Outcome(const Bytes& bytes)
{
    // The capture has to exist before the read starts, or the lines logged by a failing read would
    // not be in the result.
    Common::CLogCapture log;
    CCompany company;
    // A damaged byte that still forms a valid graph, such as one inside a float, can also give
    // "ok", because the values are not compared here.
    if (ReadBytes(company, bytes))
        return "ok";
    std::string text;
    for (const std::string& line : log.Lines())
        text += line + ";";
    return text;
}
} // namespace

// Ids are handed out as pointers are met: 1 for the list's buffer, 2 to 4 for the troopers, 5 for
// the first motto, and 0 for null. The leader field of all three troopers holds id 2, so the
// shared trooper is written once and referred to afterwards.
TEST(SerializerPinnedBytes, SmallGraphInBothByteOrders)
{
    // Little-endian: the list's count and buffer id, the ids of trooper 0, the null, troopers 1 and 2...
    EXPECT_EQ(
        Hex(SmallCompanyBytes(0)),
        "0400000001000000000000000200000000000000000000000000000003000000000000000400000000000000e8030000"
        "000040c0feff0174726f6f70657220300000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000050000000500000000000000050000006c617465000200000000000000060000000000000001000000"
        "0700000000000000686f6c640000000000000000000000000000000000000000000000000000e9030000000010c0ffff"
        "0074726f6f70657220310000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000200000000000000080000000000000002000000090000000000000025bdbd"
        "f0ffffffffff6400000063000000010000000a0000000000000000f0ea0300000000c0bf00000074726f6f7065722032"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000010000000b00000000"
        "0000000100000002000000000000000c00000000000000030000000d00000000000000004a7a7be1ffffffffffc80000"
        "00c7000000c6000000020000000e0000000000000000f001f0020000000f0000000000000002004d0000000900ffffff"
        "ff020000001000000000000000010000001100000000000000fbff020000001200000000000000060007000000000000"
        "002940");
    // The swap option: every value big-endian, texts and the layout as they were.
    EXPECT_EQ(
        Hex(SmallCompanyBytes(1)),
        "0000000400000000000000010000000000000002000000000000000000000000000000030000000000000004000003e8"
        "c0400000fffe0174726f6f70657220300000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000050000000000000005000000056c617465000000000000000002000000000000000600000001"
        "0000000000000007686f6c640000000000000000000000000000000000000000000000000000000003e9c0100000ffff"
        "0074726f6f70657220310000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000002000000000000000800000002000000000000000925ffff"
        "fffffff0bdbd000000640000006300000001000000000000000af000000003eabfc0000000000074726f6f7065722032"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000010000000000"
        "00000b000000010000000000000002000000000000000c00000003000000000000000d004affffffffffe17b7a000000"
        "c8000000c7000000c600000002000000000000000ef000f00100000002000000000000000f00020000004d0009ffffff"
        "ff000000020000000000000010000000010000000000000011fffb000000020000000000000012000600074029000000"
        "000000");
}

TEST(SerializerPinnedBytes, GraphOverManyChunksKeepsItsSizeAndChecksum)
{
    CCompany company;
    BuildCompany(company, 400, 20);
    const Bytes bytes = WriteBytes(company);
    // Keeps the test meaningful if the graph shrinks or the chunks grow. With chunks of 4096
    // bytes, 88240 bytes fill 21 and part of a 22nd.
    ASSERT_GT(bytes.size(), 10 * IOSTreamMemory::kChunkSize);
    EXPECT_EQ(bytes.size(), 88240u);
    EXPECT_EQ(Checksum(bytes), 552099657u);
    EXPECT_EQ(Checksum(WriteBytes(company, 1)), 706866757u);

    // Read from one block and from chunks (values and arrays cross chunk ends), then written again.
    CCompany fromBlock;
    ASSERT_TRUE(ReadBytes(fromBlock, bytes));
    // Writing the graph again and comparing bytes checks the values and the sharing of pointers at
    // once, with no comparison field by field.
    EXPECT_EQ(WriteBytes(fromBlock), bytes);

    IOSTreamMemory chunks;
    chunks.OpenWrite(nullptr);
    ASSERT_EQ(chunks.Write(bytes.data(), uint32_t(bytes.size())), int(bytes.size()));
    // Also puts the position back at the start, so the graph is read from its first byte.
    chunks.SwitchToReading();
    CCompany fromChunks;
    SerializationManager manager;
    ASSERT_TRUE(manager.SerializeRoot(fromChunks, &chunks));
    EXPECT_EQ(chunks.GetPosition(), bytes.size()) << "the stream is left right after the graph";
    EXPECT_EQ(WriteBytes(fromChunks), bytes);
    // 400 troopers and the null in the middle.
    ASSERT_EQ(fromChunks.m_troopers.Count(), 401);
    EXPECT_EQ(fromChunks.m_troopers[7]->m_pLeader, fromChunks.m_troopers[4]);
    EXPECT_STREQ(fromChunks.m_troopers[400]->m_name, "trooper 399");
}

TEST(SerializerPinnedBytes, EveryCutAndDamagedByteReadsAsBefore)
{
    const Bytes bytes = SmallCompanyBytes(0);
    std::string outcomes;
    // The bound is inclusive, so the 531 bytes give 532 reads, from the empty input to the whole
    // graph.
    for (size_t length = 0; length <= bytes.size(); ++length)
        outcomes += Outcome(Bytes(bytes.begin(), bytes.begin() + long(length))) + "\n";
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        // Flips the lowest bit, the highest bit and all eight. The list count 04 at byte 0 becomes
        // 05, 84 and fb. That makes 1593 damaged reads after the 532 cuts.
        for (const uint8_t flip : {0x01, 0x80, 0xFF})
        {
            Bytes damaged = bytes;
            damaged[at] ^= flip;
            outcomes += Outcome(damaged) + "\n";
        }
    }
    // Which reads fail, with what reason and at which byte, as the reader has always said.
    EXPECT_EQ(outcomes.size(), 60251u);
    // The outcomes are checked as one text, so a mismatch tells that some outcome changed but not
    // which. Print the text and compare it with that of a good build to find the place.
    EXPECT_EQ(Common::Crc32Bytes(outcomes.size(), outcomes.data()), 1010921863u);
}

TEST(SerializerPinnedBytes, AManagerAfterLargeAndFailedRunsGivesTheSameBytes)
{
    // A thread of its own has no tables left by earlier managers.
    Bytes alone;
    // The join comes before the result is used, so the two threads never touch it at once.
    std::thread([&alone] { alone = SmallCompanyBytes(0); }).join();
    ASSERT_FALSE(alone.empty());

    // A large write, then a read that fails half-way, leave their tables to the next managers.
    CCompany large;
    BuildCompany(large, 400, 20);
    const Bytes largeBytes = WriteBytes(large);
    {
        Common::CLogCapture log;
        CCompany cut;
        EXPECT_FALSE(
            ReadBytes(cut, Bytes(largeBytes.begin(), largeBytes.begin() + long(largeBytes.size() / 2))));
        // A failed read leaves the list empty, not holding the troopers read before the cut.
        EXPECT_EQ(cut.m_troopers.Count(), 0);
    }
    // Entries left over from the large write or the failed read would show up here as different
    // ids, and so as different bytes.
    EXPECT_EQ(SmallCompanyBytes(0), alone);
    CCompany again;
    ASSERT_TRUE(ReadBytes(again, alone));
    EXPECT_EQ(WriteBytes(again), alone);
    ASSERT_EQ(again.m_troopers.Count(), 4);
    EXPECT_EQ(again.m_troopers[1], nullptr);
    EXPECT_EQ(again.m_troopers[2]->m_pLeader, again.m_troopers[0]);
}
