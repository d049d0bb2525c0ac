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

bool HkxAnimationLoader::Open()
{
    m_pStream.reset();
    m_suffix.clear();
    std::string name = m_szFileName;
    if (!IsDirectResourcePath(name.c_str()))
    {
        // "anims/x.anim -low": the name, then its suffix after the first blank behind the dot.
        const size_t dot = name.find('.');
        const size_t blank = dot == std::string::npos ? std::string::npos : name.find(' ', dot);
        if (blank != std::string::npos && blank + 1 < name.size())
        {
            m_suffix = name.substr(blank + 1);
            name.resize(blank);
        }
    }
    std::string path;
    if (!GetResourceFilePath(name.c_str(), kFileKind, m_suffix.empty() ? nullptr : m_suffix.c_str(), path))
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
