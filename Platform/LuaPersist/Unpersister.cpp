// CUnpersister: the reading half of the script-state persistence. The input is a save file:
// every count, index, slot and call record is checked before use, and prototypes pass the
// interpreter's own code verifier, so a damaged buffer ends in a Lua error.
#include "Platform/LuaPersist/Unpersister.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Common/Utils/ByteOrder.h"
#include "Platform/LuaPersist/Format.h"

namespace LuaPersist
{
namespace
{
// A restored thread has at most this many stack slots.
constexpr int32_t kMaxStackSlots = 1 << 20;

// Stands in for the C function a restored thread had yielded from. Resuming the thread
// returns from that call without calling anything, so this never runs.
int YieldedCall(lua_State*)
{
    return 0;
}

bool IsLuaClosure(const TValue* value)
{
    return ttisfunction(value) && !clvalue(value)->c.isC;
}

// A key that hashes alike in every state of this interpreter.
bool HashesByValue(const TValue* key)
{
    return ttisnumber(key) || ttisstring(key) || ttisboolean(key);
}

// A key that a lookup would look for in the array part of table.
bool BelongsInArray(const Table* table, const TValue* key)
{
    if (!ttisnumber(key))
        return false;
    const lua_Number number = nvalue(key);
    return number >= 1 && number <= table->sizearray && number == std::floor(number);
}

bool IsLive(const Node* node)
{
    return !ttisnil(gkey(node)) && ttype(gkey(node)) != LUA_TDEADKEY;
}

// A node link that stands for a free node, which is in no chain.
constexpr int32_t kFreeNode = -2;
} // namespace

CUnpersister::CUnpersister(lua_State* L, int inverse, const uint8_t* data, size_t size, int target)
    : m_pState(L), m_inverse(inverse), m_target(target), m_pData(data), m_size(size)
{
}

void CUnpersister::Run()
{
    Need(kHeaderSize);
    if (std::memcmp(m_pData, kMagic, sizeof(kMagic)) != 0)
        Fail("not a saved script state");
    m_position = sizeof(kMagic);
    if (GetByte() != kVersion)
        Fail("unknown layout version");
    if (GetByte() != sizeof(lua_Number) || GetByte() != sizeof(Instruction))
        Fail("saved by another build");
    lua_createtable(m_pState, 64, 0);
    m_refs = lua_gettop(m_pState);
    ReadValue(EKind::Value);
    ReadDeadKeys();
    if (m_position != m_size)
        Fail("bytes after the saved value");
    lua_remove(m_pState, m_refs);
}

void CUnpersister::ReadValue(EKind kind)
{
    if (++m_depth > kMaxDepth)
        Fail("values nested too deeply");
    // The check only matters when the call's stack room runs short; it asks the interpreter.
    if (m_pState->ci->top - m_pState->top < 4)
        luaL_checkstack(m_pState, 4, "unpersist");
    const uint8_t tag = GetByte();
    const bool plain = kind == EKind::Value;
    switch (static_cast<ETag>(tag))
    {
    case ETag::Nil:
    case ETag::False:
    case ETag::True:
    case ETag::Number:
    case ETag::String:
    case ETag::Table:
    case ETag::Function:
    case ETag::Thread:
    case ETag::Permanent:
        if (!plain)
            Fail("a value where an internal object belongs");
        break;
    case ETag::Proto:
        if (kind != EKind::Proto)
            Fail("a prototype out of place");
        break;
    case ETag::Upvalue:
        if (kind != EKind::Upvalue)
            Fail("an upvalue out of place");
        break;
    case ETag::Ref:
        break;
    case ETag::DeadKey:
        Fail("a dead key out of place");
    default:
        Fail("unknown tag");
    }
    switch (static_cast<ETag>(tag))
    {
    case ETag::Nil:
        lua_pushnil(m_pState);
        break;
    case ETag::False:
    case ETag::True:
        lua_pushboolean(m_pState, static_cast<ETag>(tag) == ETag::True);
        break;
    case ETag::Number:
        lua_pushnumber(m_pState, GetNumber());
        break;
    case ETag::String:
        ReadString();
        break;
    case ETag::Table:
        ReadTable();
        break;
    case ETag::Function:
        ReadClosure();
        break;
    case ETag::Thread:
        ReadThread();
        break;
    case ETag::Proto:
        ReadProto();
        break;
    case ETag::Upvalue:
        ReadUpvalue();
        break;
    case ETag::Ref:
        ReadReference(kind);
        break;
    case ETag::Permanent:
        ReadPermanent();
        break;
    case ETag::DeadKey:
        break; // refused above
    }
    --m_depth;
}

const TValue* CUnpersister::Referenced(uint32_t index) const
{
    if (index == 0 || index >= m_nextRef || index > INT_MAX)
        Fail("reference out of range");
    const TValue* value = luaH_getnum(hvalue(m_pState->base + m_refs - 1), static_cast<int>(index));
    if (ttisnil(value))
        Fail("reference to an object not yet made");
    return value;
}

void CUnpersister::ReadReference(EKind kind)
{
    const TValue* value = Referenced(GetU32());
    const int type = ttype(value);
    const bool fits = kind == EKind::Value   ? type <= LUA_TTHREAD
                      : kind == EKind::Proto ? type == LUA_TPROTO
                                             : type == LUA_TUPVAL;
    if (!fits)
        Fail("reference to an object of another kind");
    setobj2s(m_pState, m_pState->top, value);
    ++m_pState->top;
}

void CUnpersister::ReadPermanent()
{
    const uint32_t index = Reserve();
    ReadValue(EKind::Value);
    if (lua_isnil(m_pState, -1))
        Fail("permanent without a name");
    lua_rawget(m_pState, m_inverse);
    if (lua_isnil(m_pState, -1))
        Fail("unknown permanent");
    Bind(index);
}

void CUnpersister::ReadString()
{
    const uint32_t length = GetU32();
    Need(length);
    lua_pushlstring(m_pState, reinterpret_cast<const char*>(m_pData + m_position), length);
    m_position += length;
    Bind(Reserve());
}

void CUnpersister::ReadTable()
{
    lua_State* L = m_pState;
    const uint32_t arraySize = GetU32();
    const uint8_t nodeBits = GetByte();
    const uint32_t freePosition = GetU32();
    if (arraySize > (1u << kMaxTableBits) || nodeBits > kMaxTableBits + 1)
        Fail("a table larger than tables can be");
    const uint32_t nodeCount = nodeBits == 0 ? 0 : 1u << (nodeBits - 1);
    // Every array slot and every node takes at least a byte.
    if (static_cast<uint64_t>(arraySize) + nodeCount > Remaining())
        Fail("a table larger than the input");
    if (freePosition > nodeCount)
        Fail("a table free position beyond its nodes");
    lua_createtable(L, static_cast<int>(arraySize), static_cast<int>(nodeCount));
    const int made = lua_gettop(L);
    Table* table = hvalue(L->top - 1);
    // The root itself is the first value read, at depth 1; read into a target, it is made
    // here and then set into the target, which stands for it in every reference.
    const bool intoTarget = m_target != 0 && m_depth == 1;
    if (intoTarget)
        lua_pushvalue(L, m_target);
    Bind(Reserve());
    const int bound = lua_gettop(L);
    ReadValue(EKind::Value);
    if (lua_istable(L, -1))
        lua_setmetatable(L, bound);
    else if (lua_isnil(L, -1))
        lua_pop(L, 1); // a target keeps its own metatable
    else
        Fail("a metatable that is not a table");
    for (uint32_t i = 0; i < arraySize; ++i)
    {
        ReadValue(EKind::Value);
        setobj2t(L, &table->array[i], L->top - 1);
        luaC_barriert(L, table, L->top - 1);
        lua_pop(L, 1);
    }
    ReadNodes(table, static_cast<int>(nodeCount), freePosition);
    if (!intoTarget)
        return;
    Table* target = hvalue(L->top - 1);
    const bool grown = TakeTableLayout(L, target, table);
    // Only the target stands for the root. It holds the read nodes where they were read,
    // unless entries of its own were set again after them.
    const auto read = m_deadKeyTables.find(table);
    if (read != m_deadKeyTables.end() || grown)
        m_deadKeyTables[target] = !grown && read->second;
    m_deadKeyTables.erase(table);
    lua_remove(L, made);
}

void CUnpersister::ReadNodes(Table* table, int nodeCount, uint32_t freePosition)
{
    lua_State* L = m_pState;
    // The links are set only once they are known to form sound chains: until then a lookup
    // (the collector reads a metatable's __mode) sees each node alone.
    std::vector<int32_t> links(static_cast<size_t>(nodeCount), kFreeNode);
    bool byValue = true;
    bool deadKeys = false;
    for (int i = 0; i < nodeCount; ++i)
    {
        Node* node = gnode(table, i);
        Need(1);
        if (m_pData[m_position] == static_cast<uint8_t>(ETag::DeadKey))
        {
            ++m_position;
            links[i] = ReadLink(nodeCount);
            // Its object, when saved, comes with the dead key records after the root.
            gkey(node)->value.gc = nullptr;
            setttype(gkey(node), LUA_TDEADKEY);
            deadKeys = true;
            continue;
        }
        ReadValue(EKind::Value);
        const TValue* key = L->top - 1;
        if (ttisnil(key))
        {
            lua_pop(L, 1);
            continue;
        }
        if (ttisnumber(key) && std::isnan(nvalue(key)))
            Fail("a table key that is not a number");
        if (BelongsInArray(table, key))
            Fail("a table key of the array part in the hash part");
        byValue = byValue && HashesByValue(key);
        ReadValue(EKind::Value);
        links[i] = ReadLink(nodeCount);
        // Key and value together: the collector makes the key of a node without a value dead.
        setobj2t(L, key2tval(node), L->top - 2);
        setobj2t(L, gval(node), L->top - 1);
        luaC_barriert(L, table, L->top - 2);
        luaC_barriert(L, table, L->top - 1);
        lua_pop(L, 2);
    }
    if (byValue)
        LinkNodes(table, links, freePosition);
    else
        ReinsertNodes(table);
    table->flags = 0; // nothing about its metamethods is known yet
    if (deadKeys || !byValue)
        m_deadKeyTables[table] = byValue;
}

int32_t CUnpersister::ReadLink(int nodeCount)
{
    const int32_t link = GetI32();
    if (link < -1 || link >= nodeCount)
        Fail("a table chain link beyond its nodes");
    return link;
}

void CUnpersister::LinkNodes(Table* table, const std::vector<int32_t>& links, uint32_t freePosition)
{
    const size_t count = links.size();
    // Every node is on at most one chain, and each chain starts at a node no link points to;
    // a node reached from no start is on a loop.
    std::vector<uint8_t> incoming(count, 0);
    for (const int32_t link : links)
    {
        if (link < 0)
            continue;
        if (links[static_cast<size_t>(link)] == kFreeNode)
            Fail("a table chain through a free node");
        if (++incoming[static_cast<size_t>(link)] > 1)
            Fail("two table chains that join");
    }
    std::vector<uint8_t> reached(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (links[i] == kFreeNode || incoming[i] != 0)
            continue;
        for (int32_t at = static_cast<int32_t>(i); at >= 0; at = links[static_cast<size_t>(at)])
            reached[static_cast<size_t>(at)] = 1;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (links[i] != kFreeNode && !reached[i])
            Fail("a table chain that never ends");
    }
    for (size_t i = 0; i < count; ++i)
        gnext(gnode(table, i)) = links[i] >= 0 ? gnode(table, links[i]) : nullptr;
    if (count > 0)
        table->lastfree = gnode(table, freePosition);
    // A lookup must find every key in its node: one that finds another node (or none) would
    // lose the entry or keep the key twice.
    for (size_t i = 0; i < count; ++i)
    {
        const Node* node = gnode(table, i);
        if (!IsLive(node))
            continue;
        // A lookup that ends elsewhere has met the same key in an earlier node.
        const TValue* found = luaH_get(table, key2tval(node));
        if (found != gval(node))
            Fail(found != luaO_nilobject ? "a table key twice"
                                         : "a table key away from where it is looked up");
    }
}

void CUnpersister::ReinsertNodes(Table* table)
{
    // Keys that hash by address go elsewhere in this state: the nodes are emptied and the
    // entries inserted again in saved order. There are no more of them than nodes, so the
    // table never grows (and nothing runs the collector) meanwhile.
    const int count = sizenode(table);
    std::vector<Node> saved;
    for (int i = 0; i < count; ++i)
    {
        Node* node = gnode(table, i);
        if (IsLive(node))
            saved.push_back(*node);
        setnilvalue(gkey(node));
        setnilvalue(gval(node));
        gnext(node) = nullptr;
    }
    table->lastfree = gnode(table, count);
    for (const Node& node : saved)
    {
        if (luaH_get(table, key2tval(&node)) != luaO_nilobject)
            Fail("a table key twice");
        SetEntry(table, key2tval(&node), gval(&node));
    }
}

void CUnpersister::SetEntry(Table* table, const TValue* key, const TValue* value)
{
    TValue* slot = luaH_set(m_pState, table, key);
    setobj2t(m_pState, slot, value);
    luaC_barriert(m_pState, table, value);
}

void CUnpersister::ReadDeadKeys()
{
    const int count = GetCount(12);
    for (int i = 0; i < count; ++i)
    {
        const TValue* tableValue = Referenced(GetU32());
        const TValue* object = Referenced(GetU32());
        const uint32_t position = GetU32();
        const auto found =
            ttistable(tableValue) ? m_deadKeyTables.find(hvalue(tableValue)) : m_deadKeyTables.end();
        if (found == m_deadKeyTables.end() || !iscollectable(object) || ttype(object) > LUA_TTHREAD)
            Fail("a dead key record of no dead key");
        Table* table = hvalue(tableValue);
        if (!found->second)
        {
            // Inserted entries: the key comes back as a key without a value, as it was before
            // the collector made it dead.
            if (luaH_get(table, object) == luaO_nilobject)
                luaH_set(m_pState, table, object);
            continue;
        }
        Node* node = position < static_cast<uint32_t>(sizenode(table)) ? gnode(table, position) : nullptr;
        if (!node || ttype(gkey(node)) != LUA_TDEADKEY || gkey(node)->value.gc != nullptr)
            Fail("a dead key record of no dead key");
        gkey(node)->value.gc = gcvalue(object);
    }
}

void CUnpersister::ReadClosure()
{
    const uint32_t index = Reserve();
    ReadValue(EKind::Proto);
    Proto* proto = gco2p(gcvalue(m_pState->top - 1));
    const uint8_t count = GetByte();
    if (count != proto->nups)
        Fail("upvalue count differs from the prototype's");
    // Every field is valid before the collector can see the closure: placeholders first.
    Closure* closure = luaF_newLclosure(m_pState, count, hvalue(gt(m_pState)));
    closure->l.p = proto;
    for (int i = 0; i < count; ++i)
        closure->l.upvals[i] = luaF_newupval(m_pState);
    setclvalue(m_pState, m_pState->top, closure);
    ++m_pState->top;
    Bind(index);
    lua_remove(m_pState, -2);

    ReadValue(EKind::Value);
    if (!lua_istable(m_pState, -1))
        Fail("a function environment that is not a table");
    closure->l.env = hvalue(m_pState->top - 1);
    luaC_objbarrier(m_pState, closure, closure->l.env);
    lua_pop(m_pState, 1);
    for (int i = 0; i < count; ++i)
    {
        ReadValue(EKind::Upvalue);
        closure->l.upvals[i] = gco2uv(gcvalue(m_pState->top - 1));
        luaC_objbarrier(m_pState, closure, closure->l.upvals[i]);
        lua_pop(m_pState, 1);
    }
}

void CUnpersister::ReadProto()
{
    lua_State* L = m_pState;
    Proto* proto = luaF_newproto(L);
    PushObject(obj2gco(proto), LUA_TPROTO);
    Bind(Reserve());

    ReadValue(EKind::Value);
    proto->source = TopString(true);
    if (proto->source)
        luaC_objbarrier(L, proto, proto->source);
    lua_pop(L, 1);
    proto->linedefined = GetI32();
    proto->lastlinedefined = GetI32();
    proto->nups = GetByte();
    proto->numparams = GetByte();
    proto->is_vararg = GetByte();
    proto->maxstacksize = GetByte();

    // Each array gets its size at once (the collector frees by it) and valid entries
    // before anything that could run the collector.
    const int codeCount = GetCount(4);
    proto->code = luaM_newvector(L, codeCount, Instruction);
    proto->sizecode = codeCount;
    for (int i = 0; i < codeCount; ++i)
        proto->code[i] = GetU32();

    const int constantCount = GetCount(1);
    proto->k = luaM_newvector(L, constantCount, TValue);
    for (int i = 0; i < constantCount; ++i)
        setnilvalue(&proto->k[i]);
    proto->sizek = constantCount;
    for (int i = 0; i < constantCount; ++i)
    {
        ReadValue(EKind::Value);
        const int type = lua_type(L, -1);
        if (type != LUA_TNIL && type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING)
            Fail("a constant of a type constants cannot have");
        setobj(L, &proto->k[i], L->top - 1);
        luaC_barrier(L, proto, L->top - 1);
        lua_pop(L, 1);
    }

    const int childCount = GetCount(1);
    proto->p = luaM_newvector(L, childCount, Proto*);
    for (int i = 0; i < childCount; ++i)
        proto->p[i] = nullptr;
    proto->sizep = childCount;
    for (int i = 0; i < childCount; ++i)
    {
        ReadValue(EKind::Proto);
        proto->p[i] = gco2p(gcvalue(L->top - 1));
        luaC_objbarrier(L, proto, proto->p[i]);
        lua_pop(L, 1);
    }

    const int lineCount = GetCount(4);
    proto->lineinfo = luaM_newvector(L, lineCount, int);
    proto->sizelineinfo = lineCount;
    for (int i = 0; i < lineCount; ++i)
        proto->lineinfo[i] = GetI32();

    const int localCount = GetCount(9);
    proto->locvars = luaM_newvector(L, localCount, LocVar);
    for (int i = 0; i < localCount; ++i)
        proto->locvars[i].varname = nullptr;
    proto->sizelocvars = localCount;
    for (int i = 0; i < localCount; ++i)
    {
        ReadValue(EKind::Value);
        proto->locvars[i].varname = TopString(false);
        luaC_objbarrier(L, proto, proto->locvars[i].varname);
        lua_pop(L, 1);
        proto->locvars[i].startpc = GetI32();
        proto->locvars[i].endpc = GetI32();
    }

    const int nameCount = GetCount(1);
    proto->upvalues = luaM_newvector(L, nameCount, TString*);
    for (int i = 0; i < nameCount; ++i)
        proto->upvalues[i] = nullptr;
    proto->sizeupvalues = nameCount;
    for (int i = 0; i < nameCount; ++i)
    {
        ReadValue(EKind::Value);
        proto->upvalues[i] = TopString(false);
        luaC_objbarrier(L, proto, proto->upvalues[i]);
        lua_pop(L, 1);
    }

    if (!luaG_checkcode(proto))
        Fail("function code that does not verify");
}

void CUnpersister::ReadUpvalue()
{
    lua_State* L = m_pState;
    const uint8_t mode = GetByte();
    if (mode == 0)
    {
        UpVal* upvalue = luaF_newupval(L);
        PushObject(obj2gco(upvalue), LUA_TUPVAL);
        Bind(Reserve());
        ReadValue(EKind::Value);
        setobj(L, upvalue->v, L->top - 1);
        luaC_barrier(L, upvalue, L->top - 1);
        lua_pop(L, 1);
        return;
    }
    if (mode != 1)
        Fail("unknown upvalue kind");
    ReadValue(EKind::Value);
    if (!lua_isthread(L, -1) || m_threads.count(lua_tothread(L, -1)) == 0)
        Fail("an open upvalue outside the saved threads");
    lua_State* owner = lua_tothread(L, -1);
    const uint8_t known = GetByte();
    if (known == 1)
    {
        ReadReference(EKind::Upvalue);
        lua_remove(L, -2);
        return;
    }
    if (known != 0)
        Fail("unknown upvalue kind");
    const int32_t slot = GetI32();
    if (slot < 0 || slot >= owner->top - owner->stack)
        Fail("an open upvalue beyond its thread's stack");
    UpVal* upvalue = luaF_findupval(owner, owner->stack + slot);
    lua_pop(L, 1);
    PushObject(obj2gco(upvalue), LUA_TUPVAL);
    Bind(Reserve());
}

void CUnpersister::ReadThread()
{
    lua_State* L = m_pState;
    const uint8_t status = GetByte();
    if (status > LUA_ERRERR)
        Fail("unknown thread status");
    const int32_t top = GetI32();
    const int32_t base = GetI32();
    const int32_t count = GetI32();
    if (count < 1 || count > LUAI_MAXCALLS || static_cast<size_t>(count) * 24 > Remaining())
        Fail("bad call count");
    std::vector<CallRecord> calls(static_cast<size_t>(count));
    for (CallRecord& call : calls)
    {
        call.func = GetI32();
        call.base = GetI32();
        call.top = GetI32();
        call.results = GetI32();
        call.tailCalls = GetI32();
        call.pc = GetI32();
    }
    if (top < 1 || top > kMaxStackSlots || static_cast<size_t>(top) > Remaining())
        Fail("bad stack size");
    CheckCalls(calls, top, base, status);

    lua_State* thread = lua_newthread(L);
    m_threads.insert(thread);
    Bind(Reserve());
    int32_t needed = top;
    for (const CallRecord& call : calls)
        needed = std::max(needed, call.top);
    luaD_reallocstack(thread, std::max<int32_t>(needed + LUA_MINSTACK, BASIC_STACK_SIZE));
    for (int i = 0; i < thread->stacksize; ++i)
        setnilvalue(thread->stack + i);
    thread->top = thread->stack + top;
    for (int32_t i = 0; i < top; ++i)
    {
        ReadValue(EKind::Value);
        setobj2s(L, thread->stack + i, L->top - 1);
        lua_pop(L, 1);
    }
    ReadValue(EKind::Value);
    if (!lua_istable(L, -1))
        Fail("thread globals that are not a table");
    sethvalue(L, gt(thread), hvalue(L->top - 1));
    luaC_objbarrier(L, thread, hvalue(L->top - 1));
    lua_pop(L, 1);
    RestoreCalls(thread, calls, top, base, status);
}

void CUnpersister::CheckCalls(const std::vector<CallRecord>& calls, int32_t top, int32_t base,
                              uint8_t status) const
{
    const int32_t maxTop = top + LUAI_MAXCSTACK;
    const CallRecord& first = calls.front();
    if (first.func != 0 || first.base != 1 || first.top < 1 || first.top > maxTop)
        Fail("bad first call");
    const size_t count = calls.size();
    if (status != LUA_YIELD)
    {
        if (count != 1 || base != 1)
            Fail("calls in a thread that is not suspended");
        return;
    }
    // A yield leaves the base call, at least one Lua call and the yielding C call: resuming
    // anything less would run a Lua call without a saved position. The body of the coroutine
    // was called for all its results; the results of every later call are checked against
    // the call instruction of its caller.
    if (count < 3 || calls[1].results != LUA_MULTRET)
        Fail("a suspended thread without a Lua caller");
    for (size_t i = 1; i < count; ++i)
    {
        const CallRecord& call = calls[i];
        const CallRecord& caller = calls[i - 1];
        if (call.func < caller.base || call.func >= top || call.base <= call.func || call.top < call.base ||
            call.top > maxTop || call.tailCalls < 0 || call.results < LUA_MULTRET)
            Fail("bad call record");
        const bool last = i + 1 == count;
        if (last ? call.pc != -1 : call.pc < 1)
            Fail("bad call position");
    }
    const CallRecord& yielded = calls.back();
    if (yielded.base != yielded.func + 1 || base < yielded.base || base > top || top > yielded.top)
        Fail("bad yielded call");
}

void CUnpersister::RestoreCalls(lua_State* thread, const std::vector<CallRecord>& calls, int32_t top,
                                int32_t base, uint8_t status)
{
    lua_State* L = m_pState;
    const size_t count = calls.size();
    if (count > 1)
    {
        // The slot of the yielded C function was saved as nil; it gets the stand-in.
        if (!ttisnil(thread->stack + calls.back().func))
            Fail("a yielded call slot that is not empty");
        lua_pushcfunction(L, YieldedCall);
        setobj2s(L, thread->stack + calls.back().func, L->top - 1);
        lua_pop(L, 1);
    }
    std::vector<Proto*> protos(count, nullptr);
    for (size_t i = 1; i + 1 < count; ++i)
    {
        const CallRecord& call = calls[i];
        const CallRecord& callee = calls[i + 1];
        const TValue* function = thread->stack + call.func;
        if (!IsLuaClosure(function))
            Fail("a Lua call without a Lua function");
        Proto* proto = clvalue(function)->l.p;
        const bool baseFits =
            proto->is_vararg ? call.base >= call.func + 1 + proto->numparams : call.base == call.func + 1;
        if (!baseFits || call.top != call.base + proto->maxstacksize || call.pc >= proto->sizecode)
            Fail("a Lua call that does not fit its function");
        const Instruction instruction = proto->code[call.pc - 1];
        const OpCode op = GET_OPCODE(instruction);
        const bool callFits = op == OP_CALL && callee.results == GETARG_C(instruction) - 1;
        const bool tailFits = op == OP_TAILCALL && i + 2 == count && callee.results == LUA_MULTRET;
        if ((!callFits && !tailFits) || callee.func != call.base + GETARG_A(instruction))
            Fail("a Lua call that is not at a call instruction");
        protos[i] = proto;
    }

    // From here on nothing runs the collector: the stack and the calls are set in one go.
    int32_t needed = top;
    for (const CallRecord& call : calls)
        needed = std::max(needed, call.top);
    if (thread->stack_last - thread->stack < needed)
    {
        const int oldSize = thread->stacksize;
        luaD_reallocstack(thread, needed);
        for (int i = oldSize; i < thread->stacksize; ++i)
            setnilvalue(thread->stack + i);
    }
    luaD_reallocCI(thread, std::max<int>(BASIC_CI_SIZE, static_cast<int>(2 * count)));
    for (size_t i = 0; i < count; ++i)
    {
        CallInfo& target = thread->base_ci[i];
        const CallRecord& call = calls[i];
        target.func = thread->stack + call.func;
        target.base = thread->stack + call.base;
        target.top = thread->stack + call.top;
        target.nresults = call.results;
        target.tailcalls = call.tailCalls;
        target.savedpc = protos[i] ? protos[i]->code + call.pc : nullptr;
    }
    thread->ci = thread->base_ci + (count - 1);
    thread->base = thread->stack + base;
    thread->top = thread->stack + top;
    thread->savedpc = count > 1 ? thread->base_ci[count - 2].savedpc : nullptr;
    thread->status = status;
}

void CUnpersister::Bind(uint32_t index)
{
    lua_State* L = m_pState;
    Table* refs = hvalue(L->base + m_refs - 1);
    TValue* cell = luaH_setnum(L, refs, static_cast<int>(index));
    setobj(L, cell, L->top - 1);
    luaC_barriert(L, refs, L->top - 1);
}

void CUnpersister::PushObject(GCObject* object, int type)
{
    TValue* slot = m_pState->top;
    slot->value.gc = object;
    slot->tt = type;
    ++m_pState->top;
}

TString* CUnpersister::TopString(bool allowNil)
{
    if (allowNil && lua_isnil(m_pState, -1))
        return nullptr;
    if (lua_type(m_pState, -1) != LUA_TSTRING)
        Fail("a name that is not a string");
    return rawtsvalue(m_pState->top - 1);
}

void CUnpersister::Need(size_t size) const
{
    if (size > Remaining())
        Fail("input ends early");
}

uint8_t CUnpersister::GetByte()
{
    Need(1);
    return m_pData[m_position++];
}

uint32_t CUnpersister::GetU32()
{
    Need(4);
    const uint32_t value = Common::LoadLittle<uint32_t>(m_pData + m_position);
    m_position += 4;
    return value;
}

lua_Number CUnpersister::GetNumber()
{
    Need(8);
    const uint64_t bits = Common::LoadLittle<uint64_t>(m_pData + m_position);
    m_position += 8;
    lua_Number value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int CUnpersister::GetCount(size_t bytesEach)
{
    const uint32_t count = GetU32();
    if (count > static_cast<uint32_t>(INT_MAX) || static_cast<uint64_t>(count) * bytesEach > Remaining())
        Fail("a count beyond the input");
    return static_cast<int>(count);
}

void CUnpersister::Fail(const char* what) const
{
    luaL_error(m_pState, "unpersist: %s (byte %d)", what, static_cast<int>(m_position));
    __builtin_unreachable();
}
bool TakeTableLayout(lua_State* L, Table* target, Table* source)
{
    // The target takes the source's array and nodes as they are, and so its layout; the
    // source, left with the target's old parts, is dropped by the caller once the target's
    // entries of keys the source lacks are set again.
    std::swap(target->array, source->array);
    std::swap(target->sizearray, source->sizearray);
    std::swap(target->node, source->node);
    std::swap(target->lsizenode, source->lsizenode);
    std::swap(target->lastfree, source->lastfree);
    target->flags = 0;
    source->flags = 0;
    // A table the collector has already walked must be walked again.
    if (isblack(obj2gco(target)))
        luaC_barrierback(L, target);
    if (isblack(obj2gco(source)))
        luaC_barrierback(L, source);
    bool added = false;
    const auto keep = [&](const TValue* key, const TValue* value)
    {
        if (ttisnil(value) || !ttisnil(luaH_get(target, key)))
            return;
        setobj2t(L, luaH_set(L, target, key), value);
        luaC_barriert(L, target, value);
        added = true;
    };
    for (int i = 0; i < source->sizearray; ++i)
    {
        TValue key;
        setnvalue(&key, static_cast<lua_Number>(i + 1));
        keep(&key, &source->array[i]);
    }
    for (int i = 0; i < sizenode(source); ++i)
    {
        const Node* node = gnode(source, i);
        if (IsLive(node))
            keep(key2tval(node), gval(node));
    }
    return added;
}
} // namespace LuaPersist
