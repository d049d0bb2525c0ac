// LinkLibrary: ids and serials, the pool and the free list, loading prototypes and
// instantiating scene links from them.
#include "ZorRenderer/LinkLibrary.h"

#include <bitset>
#include <mutex>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/CopyLinkWorker.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;
using PoolLock = Common::MT::CScopeLock<Common::SelfLocked<LinkLibrary::LinkPool>>;

// Ids run from 1 to 255 so that one fits the top eight bits of a link id, above the 24 bits of the
// link number.
constexpr uint32_t kLibraryIds = 256;

// The library ids live libraries hold, process-wide; id 0 is never held.
struct SLibraryIds
{
    std::mutex lock;
    std::bitset<kLibraryIds> held;
};

// The function-local static is built on the first call, under the language's own guard, so a
// library constructed during static initialisation still finds the table ready.
SLibraryIds& LibraryIds()
{
    static SLibraryIds ids;
    return ids;
}

// The lowest free id from 1, held from now on; 0 when every one is held.
uint32_t TakeLibraryId()
{
    SLibraryIds& ids = LibraryIds();
    std::lock_guard<std::mutex> lock(ids.lock);
    // Starting at 1 leaves 0 free to mean that no id was left. With 1, 2 and 4 held, the next
    // library gets 3.
    for (uint32_t id = 1; id < kLibraryIds; ++id)
        if (!ids.held.test(id))
        {
            ids.held.set(id);
            return id;
        }
    return 0;
}

void GiveBackLibraryId(uint32_t id)
{
    // 0 is what a library holds when none was left, so there is nothing to return; the upper bound
    // keeps bitset::reset from throwing.
    if (id == 0 || id >= kLibraryIds)
        return;
    SLibraryIds& ids = LibraryIds();
    std::lock_guard<std::mutex> lock(ids.lock);
    ids.held.reset(id);
}
} // namespace

std::atomic<uint32_t> LinkLibrary::s_linkNumber{0};

LinkLibrary::LinkLibrary() : m_libraryId(TakeLibraryId())
{
    if (m_libraryId == 0)
        Common::EngineAssert(LOG_POS, "Too much LinkLibrary for id generation");
}

LinkLibrary::~LinkLibrary()
{
    // The links go before the id, so no new library can take the id while links numbered under it
    // are still in the pool.
    Clear();
    GiveBackLibraryId(m_libraryId);
}

int32_t LinkLibrary::GetLiveLibraryCount()
{
    SLibraryIds& ids = LibraryIds();
    std::lock_guard<std::mutex> lock(ids.lock);
    return static_cast<int32_t>(ids.held.count());
}

uint32_t LinkLibrary::MakeLinkId() const
{
    // fetch_add gives the old value, hence the + 1: the first number is 1. Library 3 with number 5
    // makes 0x03000005. The counter is shared by all libraries.
    const uint32_t number = s_linkNumber.fetch_add(1) + 1;
    if (number > kMaxLinkNumber)
        Common::EngineAssert(LOG_POS, "Too much Link for Id generation");
    return (m_libraryId << 24) + number;
}

// Callers hold m_lock, which guards the counter. From 0 the first serial is 1; at 0xFFFFFFFE the
// next is 1 again.
uint32_t LinkLibrary::NextSerial()
{
    // Neither -1 (a free link) nor 0 is ever handed out.
    const uint32_t serial = m_serialCounter == 0xFFFFFFFEu ? 1u : m_serialCounter + 1u;
    m_serialCounter = serial;
    return serial;
}

Link* LinkLibrary::CreateLinkFromPool(LOctreeRoot* octree)
{
    Link* link = nullptr;
    {
        // The pool lock ends with this block, before m_lock is taken. Clear nests them the other
        // way, pool lock inside m_lock, so holding both here could deadlock.
        PoolLock lock(m_pool);
        link = m_pool.Get().Allocate(__FILE__, __LINE__);
    }
    if (!link)
        return nullptr;
    link->InitInPool(octree);
    // LoadLink arrives here with m_lock already held by the same thread, so the mutex must allow
    // re-entry.
    Lock lock(m_lock);
    m_allLinks.Add(link);
    return link;
}

Link* LinkLibrary::NewLink(LOctreeRoot* octree)
{
    Link* link = nullptr;
    uint32_t serial = 0;
    {
        Lock lock(m_lock);
        serial = NextSerial();
        if (!m_freeLinks.IsEmpty())
        {
            // Taking the last entry reuses the most recently released link and shifts no others.
            link = m_freeLinks[m_freeLinks.Count() - 1];
            m_freeLinks.RemoveAt(m_freeLinks.Count() - 1);
        }
    }
    if (link)
    {
        // A reused link does not pass through InitInPool again, so its octree is set here, before
        // the refresh below queues on it.
        link->m_pOctree = octree;
        link->Reset(serial);
        // Listed in the root again, so that a link without radius is culled too.
        if (octree)
            octree->FileInRoot(link);
        link->QueueBoundsRefresh();
        return link;
    }
    link = octree ? octree->CreateLink() : CreateLinkFromPool(nullptr);
    if (link)
        link->Reset(serial);
    return link;
}

Link* LinkLibrary::LoadLink(Bucket* bucket, LOctreeRoot* octree, const char* fileName, spQuery& query,
                            uint32_t linkId, Link* target, int32_t cloneMode)
{
    query = spQuery();
    const uint32_t hash = fileName ? Common::Crc32String(fileName, 0xFFFFFFFFu) : 0;
    Lock lock(m_lock);
    // Made before the prototype is, so the link that triggers a load and its prototype start with
    // the same instance key.
    if (linkId == 0xFFFFFFFFu)
        linkId = MakeLinkId();
    PrototypeEntry** found = m_prototypes.Find(hash);
    PrototypeEntry* entry = found ? *found : nullptr;
    if (!entry)
    {
        entry = new PrototypeEntry();
        if (target)
        {
            // Compares pointers, not text: the entry keeps the target's own name pointer, so the
            // caller must pass that very pointer.
            if (target->GetName() != fileName)
                Common::EngineAssert(LOG_POS, "Bad link name pointer for stub link");
            entry->name = target->GetName();
        }
        else
        {
            entry->ownName = fileName ? fileName : "";
            // The entry lives on the heap and the map stores only its address, so the c_str()
            // pointer stays valid until Clear deletes the entry.
            entry->name = bucket ? bucket->CopyString(fileName) : entry->ownName.c_str();
        }
        Link* prototype = CreateLinkFromPool(nullptr);
        entry->prototype = prototype;
        prototype->SetName(entry->name);
        prototype->SetInstanceHandle(linkId, -1);
        // Set before the read is requested, because reading the payload is what marks the link
        // ready.
        prototype->SetNotReady();
        // Without a bucket (or a render thread) nothing reads the file.
        RenderThread* thread = RenderThread::GetInstance();
        if (bucket && thread)
        {
            entry->query = thread->CreateLoadingQuery(__FILE__, __LINE__);
            bucket->LoadLink(entry->name, prototype);
        }
        prototype->SetPrototype();
        m_prototypes.Set(hash, entry);
    }
    // A finished load drops its query, so later requests for the file can take the direct copy;
    // until then each caller receives the pending one.
    if (entry->query && entry->query->GetStatus() == QueryBase::STATUS_DONE)
        entry->query = spQuery();
    else
        query = entry->query;
    return InstantiateLink(bucket, octree, entry->prototype, target, query, linkId, cloneMode);
}

Link* LinkLibrary::InstantiateLink(Bucket* bucket, LOctreeRoot* octree, Link* prototype, Link* target,
                                   spQuery& query, uint32_t linkId, int32_t cloneMode)
{
    Link* link = target ? target : NewLink(octree);
    if (!link || !prototype)
        return link;
    link->SetInstanceHandle(linkId, -1);
    link->SetName(prototype->GetName());
    link->SetNotReady();
    // A prototype that is still loading has no nodes to copy yet, so that case goes to the worker
    // below.
    if (!query && !prototype->IsLoading())
    {
        link->QueueCopy(prototype, bucket, cloneMode, spQuery());
        return link;
    }
    RenderThread* thread = RenderThread::GetInstance();
    if (!thread)
        return link;
    auto* worker = new CopyLinkWorker(prototype, link, bucket, cloneMode);
    // Replaces the file's load query in the caller's handle, so waiting on it covers the copy as
    // well.
    query = thread->CreateLoadingQuery(__FILE__, __LINE__);
    thread->GetLoadingThread().AddWork(worker);
    return link;
}

void LinkLibrary::ReleaseLink(Link* link, Bucket* bucket)
{
    if (!link)
        return;
    // A link no library made only leaves its octree.
    if (!link->IsPooled())
    {
        link->m_pOctree = nullptr;
        return;
    }
    {
        Lock lock(m_lock);
        // A link must be released once per hand-out: listed twice, it would go to two NewLink
        // callers.
        m_freeLinks.Add(link);
        link->SetRecycleId(Link::kFreeRecycleId);
        link->m_flags &= ~uint32_t(Link::LINK_MODIFIER_COUNT);
    }
    // Runs after m_lock is released. The link keeps its octree pointer while free, which is how
    // that octree's lock can be passed here.
    if (RenderThread* thread = RenderThread::GetInstance(); thread && bucket)
        thread->DestroyOrphanPropertyModifiers(link->GetOctree() ? &link->GetOctree()->GetLock() : nullptr,
                                               link, bucket);
}

void LinkLibrary::FreeLink(Link* link)
{
    link->m_pOctree = nullptr; // its octree is being emptied
    PoolLock lock(m_pool);
    m_pool.Get().Free(link);
}

void LinkLibrary::Clear()
{
    {
        Lock lock(m_lock);
        // This list also holds the free links and the prototypes, so the containers below only
        // drop their pointers.
        for (Link* link : m_allLinks)
            FreeLink(link);
        m_allLinks.Clear();
        for (int32_t i = 0; i < m_prototypes.Count(); ++i)
            delete m_prototypes[i].value; // the prototype itself is among all links
        m_prototypes.Clear();
        m_freeLinks.Clear();
    }
    PoolLock lock(m_pool);
    m_pool.Get().FreeAll();
}

// Null when no entry has the name's hash. The entry returned is used outside the lock and lasts
// until Clear.
const LinkLibrary::PrototypeEntry* LinkLibrary::FindPrototype(const char* fileName) const
{
    const uint32_t hash = fileName ? Common::Crc32String(fileName, 0xFFFFFFFFu) : 0;
    Common::MT::CScopeLock<Common::CMutex> lock(const_cast<Common::CMutex&>(m_lock));
    PrototypeEntry* const* found = m_prototypes.Find(hash);
    return found ? *found : nullptr;
}
} // namespace ZorRenderer
