// LinkLibrary: the store an octree's links come from: a pool of links growing by 1024, every
// link it produced, the free list of released links (a stack), the serials it hands out, its
// library id (the lowest of 1 to 255 no live library holds) and the link ids made from it, and
// one prototype per engine file name, loaded once and copied into every scene link asked for
// that file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Common/Mutex.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/ObjectPool.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class LOctreeRoot;

class LinkLibrary
{
public:
    static constexpr uint32_t kPoolGrowth = 1024;
    static constexpr uint32_t kMaxLinkNumber = (1u << 24) - 1;
    using LinkPool = Common::CObjectPool<Link, Common::CPoolGrowthConstantN<kPoolGrowth>>;

    // One loaded file: its prototype, its name (in the bucket's strings, or the target link's)
    // and the query of its load while that is not known done.
    struct PrototypeEntry
    {
        Link* prototype = nullptr;
        const char* name = nullptr;
        spQuery query;
        // The name's copy when no bucket keeps it.
        std::string ownName;
    };

    // Takes the lowest library id no live library holds ("Too much LinkLibrary for id
    // generation" and id 0 while 255 libraries live); the destructor gives it back.
    LinkLibrary();
    LinkLibrary(const LinkLibrary&) = delete;
    LinkLibrary& operator=(const LinkLibrary&) = delete;
    ~LinkLibrary();

    uint32_t GetLibraryId() const { return m_libraryId; }
    // Library id × 2^24 + the next process-wide link number ("Too much Link for Id
    // generation" past 16777215).
    uint32_t MakeLinkId() const;
    // A link from the pool initialised for the octree and listed among all links.
    Link* CreateLinkFromPool(LOctreeRoot* octree);
    // The next serial, then the free list's last link (reset, its bounds refreshed) or a new
    // one from the octree.
    Link* NewLink(LOctreeRoot* octree);
    // The scene link for the file: its prototype loaded once, the copy arranged (the octree
    // holds its lock around this). A link id of -1 makes one.
    Link* LoadLink(Bucket* bucket, LOctreeRoot* octree, const char* fileName, spQuery& query, uint32_t linkId,
                   Link* target, int32_t cloneMode);
    // The scene link (target or a new one) named and marked not ready, with the copy from the
    // prototype queued at once when the prototype is ready and nobody waits, else through a
    // CopyLinkWorker on the loading thread whose query the caller's handle gets.
    Link* InstantiateLink(Bucket* bucket, LOctreeRoot* octree, Link* prototype, Link* target, spQuery& query,
                          uint32_t linkId, int32_t cloneMode);
    // Puts the link on the free list (serial -1, modifier count 0) and has the render thread
    // release the property modifiers only its nodes held.
    void ReleaseLink(Link* link, Bucket* bucket);
    // Frees every link and prototype and the pool's blocks.
    void Clear();

    // For tests: the serial counter, the links produced, the free list, the prototypes.
    void SetSerialCounter(uint32_t value) { m_serialCounter = value; }
    int32_t GetLinkCount() const { return m_allLinks.Count(); }
    int32_t GetFreeCount() const { return m_freeLinks.Count(); }
    int32_t GetPrototypeCount() const { return m_prototypes.Count(); }
    const PrototypeEntry* FindPrototype(const char* fileName) const;
    Common::CMutex& GetLock() { return m_lock; }

    // For tests: the libraries holding an id, and the process-wide link number.
    static int32_t GetLiveLibraryCount();
    static uint32_t GetLinkNumber() { return s_linkNumber.load(); }
    static void SetLinkNumber(uint32_t value) { s_linkNumber.store(value); }

private:
    uint32_t NextSerial();
    void FreeLink(Link* link);

    Common::CMutex m_lock;
    Common::TMap<uint32_t, PrototypeEntry*> m_prototypes;
    Common::TArray<Link*> m_allLinks;
    Common::SelfLocked<LinkPool> m_pool;
    uint32_t m_libraryId = 0;
    Common::TArray<Link*> m_freeLinks;
    uint32_t m_serialCounter = 0;

    static std::atomic<uint32_t> s_linkNumber;
};
} // namespace ZorRenderer
