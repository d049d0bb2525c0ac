// HkxAnimationLoader: loads one animation entry of a SkeletonAnimSet: opens its file on the
// loading thread (whole into memory) and reads it as a skeleton pack on the process thread,
// giving the set its skeleton (the pack's first) and the entry its binding and animation.
// AnimationLoadWorker and AnimationProcessWorker carry it over the two threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/ThreadedWorkManager.h"

namespace Skeleton
{
class PackContainer;
}

namespace ZorRenderer
{
class LoadingThread;
class SkeletonAnimSet;

class HkxAnimationLoader
{
public:
    static constexpr size_t kNameLength = 256;
    // The data kind animation files resolve with.
    static constexpr int kFileKind = 8;

    // The name is kept up to 255 characters.
    HkxAnimationLoader(SkeletonAnimSet& owner, uint32_t id, const char* fileName, const spQuery& query);

    // Loading thread: a name beginning with "Data" (any case) or a viewer folder is the path;
    // else the part after the first blank behind its first "." is the suffix and the rest is
    // resolved; "Trying to ask for an empty filename" below 2 characters. False (no stream)
    // when nothing could be read.
    bool Open();
    // The pack of the file named as Open takes it, read whole here and now; null when it cannot
    // be read or holds no animation.
    static std::unique_ptr<Skeleton::PackContainer> ReadPack(const char* fileName);
    // Process thread: the pack read from the stream; always true. A pack that cannot be read
    // leaves the entry unloaded (its reason logged).
    bool Process();

    const spQuery& GetQuery() const { return m_query; }
    uint32_t GetId() const { return m_uId; }
    const char* GetFileName() const { return m_szFileName; }
    const char* GetPath() const { return m_szPath; }
    const std::string& GetSuffix() const { return m_suffix; }
    bool HasStream() const { return m_pStream != nullptr; }
    // The reason the last pack read was refused; empty when none was.
    const std::string& GetError() const { return m_error; }

private:
    // The path of a file name as Open resolves it, and its suffix; false when it has none.
    static bool ResolvePath(const char* fileName, std::string& path, std::string& suffix);

    std::unique_ptr<IOSTreamMemory> m_pStream;
    spQuery m_query;
    uint32_t m_uId;
    SkeletonAnimSet& m_owner;
    char m_szFileName[kNameLength] = {};
    char m_szPath[kNameLength] = {};
    std::string m_suffix;
    std::string m_error;
};

// Loading thread: opens the loader's file, then queues its processing with the query.
class AnimationLoadWorker : public ThreadWorkerBase
{
public:
    // Counted in the loading thread's pending loads until destroyed.
    AnimationLoadWorker(HkxAnimationLoader& loader, LoadingThread& loading);
    ~AnimationLoadWorker() override;
    bool DoWork(RenderThread& owner) override;

private:
    HkxAnimationLoader& m_loader;
    LoadingThread& m_loading;
};

class AnimationProcessWorker : public ThreadWorkerBase
{
public:
    explicit AnimationProcessWorker(HkxAnimationLoader& loader) : m_loader(loader) {}
    bool IsCounted() const override { return true; }
    bool DoWork(RenderThread&) override { return m_loader.Process(); }

private:
    HkxAnimationLoader& m_loader;
};
} // namespace ZorRenderer
