// Fuzz target of the material readers: any bytes, in both byte orders, give a material (and
// an abstract material) or a clean refusal. A material read holds a block as large as its
// layout and only textures of the reading bucket.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "ZorRenderer/AbstractMaterial.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureDesc.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SerializedBytes.h"

namespace
{
using namespace ZorRenderer;

// The owner of the buckets each input reads into; its thread never starts.
RenderThread& GetThread()
{
    static RenderThread* s_thread = new RenderThread();
    return *s_thread;
}

// A bucket of one input: counted, so that the loads its textures start never release it to
// deletion, and kept until those loads are gone.
class InputBucket
{
public:
    explicit InputBucket(const char* name) : m_bucket(GetThread(), 1, name) { m_bucket.AddRef(); }
    ~InputBucket()
    {
        while (GetThread().GetLoadingThread().GetPendingLoads() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    Bucket& Get() { return m_bucket; }

private:
    Bucket m_bucket;
};

template <typename Root> bool Read(Root& root, Bucket& bucket, const uint8_t* data, size_t size, int32_t swap)
{
    std::vector<uint8_t> bytes(data, data + size);
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    SerializationManager manager;
    manager.SetBucket(&bucket);
    return manager.SerializeRoot(root, &stream, 0, swap);
}

// A material of three constants and two textures, and an abstract one, in both orders.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    InputBucket holder("Seeds");
    Bucket& bucket = holder.Get();
    Material material;
    const InputElementDesc elements[] = {InputElementDesc::Make("COLOR", 116),
                                         InputElementDesc::Make("SCALE", 114),
                                         InputElementDesc::Make("WORLD", 20002, 2)};
    material.CreateStreamBuffer(elements, 3);
    material.AddTexture(bucket.GetTexture(TextureDesc("3d/textures/a.dds", "DIFFUSE")));
    material.AddTexture(bucket.GetTexture(TextureDesc("3d/textures/b.dds", "NORMAL")));
    seeds.Add("material.little", Fuzz::Serialized(material, 0));
    seeds.Add("material.big", Fuzz::Serialized(material, 1));
    AbstractMaterial abstract;
    abstract.Declare(elements, 3);
    seeds.Add("abstract.little", Fuzz::Serialized(abstract, 0));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int32_t swap : {0, 1})
    {
        InputBucket holder("Fuzz");
        Bucket& bucket = holder.Get();
        Material material;
        if (Read(material, bucket, data, size, swap))
        {
            Material::StreamBuffer& block = material.GetStreamBuffer();
            const uint32_t expected = block.GetLayout() ? block.GetLayout()->GetSize() : 0;
            if (block.GetDataSize() != expected)
                std::abort();
            for (uint32_t i = 0; i < material.GetTextureCount(); ++i)
                if (!material.GetTexture(i))
                    std::abort();
            std::vector<InputElementDesc> declared;
            material.DeclareConstants(declared);
            Fuzz::Serialized(material, swap);
        }
        AbstractMaterial abstract;
        if (Read(abstract, bucket, data, size, swap))
            Fuzz::Serialized(abstract, swap);
    }
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}
