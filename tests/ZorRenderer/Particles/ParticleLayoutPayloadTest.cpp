// The particle layout's payload: its exact size and list heads, fields off their defaults read
// back in both byte orders, the records' little-endian bytes, and the reads it refuses or evens out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Common/Utils/ByteOrder.h"
#include "ParticleTestSupport.h"
#include "Support/LogCapture.h"

using namespace ZorRenderer;
using ParticleTest::Bytes;

namespace
{
// The 76 fields in payload order: Byte, Int, Float, Vec3, Prop, Array.
constexpr const char kPayloadFields[] =
    "BIVVBPPFVBBBPIIFFFIPPBBPPBPPPBPVVPPBPPBBAVAAABBPPPAAABFIFBBAAABFFBBBAAABBAAA";

// Sizes hold for empty lists. An array is then just its 12-byte head, a count and a two-word id,
// and a property is three 4-byte words plus such a head, 24 bytes.
size_t FieldBytes(char encoding)
{
    switch (encoding)
    {
    case 'B':
        return 1;
    case 'I':
    case 'F':
        return 4;
    case 'V':
    case 'A':
        return 12;
    default:
        return 24; // type, A, B and a list head
    }
}

// Where field number (1 to 76) starts in a payload whose lists are all empty.
size_t FieldOffset(int number)
{
    // Adds up the fields before the wanted one, so number 77 gives the size of the whole payload.
    // Once a list holds elements, every field after it lies further on by their bytes.
    size_t offset = 0;
    for (int i = 0; i < number - 1; ++i)
        offset += FieldBytes(kPayloadFields[i]);
    return offset;
}

// The one-byte fields leave later words at odd offsets, so a word is loaded from a byte pointer
// and not through a cast to an integer pointer.
uint32_t Word(const Bytes& bytes, size_t at, bool big = false)
{
    return Common::LoadOrdered<uint32_t>(bytes.data() + at, big);
}
} // namespace

TEST(ParticleLayoutPayloadTest, ADefaultLayoutWritesItsSeventySixFieldsWithEmptyListHeads)
{
    // Every offset in these tests rests on the table, so a dropped or doubled letter should stop
    // here and not show up as wrong values later.
    ASSERT_EQ(std::strlen(kPayloadFields), 76u);
    ParticleSystemLayout layout;
    const Bytes bytes = ParticleTest::WritePayload(layout);
    // 23 single bytes, 13 words of 4 bytes, 6 vectors and 16 array heads of 12, and 18 properties
    // of 24: 23 + 52 + 72 + 192 + 432 = 771.
    EXPECT_EQ(bytes.size(), 771u);
    EXPECT_EQ(FieldOffset(77), 771u);
    int lists = 0;
    for (int number = 1; number <= 76; ++number)
    {
        const char encoding = kPayloadFields[number - 1];
        if (encoding != 'A' && encoding != 'P')
            continue;
        SCOPED_TRACE(number);
        // In a property the list head comes after the type, A and B, which take 12 bytes; an array
        // is nothing but its head.
        const size_t head = FieldOffset(number) + (encoding == 'P' ? 12 : 0);
        EXPECT_EQ(Word(bytes, head), 0u) << "count";
        EXPECT_EQ(Word(bytes, head + 4), 0u) << "id low";
        EXPECT_EQ(Word(bytes, head + 8), 0u) << "id high";
        ++lists;
    }
    // 18 properties and 16 arrays.
    EXPECT_EQ(lists, 34);
    // A few defaults where the order puts them.
    EXPECT_EQ(bytes[FieldOffset(1)], 1) << "per instance";
    EXPECT_EQ(Word(bytes, FieldOffset(2)), 3u) << "point emitter";
    // Inside a property A is at byte 4 and B at byte 8, after the type.
    EXPECT_EQ(Word(bytes, FieldOffset(13) + 4), 0x41F00000u) << "frame rate 30";
    EXPECT_EQ(Word(bytes, FieldOffset(24) + 8), 0x40400000u) << "lifetime B 3";
    EXPECT_EQ(Word(bytes, FieldOffset(32) + 8), 0x3F800000u) << "direction z 1";
    EXPECT_EQ(Word(bytes, FieldOffset(33)), 0x3F800000u) << "spread axis x 1";
    EXPECT_EQ(Word(bytes, FieldOffset(56)), 5u) << "strip points";
    EXPECT_EQ(bytes[FieldOffset(68)], 1) << "last reserved flag";
}

TEST(ParticleLayoutPayloadTest, FieldsOffTheirDefaultsReadBackInBothByteOrders)
{
    using Setter = std::function<void(ParticleSystemLayout&)>;
    // Type, both constants and the keys all differ from the defaults, so losing any part of a
    // property shows. The 12 floats are four whole triples, so the reader has nothing to cut.
    ParticleDynamicProperty spline;
    spline.m_eType = ParticleDynamicProperty::RandomSplineKeys;
    spline.m_fA = -1.0f;
    spline.m_fB = 2.5f;
    for (const float key : {-0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 1.0f, 3.0f, 4.0f, 1.5f, 5.0f, 6.0f})
        spline.m_keys.Add(key);
    const std::pair<const char*, Setter> cases[] = {
        {"per instance", [](ParticleSystemLayout& l) { l.m_bPerInstance = false; }},
        {"shape and offset",
         [](ParticleSystemLayout& l)
         {
             l.m_eEmitterShape = ParticleSystemLayout::EMITTER_DISC;
             l.m_vEmitterOffset = {1.0f, -2.0f, 3.5f};
         }},
        {"radii", [spline](ParticleSystemLayout& l) { l.m_propOuterRadius = spline; }},
        {"atlas",
         [](ParticleSystemLayout& l)
         {
             l.m_iAtlasColumns = 4;
             l.m_iAtlasRows = 2;
             l.m_bTextureAnimation = true;
         }},
        {"timing",
         [](ParticleSystemLayout& l)
         {
             l.m_fMaxDuration = 9.0f;
             l.m_iCycleCount = 3;
             l.m_bStartPaused = true;
         }},
        {"speed factors", [spline](ParticleSystemLayout& l) { l.m_speedFactors.Add(spline); }},
        {"vortices",
         [spline](ParticleSystemLayout& l)
         {
             // The three vortex lists are filled alike, as the reader would otherwise shorten them
             // and log a line.
             l.m_vortexCentres.Add({1.0f, 2.0f, 3.0f});
             l.m_vortexAxes.Add({0.0f, 0.0f, 1.0f});
             l.m_vortexSpeeds.Add(spline);
         }},
        {"colours",
         [](ParticleSystemLayout& l)
         {
             l.m_colourKeyTimes.Add(0.0f);
             // One colour key is one time and four channels, so these counts match and are kept as
             // they are.
             for (const int32_t channel : {255, 10, 20, 30})
                 l.m_colourKeys.Add(channel);
         }},
        {"rotators",
         [](ParticleSystemLayout& l)
         {
             stGeometryRotator rotator;
             rotator.m_speed.m_eType = ParticleDynamicProperty::RandomRange;
             rotator.m_speed.m_fA = 1.0f;
             rotator.m_speed.m_fB = 2.0f;
             rotator.m_vAxis = {0.0f, 1.0f, 0.0f};
             rotator.m_bFlag = 1;
             l.m_rotators.Add(rotator);
         }},
        {"colliders",
         [](ParticleSystemLayout& l)
         {
             l.m_sphereColliders.Add({{1.0f, 2.0f, 3.0f}, 0.5f, PARTICLE_SLIDE, 4.0f});
             l.m_planeColliders.Add({{0.0f, 0.0f, 0.0f}, 1.0f, PARTICLE_STOP, {0.0f, 0.0f, 1.0f}});
             // The response 7 has to come back as it is and without a log line.
             l.m_boxColliders.Add({{5.0f, 5.0f, 5.0f}, 0.25f, 7, {1.0f, 2.0f, 3.0f}});
         }},
        {"strips",
         [](ParticleSystemLayout& l)
         {
             l.m_bStrips = true;
             l.m_iStripPoints = 9;
             l.m_fStripWidth = 0.5f;
         }},
        {"oscillators and attractors",
         [](ParticleSystemLayout& l)
         {
             l.m_oscillatorVectors.Add({0.0f, 1.0f, 0.0f});
             l.m_oscillatorLow.Add(1.0f);
             l.m_oscillatorHigh.Add(2.0f);
             l.m_attractorPoints.Add({3.0f, 3.0f, 3.0f});
             l.m_attractorStrengths.Add(8.0f);
             l.m_emitterPoints.Add({1.0f, 1.0f, 1.0f});
         }},
        {"scales and flags",
         [](ParticleSystemLayout& l)
         {
             l.m_fSpeedScale = 2.0f;
             l.m_fTimeScale = 0.5f;
             l.m_bReserved4 = false;
             l.m_bSortByDepth = true;
             l.m_bLocalSpace = true;
         }},
    };
    ParticleSystemLayout defaults;
    const Bytes plain = ParticleTest::WritePayload(defaults);
    for (const int32_t swap : {0, 1})
        for (const auto& [name, set] : cases)
        {
            SCOPED_TRACE(std::string(name) + (swap ? " swapped" : ""));
            ParticleSystemLayout layout;
            set(layout);
            const Bytes written = ParticleTest::WritePayload(layout, swap);
            ASSERT_FALSE(written.empty());
            // A field the writer forgot would still pass the round trip, since both sides would
            // show its default; this comparison catches that.
            EXPECT_NE(written, ParticleTest::WritePayload(defaults, swap)) << "the change is written";
            const Common::CLogCapture log;
            ParticleSystemLayout read;
            ASSERT_TRUE(ParticleTest::ReadPayload(written, read, swap));
            // Comparing the written bytes covers all fields at once. It relies on equal layouts
            // giving equal bytes, list ids included.
            EXPECT_EQ(ParticleTest::WritePayload(read, swap), written) << "every field read back";
            EXPECT_EQ(log.Count(), 0u);
        }
    ParticleSystemLayout swapped;
    // Reading a swapped payload and writing it plainly has to give the plain bytes, so the byte
    // order leaves no trace in the layout.
    ASSERT_TRUE(ParticleTest::ReadPayload(ParticleTest::WritePayload(defaults, 1), swapped, 1));
    EXPECT_EQ(ParticleTest::WritePayload(swapped), plain);
}

// The records are little-endian whatever the stream's order: a sphere collider's bounce factor of
// 0.5 after a big-endian count of 1.
TEST(ParticleLayoutPayloadTest, RecordsKeepTheirLittleEndianBytesInEitherOrder)
{
    ParticleSystemLayout layout;
    // The members are centre, bounce, response and squared radius, so 4 stands for a radius of 2.
    layout.m_sphereColliders.Add({{1.0f, 2.0f, 3.0f}, 0.5f, PARTICLE_STOP, 4.0f});
    for (const int32_t swap : {0, 1})
    {
        SCOPED_TRACE(swap);
        const Bytes bytes = ParticleTest::WritePayload(layout, swap);
        ASSERT_EQ(bytes.size(), 771u + stSphereCollision::kBytes);
        // Field 74 is the list of sphere colliders. The lists before it are empty, so the offset
        // for empty lists is still right.
        const size_t head = FieldOffset(74);
        // The count belongs to the stream and follows its byte order, unlike the record below,
        // which is read as little-endian in both passes.
        EXPECT_EQ(Word(bytes, head, swap != 0), 1u);
        const size_t record = head + 12;
        EXPECT_EQ(Word(bytes, record), 0x3F800000u) << "centre x";
        EXPECT_EQ(Word(bytes, record + 12), 0x3F000000u) << "bounce";
        EXPECT_EQ(Word(bytes, record + 16), 2u) << "response";
        EXPECT_EQ(Word(bytes, record + 20), 0x40800000u) << "squared radius";
    }
}

// A rotator's key-list words are written 0 and whatever a file holds there is dropped.
TEST(ParticleLayoutPayloadTest, ARotatorReadWithHeaderWordsHasNoKeys)
{
    ParticleSystemLayout layout;
    stGeometryRotator rotator;
    rotator.m_speed.m_eType = ParticleDynamicProperty::RandomRange;
    rotator.m_speed.m_fA = 3.0f;
    rotator.m_speed.m_fB = 4.0f;
    // This key must not reach the payload: the total size and the zero words below both depend on
    // its being left out.
    rotator.m_speed.m_keys.Add(1.0f);
    rotator.m_vAxis = {0.0f, 0.0f, 1.0f};
    rotator.m_bFlag = 1;
    layout.m_rotators.Add(rotator);
    Bytes bytes = ParticleTest::WritePayload(layout);
    ASSERT_EQ(bytes.size(), 771u + stGeometryRotator::kBytes);
    // Field 41 holds the rotators, and the first record starts right after the 12-byte list head.
    const size_t record = FieldOffset(41) + 12;
    EXPECT_EQ(Word(bytes, record), 1u);
    for (size_t at = 12; at < 24; at += 4)
        EXPECT_EQ(Word(bytes, record + at), 0u);
    // The flag follows 12 bytes of type and constants, 12 of key-list words and 12 of axis.
    EXPECT_EQ(bytes[record + 36], 1);
    for (size_t at = 37; at < 40; ++at)
        EXPECT_EQ(bytes[record + at], 0) << "padding";
    // Puts 7, 8 and 9 where a list would have its count and id. No seven keys follow, so a reader
    // that believed the count would run into the fields behind it.
    for (uint32_t i = 0; i < 3; ++i)
        Common::StoreLittle<uint32_t>(bytes.data() + record + 12 + 4 * i, 7 + i);
    ParticleSystemLayout read;
    ASSERT_TRUE(ParticleTest::ReadPayload(bytes, read));
    ASSERT_EQ(read.m_rotators.Count(), 1);
    EXPECT_TRUE(read.m_rotators[0].m_speed.m_keys.IsEmpty());
    // B lies before the overwritten words, the axis and the flag after them; all three must come
    // out intact.
    EXPECT_EQ(read.m_rotators[0].m_speed.m_fB, 4.0f);
    EXPECT_EQ(read.m_rotators[0].m_vAxis.z, 1.0f);
    EXPECT_EQ(read.m_rotators[0].m_bFlag, 1);
}

TEST(ParticleLayoutPayloadTest, AReadEmptiesListsAndKeepsTheRuntimeFields)
{
    ParticleSystemLayout defaults;
    const Bytes bytes = ParticleTest::WritePayload(defaults);
    ParticleSystemLayout read;
    // Old contents in lists and in a property's keys show whether reading an empty list really
    // clears it.
    read.m_vortexCentres.Add({1.0f, 1.0f, 1.0f});
    read.m_colourKeyTimes.Add(0.5f);
    read.m_propSpeed.m_keys.Add(2.0f);
    // The real-time flag, the stream stride and the instances have no place in the payload, so a
    // read has no value for them and must leave them alone.
    read.m_bRealTime = true;
    read.m_iStreamStride = 24;
    read.FindOrAddInstance(4);
    ASSERT_TRUE(ParticleTest::ReadPayload(bytes, read));
    EXPECT_TRUE(read.m_vortexCentres.IsEmpty());
    EXPECT_TRUE(read.m_colourKeyTimes.IsEmpty());
    EXPECT_TRUE(read.m_propSpeed.m_keys.IsEmpty());
    EXPECT_TRUE(read.m_bRealTime);
    EXPECT_EQ(read.m_iStreamStride, 24);
    EXPECT_TRUE(read.HasInstance(4));
}

// Cut keys, odd counts and unequal lists are evened out with one line per layout; streams that
// end early, counts past the stream and a list id met twice are refused.
TEST(ParticleLayoutPayloadTest, BadPayloadsAreRefusedOrEvenedOut)
{
    ParticleSystemLayout layout;
    layout.m_propLifetime.m_eType = ParticleDynamicProperty::LinearKeys;
    // Five floats are two linear keys and a stray time; the reader keeps 4. This cut is not named
    // in the log line below.
    for (const float key : {0.0f, 1.0f, 1.0f, 2.0f, 0.5f})
        layout.m_propLifetime.m_keys.Add(key);
    layout.m_iAtlasColumns = 0;
    // Zero and negative counts alike are raised to 1.
    layout.m_iAtlasRows = -3;
    layout.m_iStripPoints = 0;
    layout.m_colourKeyTimes.Add(0.0f);
    layout.m_colourKeyTimes.Add(1.0f);
    // Four channels colour only one key, so the second time is dropped.
    for (const int32_t channel : {255, 1, 2, 3})
        layout.m_colourKeys.Add(channel);
    // A centre without an axis and a speed makes no vortex, so the shortest of the lists leaves 0.
    layout.m_vortexCentres.Add({});
    {
        const Common::CLogCapture log;
        ParticleSystemLayout read;
        ASSERT_TRUE(ParticleTest::ReadPayload(ParticleTest::WritePayload(layout), read));
        EXPECT_EQ(read.m_propLifetime.m_keys.Count(), 4) << "whole keys only";
        EXPECT_EQ(read.m_iAtlasColumns, 1);
        EXPECT_EQ(read.m_iAtlasRows, 1);
        EXPECT_EQ(read.m_iStripPoints, 1);
        EXPECT_EQ(read.GetColourKeyCount(), 1u);
        EXPECT_EQ(read.GetVortexCount(), 0u);
        // Five corrections share a single line, in a fixed order.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Lines()[0], "Particle layout evened out on reading: atlas columns, atlas rows, "
                                  "strip points, colour keys, vortices");
    }
    ParticleSystemLayout two;
    two.m_colourKeyTimes.Add(0.0f);
    two.m_attractorStrengths.Add(1.0f);
    const Bytes sound = ParticleTest::WritePayload(two);
    const size_t times = FieldOffset(51);
    // FieldOffset assumes empty lists, so the 4 bytes of the one colour time stored before this
    // field are added by hand.
    const size_t strengths = FieldOffset(61) + 4; // after the one time
    struct SBad
    {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Size 300 ends among the 771 fixed bytes, and 14 bytes into the list leaves its 12-byte head
    // and half of the only float. A count of 2^20 floats would need 4 MiB. The last case copies
    // the 8 id bytes, which start after the count, from one list head to the other.
    const SBad bad[] = {
        {"cut inside the fields", [](Bytes& b) { b.resize(300); }},
        {"cut inside a list", [times](Bytes& b) { b.resize(times + 14); }},
        {"a count past the stream",
         [times](Bytes& b) { Common::StoreLittle<uint32_t>(b.data() + times, 1u << 20); }},
        {"a list id met twice",
         [times, strengths](Bytes& b) { std::memcpy(b.data() + strengths + 4, b.data() + times + 4, 8); }},
    };
    for (const SBad& c : bad)
    {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the damage does not add up.
        Bytes bytes = sound;
        c.damage(bytes);
        const Common::CLogCapture log;
        ParticleSystemLayout read;
        EXPECT_FALSE(ParticleTest::ReadPayload(bytes, read));
        EXPECT_TRUE(log.Contains("Serializer: "));
        // In the case of the repeated id the colour times come before the fault, so they too must
        // be gone after the failed read.
        EXPECT_TRUE(read.m_colourKeyTimes.IsEmpty()) << "nothing of the read is kept";
        EXPECT_TRUE(read.m_attractorStrengths.IsEmpty());
    }
}
