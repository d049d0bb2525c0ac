// Fuzz target of the link file reader: any bytes give a loaded link or a clean refusal; a
// refused file leaves the link without nodes or user data, a loaded one has node names that
// end inside the file and an entry only inside its META block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/UserData.h"
#include "ZorRenderer/ZefHeader.h"
#include "fuzz/FuzzSupport.h"

namespace
{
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
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite("seed");
    if (!ZorRenderer::WriteLinkFile(link, 0, &stream))
        std::abort();
    stream.SwitchToReading();
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    stream.ReadExact(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// A link with a META block of one 8-byte entry, one with a plain record, and one with two
// nodes.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    std::vector<uint8_t> meta(28, 0);
    Common::StoreLittle<uint32_t>(meta.data() + 4, ZorRenderer::MetaData::kMagic);
    Common::StoreLittle<uint32_t>(meta.data() + 12, 8);
    seeds.Add("meta.zef", WriteLink(meta));
    seeds.Add("plain.zef", WriteLink({1, 2, 3}));
    seeds.Add("nodes.zef", WriteLink({4, 5}, true));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::Link link;
    const bool loaded = ZorRenderer::LoadLinkFile(nullptr, link, &stream);
    if (!loaded && (link.GetUserData() || link.GetNodeCount() != 0))
        std::abort();
    for (const ZorRenderer::Node& node : link.GetNodes())
        if (node.name && std::strlen(node.name) >= size)
            std::abort();
    for (int32_t index = -1; index < 3; ++index)
        ZorRenderer::GetMetaEntry(&link, index, 4);
    return 0;
}
