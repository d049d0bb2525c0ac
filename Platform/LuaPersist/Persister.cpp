// CPersister: the writing half of the script-state persistence.
#include "Platform/LuaPersist/Persister.h"

#include <cstring>

#include "Platform/LuaPersist/Format.h"

namespace LuaPersist
{
namespace
{
constexpr size_t kFlushSize = 64 * 1024;

// The frame of a suspended thread that yielded from a C function: its top call is that C
// function, called by Lua code.
bool IsCommonYield(const lua_State* thread)
{
    return thread->status == LUA_YIELD && thread->ci > thread->base_ci && !f_isLua(thread->ci);
}
} // namespace

CPersister::CPersister(lua_State* L, Table* permanents, lua_Writer writer, void* userData)
    : m_pState(L), m_pPermanents(permanents), m_writer(writer), m_pUserData(userData)
{
}

void CPersister::Run(const TValue* root)
{
    PutBytes(kMagic, sizeof(kMagic));
    PutByte(kVersion);
    PutByte(sizeof(lua_Number));
    PutByte(sizeof(Instruction));
    WriteValue(root);
    Flush();
}

void CPersister::WriteValue(const TValue* value)
{
    EnterLevel();
    switch (ttype(value))
    {
    case LUA_TNIL:
        PutByte(static_cast<uint8_t>(ETag::Nil));
        break;
    case LUA_TBOOLEAN:
        PutByte(static_cast<uint8_t>(bvalue(value) ? ETag::True : ETag::False));
        break;
    case LUA_TNUMBER:
        PutByte(static_cast<uint8_t>(ETag::Number));
        PutNumber(nvalue(value));
        break;
    default:
        if (!WriteKnown(value))
        {
            switch (ttype(value))
            {
            case LUA_TSTRING:
                WriteString(rawtsvalue(value));
                break;
            case LUA_TTABLE:
                WriteTable(hvalue(value));
                break;
            case LUA_TFUNCTION:
                WriteClosure(clvalue(value));
                break;
            case LUA_TTHREAD:
                WriteThread(thvalue(value));
                break;
            case LUA_TLIGHTUSERDATA:
                luaL_error(m_pState, "persist: a light userdata that is not permanent");
                break;
            case LUA_TUSERDATA:
                luaL_error(m_pState, "persist: a userdata that is not permanent");
                break;
            default:
                luaL_error(m_pState, "persist: a value of unknown type %d", ttype(value));
            }
        }
    }
    --m_depth;
}

bool CPersister::WriteKnown(const TValue* value)
{
    const void* object = ttislightuserdata(value) ? pvalue(value) : static_cast<const void*>(gcvalue(value));
    if (WriteSeen(object))
        return true;
    const TValue* entry = luaH_get(m_pPermanents, value);
    if (ttisnil(entry))
        return false;
    PutByte(static_cast<uint8_t>(ETag::Permanent));
    Register(object);
    WriteValue(entry);
    return true;
}

uint32_t CPersister::Register(const void* object)
{
    const uint32_t index = m_nextRef++;
    m_seen.emplace(object, index);
    return index;
}

void CPersister::WriteString(const TString* text)
{
    Register(text);
    PutByte(static_cast<uint8_t>(ETag::String));
    if (text->tsv.len > UINT32_MAX)
        luaL_error(m_pState, "persist: string too long");
    PutU32(static_cast<uint32_t>(text->tsv.len));
    PutBytes(getstr(text), text->tsv.len);
}

void CPersister::WriteTable(Table* table)
{
    Register(table);
    PutByte(static_cast<uint8_t>(ETag::Table));
    TValue meta;
    setnilvalue(&meta);
    if (table->metatable)
    {
        sethvalue(m_pState, &meta, table->metatable);
    }
    WriteValue(&meta);
    for (int i = 0; i < table->sizearray; ++i)
    {
        if (ttisnil(&table->array[i]))
            continue;
        TValue key;
        setnvalue(&key, static_cast<lua_Number>(i + 1));
        WriteValue(&key);
        WriteValue(&table->array[i]);
    }
    for (int i = 0; i < sizenode(table); ++i)
    {
        Node* node = gnode(table, i);
        if (ttisnil(gval(node)))
            continue;
        WriteValue(key2tval(node));
        WriteValue(gval(node));
    }
    PutByte(static_cast<uint8_t>(ETag::Nil));
}

void CPersister::WriteClosure(Closure* closure)
{
    if (closure->c.isC)
        luaL_error(m_pState, "persist: a C function that is not permanent");
    Register(closure);
    PutByte(static_cast<uint8_t>(ETag::Function));
    WriteProtoValue(closure->l.p);
    PutByte(closure->l.nupvalues);
    TValue environment;
    sethvalue(m_pState, &environment, closure->l.env);
    WriteValue(&environment);
    for (int i = 0; i < closure->l.nupvalues; ++i)
        WriteUpvalueValue(closure->l.upvals[i]);
}

void CPersister::WriteProtoValue(Proto* proto)
{
    if (WriteSeen(proto))
        return;
    EnterLevel();
    WriteProto(proto);
    --m_depth;
}

bool CPersister::WriteSeen(const void* object)
{
    const auto found = m_seen.find(object);
    if (found == m_seen.end())
        return false;
    PutByte(static_cast<uint8_t>(ETag::Ref));
    PutU32(found->second);
    return true;
}

void CPersister::EnterLevel()
{
    if (++m_depth > kMaxDepth)
        luaL_error(m_pState, "persist: values nested too deeply");
}

void CPersister::WriteProto(Proto* proto)
{
    Register(proto);
    PutByte(static_cast<uint8_t>(ETag::Proto));
    TValue source;
    setnilvalue(&source);
    if (proto->source)
    {
        setsvalue(m_pState, &source, proto->source);
    }
    WriteValue(&source);
    PutI32(proto->linedefined);
    PutI32(proto->lastlinedefined);
    PutByte(proto->nups);
    PutByte(proto->numparams);
    PutByte(proto->is_vararg);
    PutByte(proto->maxstacksize);
    PutU32(static_cast<uint32_t>(proto->sizecode));
    for (int i = 0; i < proto->sizecode; ++i)
        PutU32(proto->code[i]);
    PutU32(static_cast<uint32_t>(proto->sizek));
    for (int i = 0; i < proto->sizek; ++i)
        WriteValue(&proto->k[i]);
    PutU32(static_cast<uint32_t>(proto->sizep));
    for (int i = 0; i < proto->sizep; ++i)
        WriteProtoValue(proto->p[i]);
    PutU32(static_cast<uint32_t>(proto->sizelineinfo));
    for (int i = 0; i < proto->sizelineinfo; ++i)
        PutI32(proto->lineinfo[i]);
    PutU32(static_cast<uint32_t>(proto->sizelocvars));
    for (int i = 0; i < proto->sizelocvars; ++i)
    {
        TValue name;
        setsvalue(m_pState, &name, proto->locvars[i].varname);
        WriteValue(&name);
        PutI32(proto->locvars[i].startpc);
        PutI32(proto->locvars[i].endpc);
    }
    PutU32(static_cast<uint32_t>(proto->sizeupvalues));
    for (int i = 0; i < proto->sizeupvalues; ++i)
    {
        TValue name;
        setsvalue(m_pState, &name, proto->upvalues[i]);
        WriteValue(&name);
    }
}

void CPersister::WriteUpvalueValue(UpVal* upvalue)
{
    if (WriteSeen(upvalue))
        return;
    EnterLevel();
    WriteUpvalue(upvalue);
    --m_depth;
}

void CPersister::WriteUpvalue(UpVal* upvalue)
{
    PutByte(static_cast<uint8_t>(ETag::Upvalue));
    if (upvalue->v == &upvalue->u.value)
    {
        // Closed: it holds its own value.
        Register(upvalue);
        PutByte(0);
        WriteValue(upvalue->v);
        return;
    }
    // Open: it lives in a slot of a suspended thread. The thread goes first; writing it may
    // meet this upvalue again (a closure on that stack), which then registers it.
    int32_t slot = 0;
    lua_State* owner = FindUpvalueOwner(upvalue, &slot);
    if (!owner)
        luaL_error(m_pState, "persist: an open upvalue of no known thread");
    PutByte(1);
    TValue thread;
    setthvalue(m_pState, &thread, owner);
    WriteValue(&thread);
    const auto found = m_seen.find(upvalue);
    if (found != m_seen.end())
    {
        PutByte(1);
        PutU32(found->second);
        return;
    }
    Register(upvalue);
    PutByte(0);
    PutI32(slot);
}

lua_State* CPersister::FindUpvalueOwner(const UpVal* upvalue, int32_t* slot)
{
    if (!m_ownersScanned)
    {
        m_ownersScanned = true;
        // Every thread is on the list of all objects, the main thread first.
        for (GCObject* object = G(m_pState)->rootgc; object; object = object->gch.next)
        {
            if (object->gch.tt != LUA_TTHREAD)
                continue;
            lua_State* thread = gco2th(object);
            for (GCObject* open = thread->openupval; open; open = open->gch.next)
            {
                const UpVal* found = gco2uv(open);
                m_upvalueOwners[found] = {thread, static_cast<int32_t>(found->v - thread->stack)};
            }
        }
    }
    const auto found = m_upvalueOwners.find(upvalue);
    if (found == m_upvalueOwners.end())
        return nullptr;
    *slot = found->second.second;
    return found->second.first;
}

void CPersister::WriteThread(lua_State* thread)
{
    const bool yielded = IsCommonYield(thread);
    const bool idle = thread->status != LUA_YIELD && (thread->status != 0 || thread->ci == thread->base_ci);
    if (thread == m_pState || (!yielded && !idle))
        luaL_error(m_pState, "persist: a running coroutine");
    Register(thread);
    PutByte(static_cast<uint8_t>(ETag::Thread));
    PutByte(thread->status);
    const int32_t top = static_cast<int32_t>(thread->top - thread->stack);
    PutI32(top);
    // A thread that is not suspended keeps only its stack: its calls (kept for the traceback
    // of a thread that died in an error) can never run again.
    const int calls = yielded ? static_cast<int>(thread->ci - thread->base_ci) + 1 : 1;
    PutI32(yielded ? static_cast<int32_t>(thread->base - thread->stack) : 1);
    PutI32(calls);
    for (int i = 0; i < calls; ++i)
    {
        const CallInfo& call = thread->base_ci[i];
        PutI32(static_cast<int32_t>(call.func - thread->stack));
        PutI32(static_cast<int32_t>(call.base - thread->stack));
        PutI32(static_cast<int32_t>(call.top - thread->stack));
        const bool lua = i > 0 && isLua(&call);
        PutI32(call.nresults);
        // Only Lua calls count tail calls; the field of a C call is never set.
        PutI32(lua ? call.tailcalls : 0);
        PutI32(lua ? static_cast<int32_t>(call.savedpc - ci_func(&call)->l.p->code) : -1);
    }
    // The C function that yielded is not needed to resume: its slot is written as nil.
    const int32_t yieldSlot = yielded ? static_cast<int32_t>(thread->ci->func - thread->stack) : -1;
    TValue nil;
    setnilvalue(&nil);
    for (int32_t i = 0; i < top; ++i)
        WriteValue(i == yieldSlot ? &nil : thread->stack + i);
    WriteValue(gt(thread));
}

void CPersister::PutByte(uint8_t value)
{
    m_buffer.push_back(static_cast<char>(value));
}

void CPersister::PutU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        PutByte(static_cast<uint8_t>(value >> (8 * i)));
}

void CPersister::PutNumber(lua_Number value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        PutByte(static_cast<uint8_t>(bits >> (8 * i)));
}

void CPersister::PutBytes(const void* data, size_t size)
{
    m_buffer.append(static_cast<const char*>(data), size);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CPersister::Flush()
{
    if (m_buffer.empty())
        return;
    if (m_writer(m_pState, m_buffer.data(), m_buffer.size(), m_pUserData) != 0)
        luaL_error(m_pState, "persist: the writer failed");
    m_buffer.clear();
}
} // namespace LuaPersist
