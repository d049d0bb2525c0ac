// Bucket: name, index and the interlocked reference count.
#include "ZorRenderer/Bucket.h"

#include <cstdio>

#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceLoader.h"

namespace ZorRenderer
{
Bucket::Bucket(RenderThread& owner, uint32_t index, const char* name) : m_owner(owner), m_index(index)
{
    std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
}

void Bucket::AddRef()
{
    m_refCount.fetch_add(1);
}

void Bucket::Release()
{
    if (m_refCount.fetch_sub(1) == 1)
        m_owner.QueueDeleteBucket(this);
}

void Bucket::LoadLink(const char* path, Link* link)
{
    LoadingThread& loading = m_owner.GetLoadingThread();
    loading.AddWork(new LoaderT<Link>(this, link, path, &loading));
}

void Bucket::LoadClipmap(Clipmap* clipmap, uint32_t windowSize)
{
    if (!clipmap)
        return;
    m_owner.GetLoadingThread().LoadClipmap(clipmap, clipmap->GetSourcePath().c_str(), windowSize);
}
} // namespace ZorRenderer

namespace ZorRenderer
{
void Bucket::OnLostDevice()
{
    if (m_pDeviceListener)
        m_pDeviceListener->OnLostDevice(*this);
}

void Bucket::OnResetDevice()
{
    if (m_pDeviceListener)
        m_pDeviceListener->OnResetDevice(*this);
}

void Bucket::ReleaseDeviceObjects(Renderer*)
{
    // The bucket keeps no device object of its own yet; its listener hears the release.
    if (m_pDeviceListener)
        m_pDeviceListener->OnReleaseDeviceObjects(*this);
}
} // namespace ZorRenderer
