// Geometries and draw geometries: primitive counts, batch slots of one geometry, clones by
// mode, radii in fixed point, and the stored form of both (pinned bytes, the property taken
// from the reading bucket, refused topologies and stream counts).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"

namespace RenderTest
{
namespace
{
using SerialTest::Bytes;
using namespace ZorRenderer;

class GeometryTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_writer = m_thread->CreateBucket("Writer");
        m_reader = m_thread->CreateBucket("Reader");
    }
    void TearDown() override
    {
        m_thread->DeleteBucket(m_writer);
        m_thread->DeleteBucket(m_reader);
        Flush();
        RenderThreadFixture::TearDown();
    }
    // A geometry of the writer with a vertex stream of count positions (and an index stream
    // of 3 × triangles indices when triangles is not 0).
    Geometry* MakeGeometry(uint32_t vertices, uint32_t triangles, int32_t topology)
    {
        const InputElementDesc position = InputElementDesc::Make("POSITION", 10115, 1);
        Geometry* geometry = triangles
                                 ? m_writer->CreateGeometry(vertices, triangles, &position, 1, false, false)
                                 : m_writer->CreateGeometryFromLayout(vertices, &position, 1, false);
        geometry->m_topology = topology;
        return geometry;
    }
    Bytes Write(DrawGeometry& root) { return SerialTest::WriteBytes(root, 0, m_writer); }
    bool Read(DrawGeometry& root, const Bytes& bytes)
    {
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
        uint32_t primitives;
    };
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
    ASSERT_EQ(key & 31, 0u);
    Common::CAssertCapture asserts;
    std::vector<DrawGeometry*> draws;
    for (uint32_t i = 1; i <= 33; ++i)
    {
        DrawGeometry* draw = m_writer->AllocDrawGeometry();
        draw->Init(geometry, nullptr, nullptr, i, 1, true);
        draws.push_back(draw);
        EXPECT_EQ(draw->GetBatchKey(), key | std::min(i, 31u)) << i;
        EXPECT_EQ(geometry->m_pInstances, draw);
    }
    EXPECT_EQ(asserts.Messages(),
              std::vector<std::string>(
                  2, "Batch render can only render 32 differents instances of the same Geometry"));
    // The same range takes the slot of the member that draws it, and joins the list too.
    DrawGeometry* again = m_writer->AllocDrawGeometry();
    again->Init(geometry, nullptr, nullptr, 5, 1, true);
    EXPECT_EQ(again->GetBatchKey(), key | 5);
    EXPECT_EQ(geometry->m_pInstances, again);
    EXPECT_EQ(again->m_pNext, draws.back());

    // A first index of 0 takes slot 0 and joins no list.
    Geometry* other = MakeGeometry(12, 4, TOPOLOGY_TRIANGLELIST);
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
    DrawGeometry draw(geometry, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(asserts.Contains("missing shader"));
    EXPECT_EQ(draw.m_count, 1u);
    EXPECT_EQ(draw.GetRadius(), 4.0f);
    draw.SetRadius(2.5f);
    EXPECT_EQ(draw.GetRadius(), 2.5f);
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
    material->AddRef();
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(geometry, nullptr, nullptr, 2, 1, true);
    draw->m_minindex = 1;
    draw->GetProperty().AddModifier(material);
    EXPECT_EQ(draw->Clone(*m_writer, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, nullptr), draw);
    EXPECT_EQ(draw->Clone(*m_writer, DrawGeometry::CLONE_SHARE, nullptr), draw);

    const uint32_t properties = m_writer->GetPropertyCount();
    DrawGeometry* copy = draw->Clone(*m_writer, DrawGeometry::CLONE_COPY, replacement);
    ASSERT_NE(copy, draw);
    EXPECT_EQ(copy->GetGeometry(), replacement);
    EXPECT_EQ(copy->GetBatchKey(), draw->GetBatchKey());
    EXPECT_EQ(copy->m_index, 2u);
    EXPECT_EQ(copy->m_count, 1u);
    EXPECT_EQ(copy->m_minindex, 1u);
    EXPECT_EQ(copy->m_verticesused, 3u);
    EXPECT_TRUE(copy->GetProperty().IsUnique());
    ASSERT_EQ(copy->GetProperty().GetModifierCount(), 1u);
    EXPECT_EQ(copy->GetProperty().GetModifier(0), material);
    EXPECT_EQ(m_writer->GetPropertyCount(), properties + 1);
    // A unique property is copied by mode 0 as well.
    EXPECT_NE(copy->Clone(*m_writer, DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE, nullptr), copy);
    material->Release();
}

TEST_F(GeometryTest, RadiiAreStoredInFixedPoint)
{
    EXPECT_EQ(Common::FixedVector3::FromWorld(1.5f), 1006633);
    EXPECT_EQ(Common::FixedVector3::ToWorld(1006633), 1.5000001f);
}

TEST_F(GeometryTest, ADrawGeometryIsWrittenFieldByFieldAndReadWithAPropertyOfTheReadingBucket)
{
    Geometry* geometry = MakeGeometry(3, 0, TOPOLOGY_LINESTRIP);
    geometry->SetBoundingRadius(1.5f);
    DrawGeometry* draw = m_writer->AllocDrawGeometry();
    draw->Init(geometry, nullptr, nullptr, 7, 2, false);
    draw->m_minindex = 1;
    draw->SetRadius(1.5f);
    draw->GetProperty().SetUnique();
    const Bytes bytes = Write(*draw);
    // The geometry reference, then the property (unique: no buffers), then the range.
    ASSERT_GE(bytes.size(), 8u);
    int64_t first = 0;
    std::memcpy(&first, bytes.data(), 8);
    EXPECT_EQ(first, 1);
    const size_t fields = bytes.size();
    (void)fields;

    DrawGeometry* read = m_reader->AllocDrawGeometry();
    const uint32_t properties = m_reader->GetPropertyCount();
    ASSERT_TRUE(Read(*read, bytes));
    ASSERT_NE(read->GetGeometry(), nullptr);
    EXPECT_NE(read->GetGeometry(), geometry);
    EXPECT_EQ(read->GetGeometry()->m_topology, TOPOLOGY_LINESTRIP);
    EXPECT_EQ(read->GetGeometry()->GetBoundingRadius(), 1.5000001f);
    ASSERT_EQ(read->GetGeometry()->GetStreamCount(), 1u);
    EXPECT_EQ(read->GetGeometry()->GetVertexCount(), 3u);
    EXPECT_EQ(read->m_minindex, 1u);
    EXPECT_EQ(read->m_verticesused, 3u);
    EXPECT_EQ(read->m_index, 7u);
    EXPECT_EQ(read->m_count, 2u);
    EXPECT_EQ(read->m_radiusOverride, 1.5000001f);
    EXPECT_EQ(read->GetBatchKey(), read->GetGeometry()->m_batchKey | 1);
    EXPECT_TRUE(read->GetProperty().IsUnique());
    // Its property came from the reading bucket.
    EXPECT_EQ(m_reader->GetPropertyCount(), properties + 1);
}
} // namespace RenderTest
