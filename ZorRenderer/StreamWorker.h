// Loading-thread works that read straight from disk: the streamed update of a texture's
// levels (with the loading thread's cache of open files) and the set-up of a clipmap from
// its source image's header.
#pragma once

#include <cstdint>
#include <string>

#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
class Clipmap;
class LoadingThread;
class Texture;

class UpdateTextureWorker : public PooledWorker<UpdateTextureWorker, RenderThread>
{
public:
    // The work holds the count its producer took on the texture's buffer reference, released
    // on the render thread once the work has run or was dropped. cache is the loading thread whose open files
    // are reused, or null to open and close the file here.
    UpdateTextureWorker(Texture* texture, uint32_t firstLevel, uint32_t lastLevel,
                        const TextureRegion* region, const TextureRegion* tile, LoadingThread* cache);
    // Reads the levels from the texture's file; the query is marked failed when nothing was
    // read.
    bool DoWork(RenderThread& owner) override;

private:
    Texture* m_pTexture;
    uint32_t m_firstLevel;
    uint32_t m_lastLevel;
    TextureRegion m_region;
    TextureRegion m_tile;
    LoadingThread* m_pCache;
};

class LoadClipmapWorker : public PooledWorker<LoadClipmapWorker, RenderThread>
{
public:
    // Counted in the loading thread's pending loads until destroyed.
    LoadClipmapWorker(Clipmap* clipmap, const char* path, uint32_t windowSize, LoadingThread* loading);
    ~LoadClipmapWorker() override;
    // Sets the clipmap up from the file's DDS header and queues its computation on the
    // process thread; a missing file or one without a DDS header sets up nothing and marks
    // the query failed.
    bool DoWork(RenderThread& owner) override;

private:
    Clipmap* m_pClipmap;
    std::string m_path;
    uint32_t m_windowSize;
    LoadingThread* m_pLoading;
};
} // namespace ZorRenderer
