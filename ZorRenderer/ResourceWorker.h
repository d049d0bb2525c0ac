// Render-thread works on resources that other threads ask for: the deletion of a property's
// device parameter blocks, the streaming count of a texture's buffer reference and the
// effect made from a compiled effect file.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class Bucket;
class InputLayoutMap;
class Shader;
class Texture;

// Deletes the parameter blocks recorded in a property's device map (the map stays).
class DeleteParameterBlocksWorker : public PooledWorker<DeleteParameterBlocksWorker, Renderer>
{
public:
    explicit DeleteParameterBlocksWorker(InputLayoutMap* map) : m_pMap(map) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    InputLayoutMap* m_pMap;
};

// Acquires (reloading the texture when no one held it), releases (the device object goes
// behind the loads queued before, once no one holds it) or refreshes (reloads a held texture
// that lost its device object) the texture's buffer reference. Holds a count of the bucket.
class UpdateStreamingTextureBufferReferenceWorker
    : public PooledWorker<UpdateStreamingTextureBufferReferenceWorker, Renderer>
{
public:
    UpdateStreamingTextureBufferReferenceWorker(Texture* texture, Bucket* bucket, bool acquire, bool release);
    ~UpdateStreamingTextureBufferReferenceWorker() override;
    int GetQueue() const override { return m_release ? QUEUE_RELEASE : QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override;

    bool IsAcquire() const { return m_acquire; }
    bool IsRelease() const { return m_release; }

private:
    Texture* m_pTexture;
    Bucket* m_pBucket;
    bool m_acquire;
    bool m_release;
};
// Makes the effect of a compiled effect file's bytes and gives it to the shader; an effect
// that no shader takes (none named, or one that has its effect) is released.
class EffectCompilerWorker : public PooledWorker<EffectCompilerWorker, Renderer>
{
public:
    EffectCompilerWorker(std::vector<uint8_t> bytes, Shader* shader)
        : m_bytes(std::move(bytes)), m_pShader(shader)
    {
    }
    bool DoWork(Renderer& renderer) override;

private:
    std::vector<uint8_t> m_bytes;
    Shader* m_pShader;
};

// Releases the texture's buffer reference and clears the texture's pointer to it.
class DeleteTextureWorker : public PooledWorker<DeleteTextureWorker, Renderer>
{
public:
    explicit DeleteTextureWorker(Texture* texture) : m_pTexture(texture) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    Texture* m_pTexture;
};

// Releases every stream of the geometry; a standalone geometry (batch key all ones, made on
// the heap) is deleted too, a bucket's pooled one stays in its pool.
class DeleteGeometryWorker : public PooledWorker<DeleteGeometryWorker, Renderer>
{
public:
    explicit DeleteGeometryWorker(Geometry* geometry) : m_pGeometry(geometry) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    Geometry* m_pGeometry;
};

// Releases the property's buffers.
class ReleasePropertyBufferHandleWorker : public PooledWorker<ReleasePropertyBufferHandleWorker, Renderer>
{
public:
    explicit ReleasePropertyBufferHandleWorker(Property* property) : m_pProperty(property) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    Property* m_pProperty;
};

// Clears both words of the property's key, to be computed again.
class SetPropertyDirtyWorker : public PooledWorker<SetPropertyDirtyWorker, Renderer>
{
public:
    explicit SetPropertyDirtyWorker(Property* property) : m_pProperty(property) {}
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override;

private:
    Property* m_pProperty;
};
} // namespace ZorRenderer
