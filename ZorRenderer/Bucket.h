// Bucket: a named, reference-counted container of renderer resources. The last release
// queues its deletion on the render thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace ZorRenderer
{
class RenderThread;

class Bucket
{
public:
    static constexpr int kNameLength = 256;

    Bucket(RenderThread& owner, uint32_t index, const char* name);
    Bucket(const Bucket&) = delete;
    Bucket& operator=(const Bucket&) = delete;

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

private:
    RenderThread& m_owner;
    uint32_t m_index;
    char m_name[kNameLength] = {};
    char m_folder[kNameLength] = ".\\";
    std::atomic<int32_t> m_refCount{0};
};
} // namespace ZorRenderer
