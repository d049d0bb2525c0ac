// Fuzz target of the geometry and draw geometry readers: the first byte picks the root (even a
// draw geometry, odd a geometry), the rest is its payload, read in both byte orders into a
// bucket of a render thread on the null device. A read geometry has a topology of 0-4 and
// device data for each stream; a read draw geometry's slot lies in its geometry's batch; what
// was read writes itself again. The bucket frees everything on the render thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/TimeModifier.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"
#include "fuzz/SerializedBytes.h"

namespace
{
using namespace ZorRenderer;

using Harness = Fuzz::NullRenderHarness;

enum ERoot : uint8_t
{
    RootDrawGeometry = 0,
    RootGeometry = 1,
};

std::string WithRoot(ERoot root, const std::string& payload)
{
    return std::string(1, char(root)) + payload;
}

void CheckGeometry(const Geometry& geometry)
{
    if (geometry.m_topology < TOPOLOGY_POINTLIST || geometry.m_topology > TOPOLOGY_LINESTRIP)
        std::abort();
    if (geometry.m_pDeviceData.size() != geometry.m_pDatas.size())
        std::abort();
}

// Draw geometries of an indexed triangle list and of a line strip (one with a shared
// property, one with a unique property holding a time modifier), and the two geometries
// alone, in both orders.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Harness& harness = Harness::Get();
    Bucket* bucket = harness.thread.CreateBucket("Seeds");
    const InputElementDesc position = InputElementDesc::Make("POSITION", 10115, 1);
    Geometry* triangles = bucket->CreateGeometry(6, 2, &position, 1, false, false);
    triangles->SetBoundingRadius(1.5f);
    Geometry* strip = bucket->CreateGeometryFromLayout(5, &position, 1, false);
    strip->m_topology = TOPOLOGY_LINESTRIP;
    strip->SetBoundingRadius(0.25f);
    harness.Flush();

    DrawGeometry* shared = bucket->AllocDrawGeometry();
    shared->Init(triangles, nullptr, nullptr, 0, 0, true);
    DrawGeometry* unique = bucket->AllocDrawGeometry();
    unique->Init(strip, nullptr, nullptr, 1, 3, true);
    unique->m_minindex = 1;
    unique->SetRadius(2.0f);
    unique->GetProperty().AddModifier(new TimeModifier());
    unique->GetProperty().SetUnique();
    for (const int32_t swap : {0, 1})
    {
        const std::string order = swap ? ".big" : ".little";
        seeds.Add("triangles" + order, WithRoot(RootDrawGeometry, Fuzz::Serialized(*shared, swap, bucket)));
        seeds.Add("strip" + order, WithRoot(RootDrawGeometry, Fuzz::Serialized(*unique, swap, bucket)));
        seeds.Add("geometry" + order, WithRoot(RootGeometry, Fuzz::Serialized(*triangles, swap, bucket)));
    }
    harness.thread.DeleteBucket(bucket);
    harness.Flush();
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void ReadDrawGeometry(Bucket& bucket, std::vector<uint8_t>& bytes, int32_t swap)
{
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    DrawGeometry* draw = bucket.AllocDrawGeometry();
    SerializationManager manager;
    manager.SetBucket(&bucket);
    if (!manager.SerializeRoot(*draw, &stream, 0, swap))
        return;
    if (Geometry* geometry = draw->GetGeometry())
    {
        CheckGeometry(*geometry);
        if ((draw->GetBatchKey() & ~(DrawGeometry::kSlotCount - 1)) != geometry->m_batchKey)
            std::abort();
    }
    Fuzz::Serialized(*draw, swap, &bucket);
}

void ReadGeometry(Bucket& bucket, std::vector<uint8_t>& bytes, int32_t swap)
{
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    Geometry* geometry = bucket.AllocGeometry(false);
    SerializationManager manager;
    manager.SetBucket(&bucket);
    if (!manager.SerializeRoot(*geometry, &stream, 0, swap))
        return;
    CheckGeometry(*geometry);
    Fuzz::Serialized(*geometry, swap, &bucket);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Harness& harness = Harness::Get();
    Bucket* bucket = harness.thread.CreateBucket("Fuzz");
    const bool drawGeometry = (data[0] & 1) == RootDrawGeometry;
    for (const int32_t swap : {0, 1})
    {
        std::vector<uint8_t> bytes(data + 1, data + size);
        if (drawGeometry)
            ReadDrawGeometry(*bucket, bytes, swap);
        else
            ReadGeometry(*bucket, bytes, swap);
        harness.Flush();
    }
    harness.thread.DeleteBucket(bucket);
    harness.Flush();
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}
