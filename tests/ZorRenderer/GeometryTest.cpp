// Geometries and draw geometries: primitive counts, batch slots of one geometry, clones by
// mode, radii in fixed point, and the stored form of both (pinned bytes, the property taken
// from the reading bucket, refused topologies and stream counts).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LineDrawer.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/ParticleSystem.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/TimeModifier.h"
#include "ZorRenderer/UserInstanced.h"
#include "ZorRenderer/ZefHeader.h"

namespace RenderTest
{
namespace
{
using SerialTest::Bytes;
using namespace ZorRenderer;

// Exercises geometries and the draw geometries that refer to them, in memory and through their
// stored form. The fixture holds two buckets of one render thread: sources are made in the writer,
// and what is read back is made in the reader, so the reader's counts show what a read created. A
// test builds a geometry, sets its topology, initialises a draw geometry over it and then checks
// it, clones it or stores it. Stored bytes go either through the serializer directly or through a
// link file, and damaged copies of them must be refused without leaving anything behind.
class GeometryTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the buckets are created through m_thread.
        RenderThreadFixture::SetUp();
        m_writer = m_thread->CreateBucket("Writer");
        m_reader = m_thread->CreateBucket("Reader");
    }
    void TearDown() override
    {
        // The buckets go while m_thread still exists, before the base tears down. Tests leave what
        // they allocated from a bucket to it and release only the modifiers they referenced
        // themselves.
        m_thread->DeleteBucket(m_writer);
        m_thread->DeleteBucket(m_reader);
        Flush();
        RenderThreadFixture::TearDown();
    }
    // A geometry of the writer with a vertex stream of count positions (and an index stream
    // of 3 × triangles indices when triangles is not 0).
    Geometry* MakeGeometry(uint32_t vertices, uint32_t triangles, int32_t topology)
    {
        // Format 10115 is three 32-bit floats, so each vertex takes 12 bytes and three of them the
        // 36 bytes seen in the pinned stream.
        const InputElementDesc position = InputElementDesc::Make("POSITION", 10115, 1);
        Geometry* geometry = triangles
                                 ? m_writer->CreateGeometry(vertices, triangles, &position, 1, false, false)
                                 : m_writer->CreateGeometryFromLayout(vertices, &position, 1, false);
        // The topology has to be in place before a draw geometry is initialised with a count of 0,
        // since the primitive count is worked out from it at that moment.
        geometry->m_topology = topology;
        return geometry;
    }
    Bytes Write(DrawGeometry& root) { return SerialTest::WriteBytes(root, 0, m_writer); }
    // The link file of the link, empty when it cannot be written.
    static Bytes LinkFileBytes(Link& link)
    {
        IOSTreamMemory stream;
        stream.OpenWrite("link");
        if (!WriteLinkFile(link, 0, &stream))
            return {};
        // The same memory stream is turned round, so its size and content are what was just
        // written.
        stream.SwitchToReading();
        Bytes bytes(size_t(stream.GetSize()));
        // A short read also gives an empty result, so the callers' one check for empty covers both
        // ways of failing.
        return stream.ReadExact(bytes.data(), uint32_t(bytes.size())) ? bytes : Bytes();
    }
    bool Read(DrawGeometry& root, const Bytes& bytes)
    {
        // Objects the read has to create come from the reading bucket, not from the one that wrote
        // the bytes.
        return SerialTest::ReadBytes(root, bytes, 0, m_reader);
    }

    Bucket* m_writer = nullptr;
    Bucket* m_reader = nullptr;
};
} // namespace

TEST_F(GeometryTest, ACountOfZeroDrawsTheWholeGeometryByItsTopology)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t triangles;
        int32_t topology;
        // The count that Init is expected to work out when it is given 0.
        uint32_t primitives;
    };
    // Without indices the count follows the vertices: 10 make 10 - 1 = 9 strip lines, 10 / 2 = 5
    // separate lines or 10 - 2 = 8 strip triangles, and 9 make 9 / 3 = 3 triangles. Points give 0.
    // Too few vertices also give 0, where an unsigned subtraction would wrap. The last row has
    // indices: its 10 triangles are the answer, whatever the line strip topology says.
    const Case cases[] = {
        {10, 0, TOPOLOGY_LINESTRIP, 9},   {10, 0, TOPOLOGY_LINELIST, 5},
        {9, 0, TOPOLOGY_TRIANGLELIST, 3}, {10, 0, TOPOLOGY_TRIANGLESTRIP, 8},
        {10, 0, TOPOLOGY_POINTLIST, 0},   {1, 0, TOPOLOGY_TRIANGLESTRIP, 0},
        {0, 0, TOPOLOGY_LINESTRIP, 0},    {4, 10, TOPOLOGY_LINESTRIP, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, topology " << c.topology);
        Geometry* geometry = MakeGeometry(c.vertices, c.triangles, c.topology);
        EXPECT_EQ(geometry->IsIndexed(), c.triangles != 0);
        DrawGeometry* draw = m_writer->AllocDrawGeometry();
        // First index 3, count 0. The first index is kept but not taken off the count: the strip
        // of 10 vertices still gives 9 lines.
        draw->Init(geometry, nullptr, nullptr, 3, 0, false);
        EXPECT_EQ(draw->m_count, c.primitives);
        EXPECT_EQ(draw->m_verticesused, c.vertices);
        EXPECT_EQ(draw->m_index, 3u);
    }
}

TEST_F(GeometryTest, DrawGeometriesOfOneGeometryShareThirtyTwoBatchSlots)
{
    Geometry* geometry = MakeGeometry(12, 4, TOPOLOGY_TRIANGLELIST);
    const uint32_t key = geometry->m_batchKey;
    // The slot is put into the low five bits with an OR, so the geometry's own key must leave them
    // clear, or slots would collide.
    ASSERT_EQ(key & 31, 0u);
    Common::CAssertCapture asserts;
    std::vector<DrawGeometry*> draws;
    // Starts at 1 because a first index of 0 is handled apart, below. Each draw has a range of its
    // own, so each asks for a new slot.
    for (uint32_t i = 1; i <= 33; ++i)
    {
        DrawGeometry* draw = m_writer->AllocDrawGeometry();
        draw->Init(geometry, nullptr, nullptr, i, 1, true);
        draws.push_back(draw);
        // Slots 1 to 31 are given in the order of joining. The 32nd and 33rd draws find none left
        // and share slot 31.
        EXPECT_EQ(draw->GetBatchKey(), key | std::min(i, 31u)) << i;
        // The newest draw becomes the head of the geometry's list, even when it had to share the
        // last slot.
        EXPECT_EQ(geometry->m_pInstances, draw);
    }
    // One message each for draws 32 and 33. The whole list is compared, so no other assert may
    // have been raised by then.
    EXPECT_EQ(asserts.Messages(),
              std::vector<std::string>(
                  2, "Batch render can only render 32 differents instances of the same Geometry"));
    // The same range takes the slot of the member that draws it, and joins the list too.
    DrawGeometry* again = m_writer->AllocDrawGeometry();
    // The range (5, 1) belongs to the fifth draw, so slot 5 is found again although all slots are
    // used up.
    again->Init(geometry, nullptr, nullptr, 5, 1, true);
    EXPECT_EQ(again->GetBatchKey(), key | 5);
    EXPECT_EQ(geometry->m_pInstances, again);
    // The former head follows the new one, so the list runs from the newest to the oldest.
    EXPECT_EQ(again->m_pNext, draws.back());

    // A first index of 0 takes slot 0 and joins no list.
    Geometry* other = MakeGeometry(12, 4, TOPOLOGY_TRIANGLELIST);
    // Two different counts, to show that for a first index of 0 the range plays no part: both
    // draws keep the bare key of the geometry.
    for (const uint32_t count : {2u, 3u})
    {
        DrawGeometry* draw = m_writer->AllocDrawGeometry();
        draw->Init(other, nullptr, nullptr, 0, count, true);
        EXPECT_EQ(draw->GetBatchKey(), other->m_batchKey);
        EXPECT_EQ(other->m_pInstances, nullptr);
    }
}

TEST_F(GeometryTest, AMissingShaderIsReportedAndRadiiFallBackToTheGeometrys)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST);
    geometry->SetBoundingRadius(4.0f);
    Common::CAssertCapture asserts;
    // Unlike the draws taken from a bucket and set up by Init, this one goes through the
    // constructor. The missing shader is reported but does not stop the setup: the count of 0
    // still becomes 3 / 3 = 1 triangle.
    DrawGeometry draw(geometry, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(asserts.Contains("missing shader"));
    EXPECT_EQ(draw.m_count, 1u);
    // No radius was set on the draw geometry, so the geometry's 4 is the answer until SetRadius
    // gives it one of its own.
    EXPECT_EQ(draw.GetRadius(), 4.0f);
    draw.SetRadius(2.5f);
    EXPECT_EQ(draw.GetRadius(), 2.5f);
    // A radius of 0 removes the override, which sends the next question to the geometry. That has
    // been detached, so the answer is 0 together with an assert.
    draw.SetRadius(0.0f);
    draw.DetachGeometry();
    EXPECT_EQ(draw.GetRadius(), 0.0f);
    EXPECT_TRUE(asserts.Contains("Geometry is null"));
}

TEST_F(GeometryTest, ClonesShareOrCopyByMode)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST);
    Geometry* replacement = MakeGeometry(6, 0, TOPOLOGY_TRIANGLELIST);
    auto* material = new Material();
    // The test's own reference; it keeps the material valid for the pointer comparison below,
    // until the Release at the end.
    material->AddRef();
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(geometry, nullptr, nullptr, 2, 1, true);
    // A value other than 0, so that the check on the copy shows the field was carried over.
    draw->m_minindex = 1;
    draw->GetProperty().AddModifier(material);
    // The property is not unique yet, so both sharing modes hand back the very same object and
    // create nothing.
    EXPECT_EQ(draw->Clone(*m_writer, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, nullptr), draw);
    EXPECT_EQ(draw->Clone(*m_writer, DrawGeometry::CLONE_SHARE, nullptr), draw);

    const uint32_t properties = m_writer->GetPropertyCount();
    DrawGeometry* copy = draw->Clone(*m_writer, DrawGeometry::CLONE_COPY, replacement);
    ASSERT_NE(copy, draw);
    EXPECT_EQ(copy->GetGeometry(), replacement);
    // The copy keeps the batch key of its source, not one derived from the replacement geometry.
    EXPECT_EQ(copy->GetBatchKey(), draw->GetBatchKey());
    EXPECT_EQ(copy->m_index, 2u);
    EXPECT_EQ(copy->m_count, 1u);
    EXPECT_EQ(copy->m_minindex, 1u);
    // Still the 3 vertices of the source, though the replacement has 6: a copy takes the draw
    // range over and does not work it out again.
    EXPECT_EQ(copy->m_verticesused, 3u);
    EXPECT_TRUE(copy->GetProperty().IsUnique());
    ASSERT_EQ(copy->GetProperty().GetModifierCount(), 1u);
    // The property is new, but its modifiers are shared: the copy holds the same material pointer.
    EXPECT_EQ(copy->GetProperty().GetModifier(0), material);
    EXPECT_EQ(m_writer->GetPropertyCount(), properties + 1);
    // A unique property is copied by mode 0 as well.
    EXPECT_NE(copy->Clone(*m_writer, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, nullptr), copy);
    material->Release();
}

TEST_F(GeometryTest, NodesCloneTheirDrawGeometryByMode)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST);
    DrawGeometry* shared = m_writer->AllocDrawGeometry();
    shared->Init(geometry, nullptr, nullptr, 2, 1, true);
    DrawGeometry* unique = m_writer->AllocDrawGeometry();
    unique->Init(geometry, nullptr, nullptr, 3, 1, true);
    // This flag is the only thing that makes the mode which shares unless unique copy this draw
    // geometry and not the other.
    unique->GetProperty().SetUnique();
    Node source;
    source.position = {1.0f, 2.0f, 3.0f};
    source.rotation = {0.0f, 1.0f, 0.0f, 0.0f};
    source.SetName("flame");
    source.offset = {0.0f, 0.0f, 4.0f};
    source.flags = Node::kScaled;
    struct Case
    {
        DrawGeometry* geometry;
        Bucket* bucket;
        int32_t mode;
        // Whether the target should get a draw geometry of its own; otherwise it must hold the
        // source's pointer, which may be null.
        bool copied;
    };
    // The copying mode always copies and the sharing mode never does, whatever the property; only
    // the mode between them looks at the unique flag. A missing bucket turns even a copy into
    // sharing.
    const Case cases[] = {
        {shared, m_reader, DrawGeometry::CLONE_SHARE, false},
        {shared, m_reader, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, false},
        {shared, m_reader, DrawGeometry::CLONE_COPY, true},
        {unique, m_reader, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, true},
        {unique, m_reader, DrawGeometry::CLONE_SHARE, false},
        // Nothing to clone into, or nothing to clone.
        {unique, nullptr, DrawGeometry::CLONE_COPY, false},
        {nullptr, m_reader, DrawGeometry::CLONE_COPY, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.bucket ? "" : " without a bucket"));
        source.drawGeometry = c.geometry;
        Node target;
        // The target is changed first, so the flags check below shows that cloning replaces the
        // target's flags and does not merge them.
        target.Show();
        source.CloneInto(target, c.bucket, c.mode);
        EXPECT_EQ(target.position, source.position);
        EXPECT_EQ(target.rotation, source.rotation);
        EXPECT_EQ(target.name, source.name);
        EXPECT_EQ(target.nameId, Node::MakeNameId("flame"));
        EXPECT_EQ(target.offset, source.offset);
        EXPECT_EQ(target.flags, Node::kScaled);
        if (!c.copied)
        {
            EXPECT_EQ(target.drawGeometry, c.geometry);
            // A shared or null draw geometry has no copy to look into.
            continue;
        }
        ASSERT_NE(target.drawGeometry, nullptr);
        EXPECT_NE(target.drawGeometry, c.geometry);
        EXPECT_EQ(target.drawGeometry->GetGeometry(), geometry);
        EXPECT_EQ(target.drawGeometry->m_index, c.geometry->m_index);
        // A copy's property is unique even when the source's was not, so changing it does not
        // reach the source.
        EXPECT_TRUE(target.drawGeometry->GetProperty().IsUnique());
    }
}

TEST_F(GeometryTest, LinkFilesCarryTheirNodesDrawGeometriesIntoTheReadingBucket)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_LINESTRIP);
    geometry->SetBoundingRadius(2.0f);
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(geometry, nullptr, nullptr, 7, 2, false);
    Link source;
    Node node;
    node.SetName("blade");
    node.drawGeometry = draw;
    source.AddNode(node);
    // A second node drawing the same geometry: it stays shared once read.
    node.SetName(nullptr);
    // The link keeps each node as it was when added: the first still reads back as blade after the
    // name of this local node was cleared.
    source.AddNode(node);
    Bytes bytes = LinkFileBytes(source);
    ASSERT_FALSE(bytes.empty());

    const uint32_t geometries = m_reader->GetGeometryCount();
    Link read;
    read.SetNotReady();
    IOSTreamExistingMemory input(bytes.data(), uint32_t(bytes.size()), false, true);
    ASSERT_TRUE(LoadLinkFile(m_reader, read, &input));
    ASSERT_EQ(read.GetNodeCount(), 2u);
    const Node& blade = read.GetNodeEntry(0);
    EXPECT_STREQ(blade.name, "blade");
    EXPECT_NE(blade.name, node.name);
    ASSERT_NE(blade.drawGeometry, nullptr);
    EXPECT_NE(blade.drawGeometry, draw);
    // Both nodes referred to one draw geometry, and the file stores that as one object, so reading
    // gives one pointer twice and the geometry count rises by 1, not 2.
    EXPECT_EQ(read.GetNodeEntry(1).drawGeometry, blade.drawGeometry);
    EXPECT_EQ(read.GetNodeEntry(1).name, nullptr);
    ASSERT_NE(blade.drawGeometry->GetGeometry(), nullptr);
    EXPECT_EQ(m_reader->GetGeometryCount(), geometries + 1);
    EXPECT_EQ(blade.drawGeometry->m_index, 7u);
    // The radius went through fixed point.
    EXPECT_FLOAT_EQ(blade.drawGeometry->GetRadius(), 2.0f);
    // The link's radius is in fixed-point units, 671088.625 to one world unit: 2.0 becomes
    // 1342177.25, and one unit is allowed for rounding.
    EXPECT_NEAR(double(read.ComputeRadius()), 2.0 * 671088.625, 1.0);
}

// A link file whose first node draws with a modifier whose payload this build does not read is
// refused with the type's name: the node after it is not read, and the link keeps nothing. A
// modifier whose payload is read (the time, a particle layout) in the same place reads through.
TEST_F(GeometryTest, ALinkFileHoldingAModifierNotBuiltYetIsRefusedByItsTypesName)
{
    struct SCase
    {
        const char* name;
        // A factory, not an object, so each modifier is made only when its case runs.
        PropertyModifier* (*make)();
        bool refused;
    };
    const SCase cases[] = {
        {"ZorRenderer::LineDrawer", []() -> PropertyModifier* { return new LineDrawer(); }, true},
        {"ZorRenderer::UserInstanced", []() -> PropertyModifier* { return new UserInstanced(); }, true},
        {"ZorRenderer::ParticleSystem", []() -> PropertyModifier* { return new ParticleSystem(); }, true},
        {"ZorRenderer::ParticleSystemLayout",
         []() -> PropertyModifier* { return new ParticleSystemLayout(); }, false},
        {"ZorRenderer::TimeModifier", []() -> PropertyModifier* { return new TimeModifier(); }, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PropertyModifier* modifier = c.make();
        // The test holds a reference of its own for the length of the case and drops it at the
        // end.
        modifier->AddRef();
        DrawGeometry* first = m_writer->AllocDrawGeometry();
        // Each node gets a geometry of its own, so a complete read adds two geometries to the
        // reader.
        first->Init(MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST), nullptr, nullptr, 0, 1, false);
        first->GetProperty().AddModifier(modifier);
        DrawGeometry* after = m_writer->AllocDrawGeometry();
        after->Init(MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST), nullptr, nullptr, 0, 1, false);
        Link source;
        Node node;
        node.SetName("first");
        node.drawGeometry = first;
        source.AddNode(node);
        node.SetName("after");
        node.drawGeometry = after;
        source.AddNode(node);
        Bytes bytes = LinkFileBytes(source);
        ASSERT_FALSE(bytes.empty());

        // Captured anew for each case, so the refusal is counted for this type alone.
        const Common::CLogCapture log;
        const uint32_t geometries = m_reader->GetGeometryCount();
        Link read;
        read.SetNotReady();
        IOSTreamExistingMemory input(bytes.data(), uint32_t(bytes.size()), false, true);
        EXPECT_EQ(LoadLinkFile(m_reader, read, &input), !c.refused);
        // The full type name is part of the expected message: it tells the user which modifier
        // stopped the load.
        const std::string refusal =
            std::string("the engine file holds a ") + c.name + ", whose payload this build does not read";
        // Exactly one message for a refused type and none for a type that is read.
        EXPECT_EQ(log.CountContaining(refusal), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(read.GetNodeCount(), 0u) << "nothing of the file is kept";
        else
        {
            ASSERT_EQ(read.GetNodeCount(), 2u);
            EXPECT_STREQ(read.GetNodeEntry(1).name, "after");
            EXPECT_EQ(m_reader->GetGeometryCount(), geometries + 2);
        }
        modifier->Release();
    }
}

// A link file whose node draws with a particle layout reads the layout's fields. A layout whose
// payload is damaged (a list count past the file, a list id met twice, the file cut inside it)
// refuses the whole file with the reader's reason: the payload carries no length, so nothing after
// it could be found.
TEST_F(GeometryTest, AParticleLayoutInALinkFileReadsOrRefusesTheFile)
{
    auto* layout = new ParticleSystemLayout();
    layout->AddRef();
    // Markers the test finds in the bytes.
    layout->m_fSphereRadius = 12345.5f;
    layout->m_colourKeyTimes.Add(1234.25f);
    layout->m_attractorStrengths.Add(4321.75f);
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(MakeGeometry(3, 0, TOPOLOGY_TRIANGLELIST), nullptr, nullptr, 0, 1, false);
    draw->GetProperty().AddModifier(layout);
    Link source;
    Node node;
    node.SetName("flame");
    node.drawGeometry = draw;
    source.AddNode(node);
    const Bytes bytes = LinkFileBytes(source);
    ASSERT_FALSE(bytes.empty());
    // Finds a marker by its little-endian bytes, as the file stores it; 0 means it was not found.
    auto find = [&bytes](float value)
    {
        uint8_t pattern[4];
        Common::StoreLittle<uint32_t>(pattern, std::bit_cast<uint32_t>(value));
        const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
        return at == bytes.end() ? size_t(0) : size_t(at - bytes.begin());
    };
    // Each list's head (count, then id) stands before its one element.
    const size_t times = find(1234.25f) - 12;
    // The head is 12 bytes, a 4-byte count and an 8-byte id, so stepping back 12 from the element
    // reaches the count.
    const size_t strengths = find(4321.75f) - 12;
    // The fields lie in the order radius, key times, strengths. The damage below relies on it: the
    // times list has to be read before the strengths list repeats its id.
    ASSERT_GT(times, find(12345.5f));
    ASSERT_GT(strengths, times);
    {
        Link read;
        read.SetNotReady();
        // The stream needs writable memory and the original bytes are const, because the damage
        // cases start from them again.
        Bytes copy = bytes;
        IOSTreamExistingMemory input(copy.data(), uint32_t(copy.size()), false, true);
        ASSERT_TRUE(LoadLinkFile(m_reader, read, &input));
        ASSERT_EQ(read.GetNodeCount(), 1u);
        const Property& property = read.GetNodeEntry(0).drawGeometry->m_property;
        ASSERT_EQ(property.GetModifierCount(), 1u);
        const PropertyModifier* modifier = property.GetModifier(0);
        // The static cast further down checks nothing itself, so the class id must be confirmed
        // first.
        ASSERT_EQ(modifier->GetClassId(), ParticleSystemLayout::StaticClassId());
        const auto* readLayout = static_cast<const ParticleSystemLayout*>(modifier);
        EXPECT_NE(readLayout, layout);
        EXPECT_EQ(readLayout->m_fSphereRadius, 12345.5f);
        ASSERT_EQ(readLayout->m_colourKeyTimes.Count(), 1);
        EXPECT_EQ(readLayout->m_colourKeyTimes[0], 1234.25f);
        EXPECT_TRUE(read.HasLiveParticles());
    }
    struct SCase
    {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // The first case raises the count of the times list from 1 to 1048576, which would need 4 MiB
    // of floats. The second writes the 8-byte id of the times list over that of the strengths
    // list. The third keeps the 4-byte count of the strengths list and only 2 of the 8 bytes of
    // its id.
    const SCase cases[] = {
        {"a count past the file",
         [times](Bytes& b) { Common::StoreLittle<uint32_t>(b.data() + times, 1u << 20); }},
        {"a list id met twice",
         [times, strengths](Bytes& b) { std::memcpy(b.data() + strengths + 4, b.data() + times + 4, 8); }},
        {"the file cut inside the layout", [strengths](Bytes& b) { b.resize(strengths + 6); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the cases do not add up.
        Bytes damaged = bytes;
        c.damage(damaged);
        const Common::CLogCapture log;
        Link read;
        read.SetNotReady();
        IOSTreamExistingMemory input(damaged.data(), uint32_t(damaged.size()), false, true);
        EXPECT_FALSE(LoadLinkFile(m_reader, read, &input));
        EXPECT_TRUE(log.Contains("Serializer: "));
        EXPECT_EQ(read.GetNodeCount(), 0u) << "nothing of the file is kept";
    }
    layout->Release();
}

TEST_F(GeometryTest, RadiiAreStoredInFixedPoint)
{
    // One world unit is 671088.625 fixed-point units: 1.5 gives 1006632.9375, rounded to 1006633.
    // On the way back that is slightly more than 1.5, and the nearest float is 1.5000001, which is
    // why the read-back checks expect that value.
    EXPECT_EQ(Common::FixedVector3::FromWorld(1.5f), 1006633);
    EXPECT_EQ(Common::FixedVector3::ToWorld(1006633), 1.5000001f);
}

// The stream of a draw geometry of (7, 2) with minimum index 1 and a radius of 1.5 over a line
// strip of three positions with a radius of 1.5, its property unique and empty.
Bytes PinnedDrawGeometry(int32_t topology = TOPOLOGY_LINESTRIP, uint32_t streamCount = 1)
{
    Bytes bytes;
    // A pointer is stored as a 64-bit id, numbered from 1 in the order met, with 0 for null. The
    // object itself follows later, after the property's fields.
    SerialTest::Put64(bytes, 1); // the geometry
    // The property's fields.
    SerialTest::Put32(bytes, 0xFFFFFFFFu); // step mask
    bytes.push_back(1);                    // unique: no buffers stored
    // Three buffer pointers and then the in-place modifier slots, all null. The size of this run
    // depends on kInPlace, so changing that constant changes the stored format.
    for (int i = 0; i < 3 + Property::kInPlace; ++i)
        SerialTest::Put64(bytes, 0); // buffers, in-place modifiers
    SerialTest::Put32(bytes, 0);     // heap count
    SerialTest::Put64(bytes, 0);     // heap array
    SerialTest::Put32(bytes, 0);     // in-place count
    SerialTest::Put32(bytes, 0);     // no shader name
    bytes.push_back(0);              // defines flag
    // The objects of the fields so far: first the geometry, with its stream.
    SerialTest::Put32(bytes, uint32_t(topology));
    // Passed in separately from the one stream that really follows, so a test can claim more
    // streams than there are.
    SerialTest::Put32(bytes, streamCount);
    SerialTest::Put64(bytes, 2); // stream array
    SerialTest::Put64(bytes, 3); // the stream
    // 36 is the size of the vertex data, three positions of 12 bytes, and has to agree with the
    // zero bytes added below.
    const Bytes stream = StoredBufferFields(BBF_RESOURCE_VERTEXBUFFER, 4, "POSITION", 10115, 1, 36, 0);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    bytes.insert(bytes.end(), 36, 0);  // three positions
    SerialTest::Put64(bytes, 1006633); // geometry radius
    // The empty slots appear a second time: their null ids stand among the property's fields, and
    // their class ids only here, after the geometry.
    for (int i = 0; i < Property::kInPlace; ++i)
        SerialTest::Put32(bytes, 0); // class id of each empty modifier entry
    SerialTest::Put32(bytes, 0);     // pack key
    // The draw geometry's own fields.
    SerialTest::Put32(bytes, 1); // minimum index
    SerialTest::Put32(bytes, 3); // vertices used
    SerialTest::Put32(bytes, 7); // first index
    SerialTest::Put32(bytes, 2); // count
    // The draw geometry's own radius, 1.5 in fixed point like the geometry's.
    SerialTest::Put64(bytes, 1006633);
    return bytes;
}

TEST_F(GeometryTest, ADrawGeometryIsPinnedInBytesAndReadWithAPropertyOfTheReadingBucket)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_LINESTRIP);
    geometry->SetBoundingRadius(1.5f);
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(geometry, nullptr, nullptr, 7, 2, false);
    draw->m_minindex = 1;
    draw->SetRadius(1.5f);
    draw->GetProperty().SetUnique();
    const Bytes bytes = Write(*draw);
    // An exact comparison: any change to the order or width of a stored field fails here, before
    // it makes existing files unreadable.
    EXPECT_EQ(bytes, PinnedDrawGeometry());

    DrawGeometry* read = m_reader->AllocDrawGeometry();
    // Both counts are taken after the draw geometry was allocated, so the increases below come
    // from the read alone.
    const uint32_t properties = m_reader->GetPropertyCount();
    const uint32_t geometries = m_reader->GetGeometryCount();
    ASSERT_TRUE(Read(*read, bytes));
    ASSERT_NE(read->GetGeometry(), nullptr);
    EXPECT_NE(read->GetGeometry(), geometry);
    EXPECT_EQ(m_reader->GetGeometryCount(), geometries + 1);
    EXPECT_EQ(read->GetGeometry()->m_topology, TOPOLOGY_LINESTRIP);
    EXPECT_EQ(read->GetGeometry()->GetBoundingRadius(), 1.5000001f);
    ASSERT_EQ(read->GetGeometry()->GetStreamCount(), 1u);
    EXPECT_EQ(read->GetGeometry()->GetVertexCount(), 3u);
    EXPECT_EQ(read->m_minindex, 1u);
    EXPECT_EQ(read->m_verticesused, 3u);
    EXPECT_EQ(read->m_index, 7u);
    EXPECT_EQ(read->m_count, 2u);
    EXPECT_EQ(read->m_radiusOverride, 1.5000001f);
    // Slot 1 although the first index is 7: slots go by the order of joining, and this is the
    // first draw of the new geometry. The batch key is thus set up again by the read, not taken
    // from the file.
    EXPECT_EQ(read->GetBatchKey(), read->GetGeometry()->m_batchKey | 1);
    EXPECT_EQ(read->GetGeometry()->m_pInstances, read);
    // Its property came from the reading bucket, with buffers of its own.
    EXPECT_EQ(m_reader->GetPropertyCount(), properties + 1);
    EXPECT_TRUE(read->GetProperty().IsUnique());
    EXPECT_NE(read->GetProperty().GetDeviceMap(), nullptr);
    // Writing what was read gives the same bytes: 1.5000001 goes back to 1006633, so repeated
    // saving does not make the radius drift.
    EXPECT_EQ(Write(*read), bytes);
}

TEST_F(GeometryTest, ABadGeometryFailsTheReadAndLeavesNothingHeld)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Bytes pinned = PinnedDrawGeometry();
    // The huge count would mean 2 GiB of 8-byte stream ids and must be refused. The cut of 26
    // bytes removes the 24 bytes of the draw geometry's own fields and 2 of the 4 bytes of the
    // pack key.
    const Case cases[] = {
        {"topology 5", PinnedDrawGeometry(5)},
        {"topology -1", PinnedDrawGeometry(-1)},
        {"more streams than the stream holds", PinnedDrawGeometry(TOPOLOGY_LINESTRIP, 0x10000000)},
        // Cut inside the pack key: the geometry and its stream were read whole, and the run
        // that made them fails after.
        {"cut after the geometry", Bytes(pinned.begin(), pinned.end() - 26)},
        {"cut inside the stream", Bytes(pinned.begin(), pinned.begin() + 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawGeometry* read = m_reader->AllocDrawGeometry();
        // Taken after the allocation, so an equal count after the failed read means that no
        // property stays taken from the bucket.
        const uint32_t properties = m_reader->GetPropertyCount();
        EXPECT_FALSE(Read(*read, c.bytes));
        // Holds for the late cut too: a geometry that was already read whole is let go again when
        // a later field fails.
        EXPECT_EQ(read->GetGeometry(), nullptr);
        EXPECT_EQ(m_reader->GetPropertyCount(), properties);
        EXPECT_EQ(read->GetProperty().GetModifierCount(), 0u);
    }
    // A geometry read alone refuses the same topology.
    Geometry* geometry = m_reader->AllocGeometry(false);
    Bytes alone;
    // Topology 7 is the only bad field; no streams, no stream array and a radius of 0 follow.
    SerialTest::Put32(alone, 7);
    SerialTest::Put32(alone, 0);
    SerialTest::Put64(alone, 0);
    SerialTest::Put64(alone, 0);
    EXPECT_FALSE(SerialTest::ReadBytes(*geometry, alone, 0, m_reader));
    // The refused topology is not stored: the geometry still reports a triangle list, not 7.
    EXPECT_EQ(geometry->m_topology, TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(geometry->GetStreamCount(), 0u);
}
} // namespace RenderTest
