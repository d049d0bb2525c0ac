// Bucket: name, index and the interlocked reference count; pools, strings, textures and
// orphan modifiers; the release of its objects.
#include "ZorRenderer/Bucket.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/ScopeLock.h"

#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceLoader.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// Hands out the render objects, strings and textures of one bucket from pools that each have their
// own lock, and empties those pools when the bucket is released. A pool's lock is held while an
// object is taken, and most of the filling happens after it is dropped. Textures share counted
// buffer references, and loads are marked in the reference's status before they are queued on the
// loading thread. The last Release only queues the bucket for deletion; ReleaseDeviceObjects gives
// device objects back through the renderer, and the destructor then frees only references without
// a device side.
std::atomic<uint32_t> s_textureQuality{0};
// Both values are shared by all buckets and atomic, so they can be set and read from different
// threads without a lock.
std::atomic<uint32_t> s_mipLevelLimit{0};

template <typename T> using LockOf = Common::MT::CScopeLock<Common::SelfLocked<TPool<T>>>;

// The access kind of a stream, refused once the device made the stream with another.
void SetAccess(BufferReference* reference, uint32_t access)
{
    // Lets CreateGeometry pass each stream slot without testing it for null.
    if (!reference)
        return;
    if (reference->HasDeviceSide())
        ENGINE_ASSERT(false, "Can't change usage after being created by device.");
    reference->m_access = access;
}
} // namespace

Bucket::Bucket(RenderThread& owner, uint32_t index, const char* name) : m_owner(owner), m_index(index)
{
    // A longer name is cut to fit and still terminated; null becomes an empty name.
    std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
    m_orphans.reserve(128);
}

Bucket::~Bucket()
{
    m_owner.ForgetBucket(this);
    LockOf<Texture> lock(m_texturePool);
    m_texturePool.Get().ForEach(
        [](Texture& texture)
        {
            // Several textures can share one reference through CreateTextureForBuffer, so only the
            // one that brings the count to zero may delete it. The texture's pointer is cleared
            // first and never refers to freed memory.
            BufferReference* reference = texture.m_pRef;
            texture.m_pRef = nullptr;
            // One with a device side is the renderer's to free, when it releases the bucket.
            if (reference && reference->DecrementCount() <= 0 && !reference->HasDeviceSide())
                delete reference;
        });
}

void Bucket::AddRef()
{
    m_refCount.fetch_add(1);
}

void Bucket::Release()
{
    // fetch_sub gives the count before the subtraction, so 1 means this call dropped the last
    // reference. If two threads release a count of 2, one sees 2 and the other 1, and the bucket
    // is queued once.
    if (m_refCount.fetch_sub(1) == 1)
        m_owner.QueueDeleteBucket(this);
}

// Serves the request from the current chunk and, when that has no room, goes on with a new one;
// the rest of the old chunk is not used again. Strings are not freed singly but live as long as
// the pool's chunks.
char* Bucket::AllocString(uint32_t n)
{
    if (n > kMaxString)
        ENGINE_ASSERT(false, "String too large for StringChunk");
    // Guards the current chunk pointer as well as the pool, since both change together.
    Common::MT::CScopeLock<Common::SelfLocked<TPool<StringChunk>>> lock(m_strings);
    if (m_pCurrentChunk)
        if (char* bytes = m_pCurrentChunk->Alloc(n))
            return bytes;
    // A request for no bytes must not use up a new chunk.
    if (n == 0)
        return nullptr;
    m_pCurrentChunk = m_strings.Get().Take();
    if (char* bytes = m_pCurrentChunk->Alloc(n))
        return bytes;
    ENGINE_ASSERT(false, "StringChunk : Out of Memory ?");
    return nullptr;
}

char* Bucket::CopyString(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    // The terminator is counted, so "abc" asks for 4 bytes. A size that does not fit in 32 bits
    // gives null instead of being cut short by the cast.
    char* copy = length + 1 <= 0xFFFFFFFFu ? AllocString(uint32_t(length + 1)) : nullptr;
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

Texture* Bucket::TakeTexture(const TextureDesc& desc)
{
    Texture* texture = nullptr;
    {
        // The pool's lock ends with this block, so it is not held while CopyString takes the lock
        // of the strings.
        LockOf<Texture> lock(m_texturePool);
        texture = m_texturePool.Get().Take();
    }
    // The bucket's strings keep the texts the descriptor was made of.
    const char* path = CopyString(desc.GetPath());
    const char* name = CopyString(desc.GetName());
    texture->m_desc = TextureDesc(path, name && name[0] ? name : nullptr);
    // The assignment above replaced the whole descriptor, so the value has to be carried over
    // separately.
    texture->m_desc.SetValue(desc.GetValue());
    texture->m_desc.SetFlag(1);
    return texture;
}

Texture* Bucket::GetTexture(const TextureDesc& desc, int32_t* status, spQuery* query)
{
    return m_textureLibrary.GetTexture(*this, desc, query, status);
}

Texture* Bucket::CreateEmptyTexture(const TextureDesc& desc)
{
    Texture* texture = nullptr;
    {
        LockOf<Texture> poolLock(m_texturePool);
        texture = m_texturePool.Get().Take();
    }
    // The descriptor is assigned as it is; unlike in TakeTexture, its texts are not copied into
    // the bucket's strings.
    texture->m_desc = desc;
    texture->m_pRef = new BufferReference();
    texture->m_pRef->m_flags = BBF_RESOURCE_TEXTURE;
    // This is the texture's own count on the reference, the one the destructor gives back.
    texture->m_pRef->AddRef();
    return texture;
}

int Bucket::GetTextureCount() const
{
    // Taking the lock changes the locked pool object, which a const method could not do otherwise.
    auto& pool = const_cast<Common::SelfLocked<TPool<Texture>>&>(m_texturePool);
    LockOf<Texture> lock(pool);
    return int(pool.Get().GetCount());
}

Texture* Bucket::CreateTexture(const TextureDesc& desc, int32_t format, uint32_t width, uint32_t height,
                               uint32_t levels, const TextureOptions& options)
{
    Texture* texture = TakeTexture(desc);
    BufferReference* reference = RenderThread::CreateBufferReference(0, BBF_RESOURCE_TEXTURE, nullptr);
    reference->AddRef();
    texture->m_pRef = reference;
    reference->m_level = uint16_t(levels);
    reference->m_width = uint16_t(width);
    reference->m_height = uint16_t(height);
    // The format size is in bits, hence the division by 8: 256 by 128 at 32 bits gives 131072
    // bytes. The product is formed in 64 bits so that it cannot overflow before the division, and
    // further mip levels are not counted.
    reference->m_size =
        uint32_t(uint64_t(uint16_t(height)) * GetFormatBitSize(uint32_t(format)) * uint16_t(width) / 8);
    // Format 0 leaves the layout unset, as for LoadTexture, which does not know the format when it
    // creates the texture.
    if (format != 0)
    {
        if (reference->m_pLayout)
            ENGINE_ASSERT(false, "InputLayout already set !");
        // The format is wrapped as a single unnamed element, so that a texture can describe its
        // data with the same layout type as a vertex stream.
        const InputElementDesc element = InputElementDesc::Make("", format);
        reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
    }
    if (uint32_t(format) == Platform::Gpu::MakeFourCC('U', 'Y', 'V', 'Y'))
        reference->m_flags |= 0x220;
    // The options exclude one another in this order: a render target ignores the dynamic and
    // system memory options, and dynamic wins over system memory.
    if (options.renderTarget)
    {
        SetAccess(reference, BUFFER_ACCESS_RENDERTARGET);
        reference->m_flags |= BBF_RESOURCE_2D | (options.multisampled ? BBF_RESOURCE_MULTISAMPLED : 0);
        // A render target has no file to wait for, so it counts as ready at once.
        reference->SetStatus(BUFFER_STATUS_READY);
        // A request for 0 levels becomes 1 here; other textures keep the 0.
        reference->m_level = std::max<uint16_t>(reference->m_level, 1);
        m_owner.AddRenderTarget(texture, options.bindDepth, options.ownDepth, options.showInOverlay);
    }
    else if (options.dynamic)
        SetAccess(reference, BUFFER_ACCESS_DYNAMIC);
    else if (options.systemMemory)
        SetAccess(reference, BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY);
    return texture;
}

Texture* Bucket::CreateTextureForBuffer(const TextureDesc& desc, BufferReference* reference)
{
    Texture* texture = TakeTexture(desc);
    // The new texture adds its own count, so the buffer outlives whichever of its users goes
    // first. A null reference is accepted and leaves the texture without a buffer.
    if (reference)
        reference->AddRef();
    texture->m_pRef = reference;
    return texture;
}

Texture* Bucket::LoadTexture(const TextureDesc& desc)
{
    Texture* texture = CreateTexture(desc, 0, 0, 0, 0, TextureOptions());
    // Set before the work is queued, because the loading thread may start on it at once. The bit
    // is added to the status, so bits already there are kept.
    texture->m_pRef->SetStatus(texture->m_pRef->GetStatus() | BUFFER_STATUS_LOADING);
    LoadingThread& loading = m_owner.GetLoadingThread();
    // The path comes from the texture's own descriptor, whose text lies in the bucket's strings,
    // so it stays valid after the caller's descriptor is gone.
    loading.AddWork(new LoaderT<Texture>(this, texture, texture->m_desc.GetPath(), &loading));
    return texture;
}

void Bucket::SetTextureQuality(uint32_t skippedLevels)
{
    s_textureQuality.store(skippedLevels);
}

void Bucket::SetMipLevelLimit(uint32_t levels)
{
    s_mipLevelLimit.store(levels);
}

uint32_t Bucket::GetTextureQuality()
{
    return s_textureQuality.load();
}

uint32_t Bucket::GetMipLevelLimit()
{
    return s_mipLevelLimit.load();
}

void Bucket::ReloadTexture(Texture* texture)
{
    if (!texture || !texture->m_pRef)
        return;
    BufferReference* reference = texture->m_pRef;
    if (reference->GetStatus() & BUFFER_STATUS_LOADING)
        ENGINE_ASSERT(false, "Texture already in loading process");
    reference->SetStatus(reference->GetStatus() | BUFFER_STATUS_LOADING);
    LoadingThread& loading = m_owner.GetLoadingThread();
    loading.AddWork(new LoaderT<Texture>(this, texture, texture->m_desc.GetPath(), &loading));
}

Shader* Bucket::GetShader(const char* name, const char* defines, uint8_t definesFlag)
{
    if (!name)
    {
        ENGINE_ASSERT(false, "No shader name");
        return nullptr;
    }
    Shader* shader = m_shaders.GetShader(name, defines, definesFlag);
    shader->SetBucket(this);
    return shader;
}

DrawGeometry* Bucket::AllocDrawGeometry()
{
    LockOf<DrawGeometry> lock(m_drawGeometries);
    return m_drawGeometries.Get().Take();
}

DrawGeometry* Bucket::CreateDrawGeometry(Geometry* geometry, Shader* shader, const Property* property,
                                         uint32_t first, uint32_t count)
{
    DrawGeometry* drawGeometry = AllocDrawGeometry();
    // The property is optional and is copied in before Init, so the draw geometry already has it
    // when it is set up.
    if (property)
        drawGeometry->m_property.CopyFrom(*property);
    drawGeometry->Init(geometry, shader, first, count);
    return drawGeometry;
}

UserData* Bucket::AllocUserData()
{
    LockOf<UserData> lock(m_userData);
    return m_userData.Get().Take();
}

Geometry* Bucket::AllocGeometry(bool standalone)
{
    if (standalone)
    {
        auto* geometry = new Geometry();
        // The geometry is not in the pool, so ReleaseDeviceObjects does not reach it and whoever
        // asked for it has to free it. The key of all ones cannot equal a pooled key, whose low
        // five bits are zero.
        geometry->m_batchKey = 0xFFFFFFFFu;
        return geometry;
    }
    if (m_index >= kMaxBuckets)
        ENGINE_ASSERT(false, "Batch render can only manage 16 differents buckets");
    // The count and the Take must happen under one lock, or two threads could build the same key.
    LockOf<Geometry> lock(m_geometries);
    const uint32_t index = m_geometries.Get().GetCount();
    Geometry* geometry = m_geometries.Get().Take();
    // The low 5 bits stay zero, the pool index starts at bit 5 and the bucket index fills the top
    // 4 bits: geometry 3 of bucket 2 gets 0x20000060. Four bits are why the bucket index must stay
    // below 16; bucket 16 would be shifted out and repeat the keys of bucket 0.
    geometry->m_batchKey = (index | (m_index << 23)) << 5;
    return geometry;
}

Geometry* Bucket::CreateGeometry(uint32_t vertexCount, uint32_t triangleCount,
                                 const InputElementDesc* elements, uint32_t elementCount, bool dynamic,
                                 bool standalone)
{
    Geometry* geometry = AllocGeometry(standalone);
    RenderThread::CreateGeometryStreams(geometry, vertexCount, triangleCount, elements, elementCount);
    // The access kind has to be chosen here, before the device makes the streams; SetAccess checks
    // for that.
    if (dynamic)
        for (BufferReference* stream : geometry->m_pDatas)
            SetAccess(stream, BUFFER_ACCESS_DYNAMIC);
    return geometry;
}

Geometry* Bucket::CreateGeometryFromLayout(uint32_t vertexCount, const InputElementDesc* elements,
                                           uint32_t elementCount, bool dynamic)
{
    Geometry* geometry = AllocGeometry(false);
    RenderThread::CreateLayoutStream(geometry, vertexCount, elements, elementCount);
    if (dynamic)
        SetAccess(geometry->GetStream(0), BUFFER_ACCESS_DYNAMIC);
    return geometry;
}

Property* Bucket::CreateProperty(const InputElementDesc* constants, uint32_t constantCount,
                                 const InputElementDesc* instance, uint32_t instanceCount,
                                 const InputElementDesc* dynamics, uint32_t dynamicCount)
{
    Property* property = nullptr;
    {
        LockOf<Property> lock(m_properties);
        property = m_properties.Get().Take();
    }
    property->SetDeviceMap(InputLayoutMap::Create());
    // Without constants the instance and dynamic lists are ignored too, and the property comes
    // back with only its device map.
    if (constants)
        RenderThread::CreateProperty(property, constants, constantCount, instance, instanceCount, dynamics,
                                     dynamicCount, 1);
    return property;
}

uint32_t Bucket::GetDrawGeometryCount()
{
    LockOf<DrawGeometry> lock(m_drawGeometries);
    return m_drawGeometries.Get().GetCount();
}

uint32_t Bucket::GetGeometryCount()
{
    LockOf<Geometry> lock(m_geometries);
    return m_geometries.Get().GetCount();
}

uint32_t Bucket::GetPropertyCount()
{
    LockOf<Property> lock(m_properties);
    return m_properties.Get().GetCount();
}

void Bucket::AddOrphanModifier(PropertyModifier* modifier)
{
    if (!modifier)
        return;
    if (this == m_owner.GetDefaultBucket())
    {
        ENGINE_ASSERT(false, "You can't add an orphan property modifier in default bucket");
        return;
    }
    Common::MT::CScopeLock<Common::CMutex> lock(m_orphanLock);
    // Tested and set under the lock, so two threads adding the same modifier to this bucket enter
    // it once; a repeated call does nothing.
    if (modifier->IsOrphan())
        return;
    modifier->SetOrphan(true);
    modifier->AddRef();
    m_orphans.push_back(modifier);
}

uint32_t Bucket::GetOrphanCount() const
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_orphanLock);
    return uint32_t(m_orphans.size());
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

void Bucket::OnLostDevice()
{
    m_shaders.OnLostDevice();
}

void Bucket::OnResetDevice()
{
    m_shaders.OnResetDevice();
}

void Bucket::ReleaseTextures(Renderer* renderer)
{
    LockOf<Texture> lock(m_texturePool);
    m_texturePool.Get().ForEach(
        [renderer](Texture& texture)
        {
            BufferReference* reference = texture.m_pRef;
            if (!reference)
                return;
            // A reference still in use goes through DeleteTexture; one whose count has already
            // reached zero is handled below as a bare buffer.
            if (reference->GetReferenceCount() > 0)
            {
                renderer->DeleteTexture(&texture);
                return;
            }
            // Released to its last count, its device object kept: a streamed texture whose
            // delayed release has not come.
            if (reference->HasDeviceSide())
                ENGINE_ASSERT(false, "Anti bug to avoid texture leak");
            renderer->DeleteBuffer(reference);
            texture.m_pRef = nullptr;
        });
    m_texturePool.Get().Clear();
}

// Empties the pools from users to used: draw geometries before the geometries they draw, textures
// before the strings their descriptors point into. With a null renderer the pools are cleared
// without giving back device objects, and the textures stay in their pool for the destructor.
void Bucket::ReleaseDeviceObjects(Renderer* renderer)
{
    {
        // Each block ends its pool's lock before the next one starts, so the pools are not all
        // locked at once.
        LockOf<DrawGeometry> lock(m_drawGeometries);
        if (renderer)
            m_drawGeometries.Get().ForEach([renderer](DrawGeometry& draw)
                                           { draw.m_property.Release(*renderer); });
        m_drawGeometries.Get().Clear();
    }
    {
        LockOf<Geometry> lock(m_geometries);
        if (renderer)
            m_geometries.Get().ForEach([renderer](Geometry& geometry)
                                       { geometry.ReleaseStreams(*renderer); });
        m_geometries.Get().Clear();
    }
    {
        LockOf<Property> lock(m_properties);
        if (renderer)
            m_properties.Get().ForEach([renderer](Property& property) { property.Release(*renderer); });
        m_properties.Get().Clear();
        Common::MT::CScopeLock<Common::CMutex> orphans(m_orphanLock);
        m_orphans.clear();
    }
    {
        LockOf<UserData> lock(m_userData);
        m_userData.Get().Clear();
    }
    if (renderer)
        m_shaders.ReleaseAll(*renderer);
    // The library is emptied before the texture pool, so it keeps no entry for a texture that is
    // about to go.
    m_textureLibrary.Clear();
    if (renderer)
        ReleaseTextures(renderer);
    Common::MT::CScopeLock<Common::SelfLocked<TPool<StringChunk>>> lock(m_strings);
    m_strings.Get().Clear();
    // The chunk went with the pool; null makes the next AllocString take a new one.
    m_pCurrentChunk = nullptr;
}
} // namespace ZorRenderer
