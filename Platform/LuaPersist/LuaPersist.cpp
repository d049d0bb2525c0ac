// The public calls of the persistence library: each runs its work in a protected call.
#include "Platform/LuaPersist/LuaPersist.h"

#include <cstdint>
#include <vector>

#include "Platform/LuaPersist/Persister.h"
#include "Platform/LuaPersist/Unpersister.h"

namespace LuaPersist
{
namespace
{
// Lives on the C++ stack of Persist and reaches the protected function as light userdata. That
// holds because lua_pcall returns before the record goes out of scope.
struct SPersistCall
{
    lua_Writer writer;
    void* userData;
};

struct SUnpersistCall
{
    const uint8_t* data;
    size_t size;
};

// Holds the collector while a buffer is read: its steps would otherwise walk the graph being
// built again and again. What the read made is collected as usual afterwards; a collector that
// was already stopped stays stopped.
class CCollectorPause
{
public:
    // Lua 5.1 marks a stopped collector by a threshold of MAX_LUMEM. It has to be read before
    // LUA_GCSTOP, which sets that very value.
    explicit CCollectorPause(lua_State* L) : m_pState(L), m_bWasRunning(G(L)->GCthreshold != MAX_LUMEM)
    {
        if (m_bWasRunning)
            lua_gc(L, LUA_GCSTOP, 0);
    }
    CCollectorPause(const CCollectorPause&) = delete;
    CCollectorPause& operator=(const CCollectorPause&) = delete;
    ~CCollectorPause()
    {
        if (m_bWasRunning)
            lua_gc(m_pState, LUA_GCRESTART, 0);
    }

private:
    lua_State* m_pState;
    bool m_bWasRunning;
};

// Arguments: permanents, root, call record.
int PersistProtected(lua_State* L)
{
    const auto* call = static_cast<const SPersistCall*>(lua_touserdata(L, 3));
    // In a C function L->base is argument 1, the permanents, and L->base + 1 is the root.
    CPersister persister(L, hvalue(L->base), call->writer, call->userData);
    persister.Run(L->base + 1);
    return 0;
}

// Arguments: inverse, call record.
int UnpersistProtected(lua_State* L)
{
    const auto* call = static_cast<const SUnpersistCall*>(lua_touserdata(L, 2));
    CUnpersister unpersister(L, 1, call->data, call->size);
    unpersister.Run();
    return 1;
}

// Arguments: inverse, target, call record.
int UnpersistIntoProtected(lua_State* L)
{
    const auto* call = static_cast<const SUnpersistCall*>(lua_touserdata(L, 3));
    // The 1 and the final 2 are stack indices, of the inverse and of the target.
    CUnpersister unpersister(L, 1, call->data, call->size, 2);
    unpersister.Run();
    return 1;
}
} // namespace

int Persist(lua_State* L, lua_Writer writer, void* userData)
{
    if (lua_gettop(L) < 2 || !lua_istable(L, -2))
    {
        lua_pushliteral(L, "persist: the permanents are not a table");
        return LUA_ERRRUN;
    }
    SPersistCall call{writer, userData};
    lua_pushcfunction(L, PersistProtected);
    // The same index fetches two values: with the function on top, -3 is the permanents; once
    // their copy is pushed, -3 is the root.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushlightuserdata(L, &call);
    // The call consumes the function and the copies, so the caller's two values remain, with an
    // error message above them on failure.
    return lua_pcall(L, 3, 0, 0);
}

int UnpersistBuffer(lua_State* L, const void* data, size_t size)
{
    if (lua_gettop(L) < 1 || !lua_istable(L, -1))
    {
        lua_pushliteral(L, "unpersist: the inverse permanents are not a table");
        return LUA_ERRRUN;
    }
    SUnpersistCall call{static_cast<const uint8_t*>(data), size};
    // Declared outside the protected call: a Lua error ends at lua_pcall, so the destructor runs
    // on failure as well.
    const CCollectorPause pause(L);
    lua_pushcfunction(L, UnpersistProtected);
    lua_pushvalue(L, -2);
    lua_pushlightuserdata(L, &call);
    return lua_pcall(L, 2, 1, 0);
}

int UnpersistBufferInto(lua_State* L, const void* data, size_t size)
{
    if (lua_gettop(L) < 2 || !lua_istable(L, -2) || !lua_istable(L, -1))
    {
        lua_pushliteral(L, "unpersist: the inverse permanents or the target are not tables");
        return LUA_ERRRUN;
    }
    SUnpersistCall call{static_cast<const uint8_t*>(data), size};
    const CCollectorPause pause(L);
    lua_pushcfunction(L, UnpersistIntoProtected);
    // As in Persist, the first -3 is the inverse and the second, one push later, the target.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushlightuserdata(L, &call);
    return lua_pcall(L, 3, 1, 0);
}

int Unpersist(lua_State* L, lua_Reader reader, void* userData)
{
    // Pieces are gathered by copying, since a reader may reuse its block at the next call. A null
    // piece or a size of 0 ends the data.
    std::vector<uint8_t> data;
    for (;;)
    {
        size_t size = 0;
        const char* piece = reader(L, userData, &size);
        if (!piece || size == 0)
            break;
        data.insert(data.end(), piece, piece + size);
    }
    return UnpersistBuffer(L, data.data(), data.size());
}

int TakeTable(lua_State* L)
{
    // One table given twice is refused: it would be source and target at once.
    if (lua_gettop(L) < 2 || !lua_istable(L, -2) || !lua_istable(L, -1) || lua_rawequal(L, -2, -1))
    {
        lua_pushliteral(L, "take table: two tables are needed");
        return LUA_ERRRUN;
    }
    // top - 2 is the target and top - 1 the source. The source is popped only afterwards, so the
    // stack keeps it reachable for the collector during the exchange.
    TakeTableLayout(L, hvalue(L->top - 2), hvalue(L->top - 1));
    lua_pop(L, 1);
    return 0;
}
} // namespace LuaPersist
