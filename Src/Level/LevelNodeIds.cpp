// The id registry, an ordered set for the whole run.
#include "Src/Level/LevelNodeIds.h"

#include <set>

#include "Common/Assert.h"

namespace Gnar
{
namespace
{
// Holds the registered ids in one set that all the functions here share; an id stays taken until
// it is unregistered.
std::set<uint32_t>& Ids()
{
    static std::set<uint32_t> s_ids;
    return s_ids;
}
} // namespace

uint32_t NewLevelNodeId()
{
    std::set<uint32_t>& ids = Ids();
    uint32_t id = ids.empty() ? 1u : uint32_t(ids.size());
    // With 1, 2 and 3 registered the search starts at 3 and gives 4; 0 is never handed out.
    while (id == 0 || ids.count(id) != 0)
        ++id;
    ids.insert(id);
    return id;
}

void RegisterLevelNodeId(uint32_t& id)
{
    if (Ids().insert(id).second)
        return;
    Common::ShowAssert("Duplicate Id: the world is unsure now !!!");
    id = NewLevelNodeId();
}

void UnregisterLevelNodeId(uint32_t id)
{
    Ids().erase(id);
}

bool IsLevelNodeIdRegistered(uint32_t id)
{
    return Ids().count(id) != 0;
}
} // namespace Gnar
