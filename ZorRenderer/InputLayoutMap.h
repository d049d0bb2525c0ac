// InputLayoutMap and InputLayoutMapData: a small sorted map from layout id to per-layout data,
// with a nested map per entry for data that depends on a second layout. Both come from locked
// process-wide pools that grow by 1024 objects.
#pragma once

#include <cstdint>

#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class InputLayout;
class InputLayoutMap;

class InputLayoutMapData
{
public:
    // Owned by the map's user.
    void* payload = nullptr;
    uint32_t word = 0;
    InputLayout* layout = nullptr;
    InputLayoutMap* nested = nullptr;

    InputLayoutMapData* FindNested(const InputLayout* other) const;
    // Creates the nested map first when needed; null when a pool cannot grow.
    InputLayoutMapData* AddNested(InputLayout* other);
};

class InputLayoutMap
{
public:
    // An empty map from the pool; null when the pool cannot grow.
    static InputLayoutMap* Create();
    // Empties the map (nested maps and data back to their pools) and returns it; null ignored.
    static void Release(InputLayoutMap* map);
    // Objects of each pool in use.
    static size_t GetMapsInUse();
    static size_t GetDataInUse();

    InputLayoutMapData* Find(const InputLayout* layout) const;
    InputLayoutMapData* FindById(uint32_t id) const;
    InputLayoutMapData* Add(InputLayout* layout);
    int Count() const { return m_entries.Count(); }
    // The entries in id order.
    const Common::TMap<uint32_t, InputLayoutMapData*>& GetEntries() const { return m_entries; }

private:
    Common::TMap<uint32_t, InputLayoutMapData*> m_entries;
};
} // namespace ZorRenderer
