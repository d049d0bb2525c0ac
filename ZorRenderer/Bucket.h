// Bucket: a named, reference-counted container of renderer resources: pools of draw
// geometries, geometries, properties, user-data records, textures and strings, the textures by
// path and the shader library, and the orphan property modifiers it keeps alive. Pools hand out
// elements that never move and are emptied as a whole when the bucket releases its objects.
// The last release queues its deletion on the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Common/Mutex.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/ObjectPool.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Pool.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/ShaderLibrary.h"
#include "ZorRenderer/StringChunk.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureLibrary.h"
#include "ZorRenderer/UserData.h"

namespace ZorRenderer
{
class BufferReference;
class Clipmap;
class Link;
class PropertyModifier;
class RenderThread;
class Renderer;
class Shader;
struct InputElementDesc;

class Bucket
{
public:
    static constexpr int kNameLength = 256;

    // Geometry batch keys hold the index in 4 bits.
    static constexpr uint32_t kMaxBuckets = 16;
    // The longest string a chunk is meant for; longer ones are reported (and still tried).
    static constexpr uint32_t kMaxString = 1018;

    Bucket(RenderThread& owner, uint32_t index, const char* name);
    Bucket(const Bucket&) = delete;
    Bucket& operator=(const Bucket&) = delete;
    // Frees the textures it made (their buffer references with them, when nothing else
    // counts them), its pools and its shaders.
    ~Bucket();

    void AddRef();
    // The release that brings the count to 0 queues the bucket's deletion.
    void Release();
    int32_t GetRefCount() const { return m_refCount.load(); }

    const char* GetName() const { return m_name; }
    const char* GetFolder() const { return m_folder; }
    // The slot the bucket took at creation; it never changes.
    uint32_t GetIndex() const { return m_index; }
    // The key the bucket's works are cancelled by.
    uint64_t GetOwnerKey() const { return reinterpret_cast<uintptr_t>(this); }
    RenderThread& GetOwner() const { return m_owner; }

    // Loads the engine file of path into link on the loading and process threads, with the
    // caller's loading query registration; counted in the loading thread's pending loads.
    void LoadLink(const char* path, Link* link);
    // Sets the clipmap up from its source file on the loading thread and computes it on the
    // process thread; counted likewise.
    void LoadClipmap(Clipmap* clipmap, uint32_t windowSize);

    // The descriptor's texture from the bucket's texture library (TextureLibrary::GetTexture):
    // found, a new empty one, one whose load starts (a loading query in the handle when one is
    // given), or an alias of a found one.
    Texture* GetTexture(const TextureDesc& desc, int32_t* status = nullptr, spQuery* query = nullptr);
    // A pooled texture of the descriptor with a new texture reference it holds, nothing loaded.
    Texture* CreateEmptyTexture(const TextureDesc& desc);
    TextureLibrary& GetTextureLibrary() { return m_textureLibrary; }
    // Loads the texture's file again: sets the loading mark of its buffer reference ("Texture
    // already in loading process" when it is set) and queues a loader.
    void ReloadTexture(Texture* texture);
    // The textures taken from the pool so far.
    int GetTextureCount() const;
    // A pooled texture with a new reference (counted once, texture flags): the descriptor's
    // path and slot name copied into the bucket's strings, its value, flag 1; levels, size and
    // byte size of the format; a layout of the format when it has one ("InputLayout already
    // set !" when the reference has one); UYVY adds 0x220. A render target gets access 2,
    // flags 0x20 (and 0x100 with the multisample option), status 1, at least one level, and
    // its registration is queued; else dynamic gets access 1, else system memory access 4.
    struct TextureOptions
    {
        bool renderTarget = false;
        bool bindDepth = false;
        bool ownDepth = false;
        bool dynamic = false;
        bool multisampled = false;
        bool systemMemory = false;
        bool showInOverlay = false;
    };
    Texture* CreateTexture(const TextureDesc& desc, int32_t format, uint32_t width, uint32_t height,
                           uint32_t levels, const TextureOptions& options);
    // A pooled texture over an existing reference (one more count of it).
    Texture* CreateTextureForBuffer(const TextureDesc& desc, BufferReference* reference);
    // A texture of no format and size whose file is loaded: the loading mark set, a loader
    // queued.
    Texture* LoadTexture(const TextureDesc& desc);
    // Process-wide, read by the texture reader: top levels skipped on quality loads, and
    // levels kept (0: all).
    static void SetTextureQuality(uint32_t skippedLevels);
    static void SetMipLevelLimit(uint32_t levels);
    static uint32_t GetTextureQuality();
    static uint32_t GetMipLevelLimit();

    // n bytes of the bucket's strings ("String too large for StringChunk" above 1018; null,
    // "StringChunk : Out of Memory ?", when even a fresh chunk cannot hold them).
    char* AllocString(uint32_t n);
    // A copy of the text with its terminator; null for null.
    char* CopyString(const char* text);

    // Pooled objects, valid until the bucket releases its objects.
    DrawGeometry* AllocDrawGeometry();
    // A pooled draw geometry of the range (Init), with the property's state when given.
    DrawGeometry* CreateDrawGeometry(Geometry* geometry, Shader* shader, const Property* property,
                                     uint32_t first, uint32_t count);
    // A zeroed record.
    UserData* AllocUserData();
    // Standalone: a heap geometry, batch key all ones, that its owner deletes. Else a pooled
    // one with the batch key ((pool index) | (bucket index << 23)) << 5 ("Batch render can
    // only manage 16 differents buckets" for an index above 15).
    Geometry* AllocGeometry(bool standalone);
    // A geometry with a vertex stream of the layout and an index stream of 3 × triangles
    // indices; dynamic streams get access 1 ("Can't change usage after being created by
    // device." for a stream with a device side).
    Geometry* CreateGeometry(uint32_t vertexCount, uint32_t triangleCount, const InputElementDesc* elements,
                             uint32_t elementCount, bool dynamic, bool standalone);
    // A pooled geometry with one vertex stream of the layout.
    Geometry* CreateGeometryFromLayout(uint32_t vertexCount, const InputElementDesc* elements,
                                       uint32_t elementCount, bool dynamic);
    // A pooled property with its layout map; with constants given, its buffers.
    Property* CreateProperty(const InputElementDesc* constants, uint32_t constantCount,
                             const InputElementDesc* instance, uint32_t instanceCount,
                             const InputElementDesc* dynamics, uint32_t dynamicCount);
    uint32_t GetDrawGeometryCount();
    uint32_t GetGeometryCount();
    uint32_t GetPropertyCount();

    // Keeps the modifier alive with the bucket: marked orphan, one more count, listed once.
    // Refused on the default bucket ("You can't add an orphan property modifier in default
    // bucket").
    void AddOrphanModifier(PropertyModifier* modifier);
    uint32_t GetOrphanCount() const;
    // The shader of name and defines from the bucket's shader library, which records the
    // bucket; "No shader name" (and null) without a name.
    Shader* GetShader(const char* name, const char* defines, uint8_t definesFlag);
    ShaderLibrary& GetShaderLibrary() { return m_shaders; }

    // The device was lost, or reset: the shader library tells its effects.
    void OnLostDevice();
    void OnResetDevice();
    // Render thread, when the bucket is deleted and, for the default bucket, when the render
    // thread stops, in order: draw geometries, geometries, properties (and the orphan
    // list), user data, the shader library and the textures by path, the textures (a reference
    // no count holds that kept its device object is reported, "Anti bug to avoid texture
    // leak", and freed), the strings. Renderer null: only what needs no device.
    void ReleaseDeviceObjects(Renderer* renderer);

private:
    template <typename T> using Pool = Common::SelfLocked<TPool<T>>;
    Texture* TakeTexture(const TextureDesc& desc);
    void ReleaseTextures(Renderer* renderer);

    Pool<DrawGeometry> m_drawGeometries;
    Pool<Geometry> m_geometries;
    Pool<Property> m_properties;
    Pool<UserData> m_userData;
    Pool<Texture> m_texturePool;
    StringChunk* m_pCurrentChunk = nullptr;
    Pool<StringChunk> m_strings;
    TextureLibrary m_textureLibrary;
    ShaderLibrary m_shaders;
    mutable Common::CMutex m_orphanLock;
    std::vector<PropertyModifier*> m_orphans;
    RenderThread& m_owner;
    uint32_t m_index;
    char m_name[kNameLength] = {};
    char m_folder[kNameLength] = ".\\";
    std::atomic<int32_t> m_refCount{0};
};

// One count of a bucket for as long as the holder lives (none for null).
class BucketHold
{
public:
    explicit BucketHold(Bucket* bucket) : m_pBucket(bucket)
    {
        if (m_pBucket)
            m_pBucket->AddRef();
    }
    BucketHold(const BucketHold&) = delete;
    BucketHold& operator=(const BucketHold&) = delete;
    ~BucketHold()
    {
        if (m_pBucket)
            m_pBucket->Release();
    }
    Bucket* Get() const { return m_pBucket; }

private:
    Bucket* m_pBucket;
};
} // namespace ZorRenderer
