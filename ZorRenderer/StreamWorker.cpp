// Streamed texture updates through the open-file cache, and the clipmap set-up.
#include "ZorRenderer/StreamWorker.h"

#include <memory>

#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceLoader.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
// Two loading-thread works that read straight from disk. The texture update looks for an open
// stream in the loading thread's cache, opens the file itself when there is none, passes a load
// request to LoadTextureFromStream and then gives up the held reference. The clipmap work reads
// just the DDS header, sets the clipmap up and queues its computation on the process thread. Both
// DoWork methods return true on failure too, and report it through the query.
UpdateTextureWorker::UpdateTextureWorker(Texture* texture, uint32_t firstLevel, uint32_t lastLevel,
                                         const TextureRegion* region, const TextureRegion* tile,
                                         LoadingThread* cache)
    : m_pTexture(texture), m_firstLevel(firstLevel), m_lastLevel(lastLevel),
      m_region(region ? *region : TextureRegion()), m_tile(tile ? *tile : TextureRegion()), m_pCache(cache)
{
    if (m_pTexture)
        HoldReference(m_pTexture->m_pRef);
}

bool UpdateTextureWorker::DoWork(RenderThread& owner)
{
    const std::string path = m_pTexture ? std::string(m_pTexture->m_desc.GetPath()) : std::string();
    const uint32_t key = path.empty() ? 0 : Common::MakeClassId(path.c_str());
    IOSTreamDiskNoPackage* stream = m_pCache ? m_pCache->FindOpenStream(key) : nullptr;
    std::unique_ptr<IOSTreamDiskNoPackage> fresh;
    if (stream)
    {
        // A cached stream stands where the last read left it, while the loader expects the DDS
        // header first.
        stream->Rewind();
    }
    else
    {
        fresh = std::make_unique<IOSTreamDiskNoPackage>();
        if (!path.empty())
            fresh->OpenRead(path.c_str());
        // fresh keeps ownership, so a file opened here goes away on return unless it is moved into
        // the cache below.
        stream = fresh.get();
    }
    bool loaded = false;
    if (stream->IsOpen())
    {
        TextureLoadRequest request;
        request.bucket = owner.GetDefaultBucket();
        request.texture = m_pTexture;
        request.stream = stream;
        request.firstLevel = m_firstLevel;
        request.lastLevel = m_lastLevel;
        request.region = m_region.IsSet() ? &m_region : nullptr;
        request.tile = m_tile.IsSet() ? &m_tile : nullptr;
        request.peekRead = m_pCache != nullptr;
        request.query = GetQuery();
        loaded = LoadTextureFromStream(request);
    }
    // The count taken for this work goes whether or not the file could be read.
    ReleaseHeldReference();
    // A stream found in the cache is there already, so just a newly opened one is added, and only
    // after a good load; a file that failed is opened anew next time.
    if (loaded && m_pCache && fresh)
        m_pCache->CacheOpenStream(key, std::move(fresh));
    if (!loaded)
        MarkQueryFailed();
    return true;
}

LoadClipmapWorker::LoadClipmapWorker(Clipmap* clipmap, const char* path, uint32_t windowSize,
                                     LoadingThread* loading)
    : m_pClipmap(clipmap), m_path(path ? path : ""), m_windowSize(windowSize), m_pLoading(loading)
{
    if (m_pLoading)
        m_pLoading->AddPendingLoad();
}

LoadClipmapWorker::~LoadClipmapWorker()
{
    if (m_pLoading)
        m_pLoading->RemovePendingLoad();
}

bool LoadClipmapWorker::DoWork(RenderThread& owner)
{
    IOSTreamDiskNoPackage stream;
    // The tests run left to right, so the file is opened only when there is a clipmap to fill and
    // a path to open.
    if (!m_pClipmap || m_path.empty() || !stream.OpenRead(m_path.c_str()))
    {
        MarkQueryFailed();
        return true;
    }
    DDSHeaderInfo info;
    // Sizes from anything but a DDS header would set the clipmap up with nonsense.
    if (!ReadDDSHeader(&stream, info))
    {
        LogFormat("Clipmap source \"%s\" has no DDS header\n", m_path.c_str());
        MarkQueryFailed();
        stream.Close();
        return true;
    }
    // Setup has to come before AddWork, since the process thread may start on the clipmap as soon
    // as the work is queued.
    m_pClipmap->Setup(m_path.c_str(), info.width, info.height, info.depth, info.mipCount,
                      int32_t(info.format), m_windowSize);
    ProcessThread& process = owner.GetProcessThread();
    process.SetQuery(spQuery());
    process.AddWork(new ProcessT<Clipmap>(m_pClipmap, nullptr, owner.GetDefaultBucket()));
    stream.Close();
    return true;
}
} // namespace ZorRenderer
