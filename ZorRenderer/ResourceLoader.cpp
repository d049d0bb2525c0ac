// Loaders: finding and reading the file, handing the bytes and the query to the process
// thread. Processors: links, textures and clipmaps from their bytes.
#include "ZorRenderer/ResourceLoader.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/DX9/EffectCompiler.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/ZefHeader.h"

namespace ZorRenderer
{
namespace
{
// Carries a resource from its path to an engine object in two stages. LoaderT::DoWork finds and
// reads the file, then hands the stream and its query to the process thread, where
// ProcessT::DoWork builds the object. The overloads of QueueProcessor, DeleteTarget and
// ProcessTarget hold what differs by target type, so the templates stay common. Both works hold a
// bucket reference from construction to destruction, and both report failure through the query,
// never through the result of DoWork.
bool QueueProcessor(ProcessThread& process, Link* link, IOSTreamMemory* stream, Bucket* bucket)
{
    return process.ProcessLink(link, stream, bucket);
}
bool QueueProcessor(ProcessThread& process, Texture* texture, IOSTreamMemory* stream, Bucket* bucket)
{
    return process.ProcessTexture(texture, stream, bucket);
}
bool QueueProcessor(ProcessThread& process, EffectCompiler* compiler, IOSTreamMemory* stream, Bucket* bucket)
{
    return process.ProcessEffect(compiler, stream, bucket);
}

// The targets a loader or processor owns: only effect compilers' holders.
void DeleteTarget(Link*) {}
void DeleteTarget(Texture*) {}
void DeleteTarget(Clipmap*) {}
void DeleteTarget(EffectCompiler* compiler)
{
    delete compiler;
}

bool ProcessTarget(Link* link, IOSTreamMemory* stream, Bucket* bucket)
{
    return link && LoadLinkFile(bucket, *link, stream);
}
bool ProcessTarget(Texture* texture, IOSTreamMemory* stream, Bucket* bucket)
{
    TextureLoadRequest request;
    request.bucket = bucket;
    request.texture = texture;
    request.stream = stream;
    request.create = true;
    return LoadTextureFromStream(request);
}
bool ProcessTarget(Clipmap* clipmap, IOSTreamMemory*, Bucket* bucket)
{
    return clipmap && clipmap->Compute(bucket);
}
// Hands the bytes to the render thread, which makes the effect.
bool ProcessTarget(EffectCompiler* compiler, IOSTreamMemory* stream, Bucket* bucket)
{
    if (!compiler || !bucket || !stream || stream->GetSize() <= 0)
        return false;
    // ProcessT::DoWork deletes the stream soon after this returns, so CompileEffect must not keep
    // a reference to it. The true below means handed over, not compiled.
    bucket->GetOwner().CompileEffect(*stream, compiler->GetShader());
    return true;
}

// Copies text into a field of size bytes; false (field empty) when it does not fit.
bool CopyField(char* field, size_t size, const std::string& text)
{
    field[0] = 0;
    // The terminating zero needs a place too: a field of 4,096 bytes takes at most 4,095
    // characters.
    if (text.size() >= size)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}
} // namespace

template <typename T>
LoaderT<T>::LoaderT(Bucket* bucket, T* target, const char* path, LoadingThread* loading)
    : m_pBucket(bucket), m_pTarget(target), m_pLoading(loading)
{
    // Both counts are taken before the path is checked, because the destructor gives them back for
    // a refused path as well.
    if (m_pBucket)
        m_pBucket->AddRef();
    if (m_pLoading)
        m_pLoading->AddPendingLoad();
    const size_t length = path ? std::strlen(path) : 0;
    // Only reported here; DoWork tests the length again and marks the query failed.
    if (length < 2)
        Common::EngineAssert(LOG_POS, "Trying to ask for an empty filename");
    // A path cut to fit would name another file.
    if (length >= kPathLength)
    {
        LogFormat("Resource path of %zu characters refused\n", length);
        m_bPathRefused = true;
        return;
    }
    if (path)
        std::memcpy(m_path, path, length + 1);
}

template <typename T> LoaderT<T>::~LoaderT()
{
    DeleteTarget(m_pTarget);
    // The bucket first: once no load is pending, no loader touches its bucket any more.
    if (m_pBucket)
        m_pBucket->Release();
    if (m_pLoading)
        m_pLoading->RemovePendingLoad();
}

template <typename T> bool LoaderT<T>::FindFile(char* argument, size_t argumentSize)
{
    argument[0] = 0;
    std::string file;
    // A direct path is taken whole, blanks included, and never yields an argument.
    if (IsDirectResourcePath(m_path))
        return CopyField(m_resolvedPath, kPathLength, m_path);
    // "name.ext arguments": the name ends at the first blank after the first dot.
    std::string name = m_path;
    // For "fx/a.fx FOO BAR" the dot is at 4 and the blank at 7, giving the name "fx/a.fx" and the
    // argument "FOO BAR". Blanks before the first dot stay in the name.
    const size_t dot = name.find('.');
    const size_t blank = dot == std::string::npos ? std::string::npos : name.find(' ', dot);
    if (blank != std::string::npos)
    {
        CopyField(argument, argumentSize, name.substr(blank + 1));
        name.resize(blank);
    }
    GetResourceFilePath(name.c_str(), LoaderKind<T>::value, argument[0] ? argument : nullptr, file);
    return !file.empty() && CopyField(m_resolvedPath, kPathLength, file);
}

template <typename T> bool LoaderT<T>::DoWork(RenderThread& owner)
{
    m_resolvedPath[0] = 0;
    char argument[kPathLength];
    // FindFile comes last, so it runs only for a path that was copied and is long enough.
    if (!m_pTarget || m_bPathRefused || std::strlen(m_path) < 2 || !FindFile(argument, sizeof(argument)))
    {
        this->MarkQueryFailed();
        return true;
    }
    auto stream = std::make_unique<IOSTreamMemory>();
    if (!stream->OpenRead(m_resolvedPath))
    {
        LogFormat("Cannot read \"%s\"\n", m_resolvedPath);
        this->MarkQueryFailed();
        return true;
    }
    ProcessThread& process = owner.GetProcessThread();
    // Set before queuing, so that the query is in place when the next call queues the processor.
    process.SetQuery(this->GetQuery());
    // The stream is given up whether or not queuing succeeds; the loader must not touch it
    // afterwards.
    const bool queued = QueueProcessor(process, m_pTarget, stream.release(), m_pBucket);
    if (!queued)
        this->MarkQueryFailed();
    // Without this the destructor would delete a compiler that the processor still uses. When
    // queuing failed, the loader keeps it and deletes it.
    if constexpr (std::is_same_v<T, EffectCompiler>)
        if (queued)
            m_pTarget = nullptr; // the processor owns it now
    return true;
}

template <typename T>
ProcessT<T>::ProcessT(T* target, IOSTreamMemory* stream, Bucket* bucket)
    : m_pTarget(target), m_pBucket(bucket), m_pStream(stream)
{
    if (m_pBucket)
        m_pBucket->AddRef();
}

template <typename T> ProcessT<T>::~ProcessT()
{
    DeleteTarget(m_pTarget);
    delete m_pStream;
    if (m_pBucket)
        m_pBucket->Release();
}

template <typename T> void ProcessT<T>::ComputeCost()
{
    // Clipmaps have no stream and cost 0; a negative size also counts as 0.
    const int size = m_pStream ? m_pStream->GetSize() : 0;
    this->m_cost = size > 0 ? size : 0;
}

template <typename T> bool ProcessT<T>::DoWork(RenderThread&)
{
    if (!ProcessTarget(m_pTarget, m_pStream, m_pBucket))
    {
        LogLine("Failed to load\n");
        this->MarkQueryFailed();
    }
    // Frees the bytes now instead of when the work is destroyed. The null keeps the destructor
    // from deleting them twice.
    delete m_pStream;
    m_pStream = nullptr;
    return true;
}

// The template bodies are in this source, so each type used elsewhere must be instantiated here
// and declared extern in the header. Clipmap has a processor only: it has no LoaderKind and no
// QueueProcessor overload.
template class LoaderT<Link>;
template class LoaderT<Texture>;
template class LoaderT<EffectCompiler>;
template class ProcessT<Link>;
template class ProcessT<Texture>;
template class ProcessT<Clipmap>;
template class ProcessT<EffectCompiler>;
} // namespace ZorRenderer
