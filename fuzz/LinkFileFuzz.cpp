// Fuzz target of the link file reader: any bytes give a loaded link or a clean refusal; a
// refused file leaves the link without nodes or user data, a loaded one has node names that
// end inside the file and an entry only inside its META block. Links are read into a bucket of
// a render thread on the null device, so that their nodes' draw geometries and the modifiers of
// their properties are read too (the seeds hold each modifier whose payload is not read yet).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LineDrawer.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/ParticleSystem.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/TimeModifier.h"
#include "ZorRenderer/UserData.h"
#include "ZorRenderer/UserInstanced.h"
#include "ZorRenderer/ZefHeader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"

namespace
{
using Harness = Fuzz::NullRenderHarness;

std::vector<uint8_t> Bytes(ZorRenderer::Link& link)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite("seed");
    if (!ZorRenderer::WriteLinkFile(link, 0, &stream))
        std::abort();
    stream.SwitchToReading();
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    stream.ReadExact(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// A link of one node drawing a triangle with the modifier on its property, then a second node.
std::vector<uint8_t> WriteModifierLink(ZorRenderer::Bucket& bucket, ZorRenderer::PropertyModifier* modifier)
{
    using namespace ZorRenderer;
    const InputElementDesc position = InputElementDesc::Make("POSITION", 10115, 1);
    DrawGeometry* draw = bucket.AllocDrawGeometry();
    draw->Init(bucket.CreateGeometryFromLayout(3, &position, 1, false), nullptr, nullptr, 0, 1, false);
    draw->GetProperty().AddModifier(modifier);
    Link link;
    Node node;
    node.SetName("first");
    node.drawGeometry = draw;
    link.AddNode(node);
    node.SetName("after");
    link.AddNode(node);
    return Bytes(link);
}

std::vector<uint8_t> WriteLink(const std::vector<uint8_t>& record, bool nodes = false)
{
    ZorRenderer::Link link;
    if (nodes)
    {
        ZorRenderer::Node named;
        named.position = {1.0f, 2.0f, 3.0f};
        named.SetName("flame");
        named.flags = ZorRenderer::Node::kVisible;
        link.AddNode(named);
        link.AddNode(ZorRenderer::Node());
    }
    auto owned = std::make_unique<ZorRenderer::UserData>();
    ZorRenderer::UserData* data = owned.get();
    data->size = uint32_t(record.size());
    data->data.reset(new unsigned char[record.size()]);
    std::memcpy(data->data.get(), record.data(), record.size());
    link.AddUserData(data);
    return Bytes(link);
}

// A link with a META block of one 8-byte entry, one with a plain record, one with two nodes,
// and one per modifier that draws with a modifier (those not read yet, the particle layout and
// the time).
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    std::vector<uint8_t> meta(28, 0);
    Common::StoreLittle<uint32_t>(meta.data() + 4, ZorRenderer::MetaData::kMagic);
    Common::StoreLittle<uint32_t>(meta.data() + 12, 8);
    seeds.Add("meta.zef", WriteLink(meta));
    seeds.Add("plain.zef", WriteLink({1, 2, 3}));
    seeds.Add("nodes.zef", WriteLink({4, 5}, true));
    Harness& harness = Harness::Get();
    ZorRenderer::Bucket* bucket = harness.thread.CreateBucket("Seeds");
    const std::pair<const char*, ZorRenderer::PropertyModifier*> modifiers[] = {
        {"line-drawer.zef", new ZorRenderer::LineDrawer()},
        {"user-instanced.zef", new ZorRenderer::UserInstanced()},
        {"particle-system.zef", new ZorRenderer::ParticleSystem()},
        {"particle-system-layout.zef", new ZorRenderer::ParticleSystemLayout()},
        {"time.zef", new ZorRenderer::TimeModifier()},
    };
    for (const auto& [name, modifier] : modifiers)
        seeds.Add(name, WriteModifierLink(*bucket, modifier));
    harness.thread.DeleteBucket(bucket);
    harness.Flush();
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    Harness& harness = Harness::Get();
    ZorRenderer::Bucket* bucket = harness.thread.CreateBucket("Fuzz");
    ZorRenderer::Link link;
    const bool loaded = ZorRenderer::LoadLinkFile(bucket, link, &stream);
    if (!loaded && (link.GetUserData() || link.GetNodeCount() != 0))
        std::abort();
    for (const ZorRenderer::Node& node : link.GetNodes())
        if (node.name && std::strlen(node.name) >= size)
            std::abort();
    for (int32_t index = -1; index < 3; ++index)
        ZorRenderer::GetMetaEntry(&link, index, 4);
    harness.thread.DeleteBucket(bucket);
    harness.Flush();
    ZorRenderer::InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}
