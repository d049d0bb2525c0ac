// Loading animation entries over the loading and process threads.
#include "ZorRenderer/HkxAnimationLoader.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Utils/StringBuffer.h"
#include "Platform/Skeleton/PackContainer.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "ZorRenderer/hkZorStreamReader.h"

namespace ZorRenderer
{
HkxAnimationLoader::HkxAnimationLoader(SkeletonAnimSet& owner, uint32_t id, const char* fileName,
                                       const spQuery& query)
    : m_query(query), m_uId(id), m_owner(owner)
{
    Common::CopyBounded(m_szFileName, fileName ? fileName : "");
}

bool HkxAnimationLoader::ResolvePath(const char* fileName, std::string& path, std::string& suffix)
{
    suffix.clear();
    std::string name = fileName ? fileName : "";
    if (!IsDirectResourcePath(name.c_str()))
    {
        // "anims/x.anim -low": the name, then its suffix after the first blank behind the dot.
        const size_t dot = name.find('.');
        const size_t blank = dot == std::string::npos ? std::string::npos : name.find(' ', dot);
        if (blank != std::string::npos && blank + 1 < name.size())
        {
            suffix = name.substr(blank + 1);
            name.resize(blank);
        }
    }
    return GetResourceFilePath(name.c_str(), kFileKind, suffix.empty() ? nullptr : suffix.c_str(), path);
}

bool HkxAnimationLoader::Open()
{
    m_pStream.reset();
    std::string path;
    if (!ResolvePath(m_szFileName, path, m_suffix))
        return false;
    Common::CopyBounded(m_szPath, path.c_str());
    auto stream = std::make_unique<IOSTreamMemory>();
    if (!stream->OpenRead(m_szPath))
    {
        LogFormat("Cannot read \"%s\"\n", m_szPath);
        return false;
    }
    m_pStream = std::move(stream);
    return true;
}

std::unique_ptr<Skeleton::PackContainer> HkxAnimationLoader::ReadPack(const char* fileName)
{
    std::string path;
    std::string suffix;
    IOSTreamMemory stream;
    if (!ResolvePath(fileName, path, suffix) || !stream.OpenRead(path.c_str()))
        return nullptr;
    hkZorStreamReader reader(stream);
    auto pack = std::make_unique<Skeleton::PackContainer>();
    std::string error;
    if (!pack->Load(reader, error) || pack->GetAnimations().empty())
        return nullptr;
    return pack;
}

bool HkxAnimationLoader::Process()
{
    if (!m_pStream)
        return true;
    hkZorStreamReader reader(*m_pStream);
    auto pack = std::make_unique<Skeleton::PackContainer>();
    m_error.clear();
    if (!pack->Load(reader, m_error))
    {
        LogFormat("%s: %s\n", m_szPath, m_error.c_str());
        m_pStream.reset();
        return true;
    }
    m_owner.TakePack(m_uId, std::move(pack));
    m_pStream.reset();
    return true;
}

AnimationLoadWorker::AnimationLoadWorker(HkxAnimationLoader& loader, LoadingThread& loading)
    : m_loader(loader), m_loading(loading)
{
    m_loading.AddPendingLoad();
}

AnimationLoadWorker::~AnimationLoadWorker()
{
    m_loading.RemovePendingLoad();
}

bool AnimationLoadWorker::DoWork(RenderThread& owner)
{
    m_loader.Open();
    // The query travels on to the processing, which ends it.
    ProcessThread& process = owner.GetProcessThread();
    process.SetQuery(GetQuery());
    process.AddWork(new AnimationProcessWorker(m_loader));
    return true;
}
} // namespace ZorRenderer
