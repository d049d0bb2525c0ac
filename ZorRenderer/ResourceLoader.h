// Loaders and processors of engine resources. A loader (LoaderT) runs on the loading thread:
// it finds the file of a requested path and reads it whole into memory. A processor
// (ProcessT) runs on the process thread and turns those bytes into the engine object. The
// requester's query travels from the loader to the processor; a load that found or read
// nothing still ends done, with the query marked failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
class Bucket;
class Clipmap;
class EffectCompiler;
class LoadingThread;
class Link;
class Texture;

// The data kind a loader resolves its paths with.
template <typename T> struct LoaderKind;
template <> struct LoaderKind<Link>
{
    static constexpr int value = 4;
};
template <> struct LoaderKind<Texture>
{
    static constexpr int value = 2;
};
template <> struct LoaderKind<EffectCompiler>
{
    static constexpr int value = 3;
};

template <typename T> class LoaderT : public PooledWorker<LoaderT<T>, RenderThread>
{
public:
    static constexpr size_t kPathLength = 4096;

    // Copies path (a path that does not fit the 4,096-character field is refused, and the
    // loader then loads nothing), holds one count of bucket and counts itself in the loading
    // thread's pending loads until destroyed.
    LoaderT(Bucket* bucket, T* target, const char* path, LoadingThread* loading);
    ~LoaderT() override;

    bool DoWork(RenderThread& owner) override;

    const char* GetPath() const { return m_path; }
    // The file the last run read, or tried to read; empty when none was found.
    const char* GetResolvedPath() const { return m_resolvedPath; }

private:
    bool FindFile(char* argument, size_t argumentSize);

    Bucket* m_pBucket;
    T* m_pTarget;
    char m_path[kPathLength] = {};
    char m_resolvedPath[kPathLength] = {};
    LoadingThread* m_pLoading;
    bool m_bPathRefused = false;
};

// The processor of a stream of bytes (none for clipmaps); its cost is the stream's size. An
// effect compiler's holder belongs to its loader, then to its processor, which deletes it.
template <typename T> class ProcessT : public PooledWorker<ProcessT<T>, RenderThread>
{
public:
    // Owns the stream and holds one count of bucket (which may be null for clipmaps).
    ProcessT(T* target, IOSTreamMemory* stream, Bucket* bucket);
    ~ProcessT() override;

    bool IsCounted() const override { return true; }
    void ComputeCost() override;
    // Builds the object; "Failed to load\n" and a failed query when it could not.
    bool DoWork(RenderThread& owner) override;

private:
    T* m_pTarget;
    Bucket* m_pBucket;
    IOSTreamMemory* m_pStream;
};

extern template class LoaderT<Link>;
extern template class LoaderT<Texture>;
extern template class LoaderT<EffectCompiler>;
extern template class ProcessT<Link>;
extern template class ProcessT<Texture>;
extern template class ProcessT<Clipmap>;
extern template class ProcessT<EffectCompiler>;
} // namespace ZorRenderer
