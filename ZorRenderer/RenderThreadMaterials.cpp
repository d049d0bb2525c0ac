// The render thread's material library, and its works on property parameter blocks,
// streaming textures and compiled effects.
#include <vector>

#include "Common/Assert.h"
#include "Common/Stream/IOSTreamBase.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/LoadingWorker.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceWorker.h"

namespace ZorRenderer
{
namespace
{
// Gives the device layer the property whose material takes the viewport constants.
class SetScreenPropertyWorker : public PooledWorker<SetScreenPropertyWorker, Renderer>
{
public:
    explicit SetScreenPropertyWorker(Property* property) : m_pProperty(property) {}
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override
    {
        renderer.SetScreenProperty(m_pProperty);
        return true;
    }

private:
    // Borrowed from m_pSharedProperty, so that property must still exist when the work runs.
    Property* m_pProperty;
};
} // namespace

// The material is swapped on the shared property at once, on the calling thread; only handing that
// property to the renderer is queued.
void RenderThread::SetGlobalMaterial(Material* material)
{
    if (!material)
    {
        ENGINE_ASSERT(false, "Null global material");
        return;
    }
    // The old material comes off before the pointer is overwritten, since afterwards nothing here
    // could name it for removal. The first call has none to remove.
    if (m_pGlobalMaterial)
        m_pSharedProperty->RemoveModifier(m_pGlobalMaterial);
    m_pGlobalMaterial = material;
    m_pSharedProperty->AddModifier(material);
    AddWork(new SetScreenPropertyWorker(m_pSharedProperty.get()));
}

void RenderThread::MaterialLibraryDeleter::operator()(MaterialLibrary* library) const
{
    delete library;
}

MaterialLibrary* RenderThread::CreateMaterialLibrary()
{
    // Held through both the test and the creation, so two threads calling at once can't each build
    // a library. The later one asserts and gets the existing library.
    std::lock_guard lock(m_materialLibraryLock);
    if (m_pMaterialLibrary)
    {
        ENGINE_ASSERT(false, "Material library already exist !");
        return m_pMaterialLibrary.get();
    }
    m_pMaterialLibrary.reset(new MaterialLibrary());
    // Published only after construction has finished, so a reader that takes no lock sees either
    // null or a complete library.
    m_materialLibrary.store(m_pMaterialLibrary.get());
    return m_pMaterialLibrary.get();
}

MaterialLibrary* RenderThread::GetMaterialLibrary() const
{
    // Takes no lock; the result is null until CreateMaterialLibrary has stored its pointer.
    return m_materialLibrary.load();
}

void RenderThread::AddMaterial(const char* name, PropertyModifier* modifier)
{
    // Without a library the call does nothing, so CreateMaterialLibrary has to come first.
    if (MaterialLibrary* library = GetMaterialLibrary())
        library->AddMaterial(name, modifier);
}

// The stream is read in full on the calling thread and the bytes are moved into the work, so the
// stream need not outlive the call.
void RenderThread::CompileEffect(IOSTreamBase& stream, Shader* shader)
{
    const int size = stream.GetSize();
    if (size <= 0)
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int read = stream.Read(bytes.data(), uint32_t(size));
    if (read < size)
    {
        ENGINE_ASSERT(false, "Bad file size");
        // A short read keeps only what arrived, and the work is still queued: 60 bytes read of 100
        // leave 60, and a negative result leaves none.
        bytes.resize(read > 0 ? size_t(read) : 0);
    }
    AddWork(new EffectCompilerWorker(std::move(bytes), shader));
}

void RenderThread::DeleteParameterBlocks(InputLayoutMap* map)
{
    AddWork(new DeleteParameterBlocksWorker(map));
}

// Shared by the three calls below: acquire passes true and false, release false and true, refresh
// false for both. A true result means the work was queued, not that it has run.
bool RenderThread::QueueStreamingTexture(Texture* texture, Bucket* bucket, bool acquire, bool release)
{
    if (!texture)
    {
        ENGINE_ASSERT(false, "Texture is not specify");
        return false;
    }
    if (!bucket)
    {
        ENGINE_ASSERT(false, "No render thread or bucket specify");
        return false;
    }
    auto* work = new UpdateStreamingTextureBufferReferenceWorker(texture, bucket, acquire, release);
    // The renderer work is wrapped and given to the loading thread's process queue instead of
    // going directly to AddWork.
    GetLoadingThread().AddProcessWork(new AddRendererWorker(work));
    return true;
}

bool RenderThread::AcquireStreamingTexture(Texture* texture, Bucket* bucket)
{
    return QueueStreamingTexture(texture, bucket, true, false);
}

bool RenderThread::ReleaseStreamingTexture(Texture* texture, Bucket* bucket)
{
    return QueueStreamingTexture(texture, bucket, false, true);
}

bool RenderThread::RefreshStreamingTexture(Texture* texture, Bucket* bucket)
{
    return QueueStreamingTexture(texture, bucket, false, false);
}
} // namespace ZorRenderer
