// InputLayoutMap: lookups, insertion, nested maps and the two pools.
#include "ZorRenderer/InputLayoutMap.h"

#include "Common/ScopeLock.h"
#include "Common/Utils/ObjectPool.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
namespace
{
// Keeps data per input layout in maps keyed by layout id, and draws both the maps and their
// entries from two process-wide pools, each touched under its own lock. A map refers to its
// layouts without owning them: replacing an entry or releasing a map returns entries and nested
// maps to the pools but frees no layout or payload. The maps take no lock of their own, so users
// that share one must guard it, as InputLayoutTree does with its mutex.
template <typename T>
using LockedPool = Common::SelfLocked<Common::CObjectPool<T, Common::CPoolGrowthConstantN<1024>>>;

LockedPool<InputLayoutMap>& MapPool()
{
    static LockedPool<InputLayoutMap> s_pool;
    return s_pool;
}

LockedPool<InputLayoutMapData>& DataPool()
{
    static LockedPool<InputLayoutMapData> s_pool;
    return s_pool;
}

template <typename T> T* Take(LockedPool<T>& pool)
{
    Common::MT::CScopeLock<LockedPool<T>> lock(pool);
    return pool.Get().Allocate(__FILE__, __LINE__);
}

template <typename T> void Give(LockedPool<T>& pool, T* object)
{
    Common::MT::CScopeLock<LockedPool<T>> lock(pool);
    pool.Get().Free(object);
}

template <typename T> size_t InUse(LockedPool<T>& pool)
{
    Common::MT::CScopeLock<LockedPool<T>> lock(pool);
    return pool.Get().GetInUseCount();
}
} // namespace

InputLayoutMap* InputLayoutMap::Create()
{
    return Take(MapPool());
}

void InputLayoutMap::Release(InputLayoutMap* map)
{
    if (!map)
        return;
    for (auto& entry : map->m_entries)
    {
        // The nested map goes first because the pointer to it lies in the entry given back next.
        // The recursion ends at an entry without one.
        Release(entry.value->nested);
        Give(DataPool(), entry.value);
    }
    map->m_entries.Clear();
    Give(MapPool(), map);
}

size_t InputLayoutMap::GetMapsInUse()
{
    return InUse(MapPool());
}

size_t InputLayoutMap::GetDataInUse()
{
    return InUse(DataPool());
}

InputLayoutMapData* InputLayoutMap::Find(const InputLayout* layout) const
{
    return layout ? FindById(layout->GetId()) : nullptr;
}

InputLayoutMapData* InputLayoutMap::FindById(uint32_t id) const
{
    InputLayoutMapData* const* found = m_entries.Find(id);
    return found ? *found : nullptr;
}

InputLayoutMapData* InputLayoutMap::Add(InputLayout* layout)
{
    if (!layout)
        return nullptr;
    InputLayoutMapData* data = Take(DataPool());
    if (!data)
        return nullptr;
    data->layout = layout;
    // The new entry was taken first, so a pool that cannot grow leaves the old one in place. After
    // a replacement, pointers to the old entry are stale.
    if (InputLayoutMapData* const* old = m_entries.Find(layout->GetId()))
    {
        Release((*old)->nested);
        Give(DataPool(), *old);
    }
    m_entries.Set(layout->GetId(), data);
    return data;
}

InputLayoutMapData* InputLayoutMapData::FindNested(const InputLayout* other) const
{
    return nested ? nested->Find(other) : nullptr;
}

InputLayoutMapData* InputLayoutMapData::AddNested(InputLayout* other)
{
    if (!nested)
        nested = InputLayoutMap::Create();
    return nested ? nested->Add(other) : nullptr;
}
} // namespace ZorRenderer
