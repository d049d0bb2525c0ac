// The render thread's material library, and its work on property parameter blocks.
#include "Common/Assert.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceWorker.h"

namespace ZorRenderer
{
void RenderThread::MaterialLibraryDeleter::operator()(MaterialLibrary* library) const
{
    delete library;
}

MaterialLibrary* RenderThread::CreateMaterialLibrary()
{
    std::lock_guard lock(m_materialLibraryLock);
    if (m_pMaterialLibrary)
    {
        ENGINE_ASSERT(false, "Material library already exist !");
        return m_pMaterialLibrary.get();
    }
    m_pMaterialLibrary.reset(new MaterialLibrary());
    m_materialLibrary.store(m_pMaterialLibrary.get());
    return m_pMaterialLibrary.get();
}

MaterialLibrary* RenderThread::GetMaterialLibrary() const
{
    return m_materialLibrary.load();
}

void RenderThread::AddMaterial(const char* name, PropertyModifier* modifier)
{
    if (MaterialLibrary* library = GetMaterialLibrary())
        library->AddMaterial(name, modifier);
}

void RenderThread::DeleteParameterBlocks(InputLayoutMap* map)
{
    AddWork(new DeleteParameterBlocksWorker(map));
}

} // namespace ZorRenderer
