// CPersister: the writing half of the script-state persistence.
#include "Platform/LuaPersist/Persister.h"

#include <algorithm>
#include <cstring>

#include "Common/Utils/ByteOrder.h"
#include "Platform/LuaPersist/Format.h"

namespace LuaPersist
{
namespace
{
// The frame of a suspended thread that yielded from a C function: its top call is that C
// function, called by Lua code.
bool IsCommonYield(const lua_State* thread)
{
    // The base call holds no function, so ci > base_ci has to be tested before f_isLua, which
    // reads ci->func as a closure without checking its type. A thread suspended while a Lua
    // function is on top fails the last test, and WriteThread then refuses it.
    return thread->status == LUA_YIELD && thread->ci > thread->base_ci && !f_isLua(thread->ci);
}

// "function at <source>:<line>" of a prototype.
std::string DescribeFunction(const Proto* proto)
{
    char source[LUA_IDSIZE];
    // A prototype without a source is passed as "=?", which luaO_chunkid prints as "?".
    luaO_chunkid(source, proto->source ? getstr(proto->source) : "=?", LUA_IDSIZE);
    if (proto->linedefined == 0)
        return std::string("main chunk of ") + source;
    return "function at " + std::string(source) + ":" + std::to_string(proto->linedefined);
}

// A table key as it would be written in a script: ["name"], [3], [true] or [a table].
std::string DescribeKey(const TValue* key)
{
    switch (ttype(key))
    {
    case LUA_TSTRING:
        return "[\"" + std::string(svalue(key), tsvalue(key)->len) + "\"]";
    case LUA_TNUMBER:
    {
        char number[LUAI_MAXNUMBER2STR];
        lua_number2str(number, nvalue(key));
        return "[" + std::string(number) + "]";
    }
    case LUA_TBOOLEAN:
        return bvalue(key) ? "[true]" : "[false]";
    default:
        // LUA_TDEADKEY lies past the end of luaT_typenames, so it is tested before the type
        // indexes that array.
        return std::string("[a ") + (ttype(key) == LUA_TDEADKEY ? "removed" : luaT_typenames[ttype(key)]) +
               " key]";
    }
}

// A slot of a thread's stack: the local of the Lua call that holds it, when it has a name.
std::string DescribeSlot(const lua_State* thread, int slot)
{
    const std::string where = " in a coroutine";
    // Goes from the innermost call outwards. The first call whose function slot is at or below the
    // slot is the one that holds it.
    for (const CallInfo* call = thread->ci; call > thread->base_ci; --call)
    {
        const int func = static_cast<int>(call->func - thread->stack);
        if (slot < func)
            continue;
        // The slot of the called function itself, and the slots of a C call, have no local names:
        // they fall through to the plain slot number.
        if (slot == func || !isLua(call))
            break;
        const Proto* proto = ci_func(call)->l.p;
        // Locals count from 1 at the call's base: with the base at slot 5, slot 7 is local 3.
        // Extra arguments of a vararg function lie below the base and give a number under 1, so no
        // name is looked up for them.
        const int local = slot - static_cast<int>(call->base - thread->stack) + 1;
        // savedpc points at the next instruction to run, so one is taken off to get the
        // instruction the call stands on.
        const int pc = call->savedpc ? static_cast<int>(call->savedpc - proto->code) - 1 : 0;
        const char* name = local >= 1 ? luaF_getlocalname(proto, local, pc) : nullptr;
        if (name)
            return "local \"" + std::string(name) + "\" of " + DescribeFunction(proto) + where;
        return "stack slot " + std::to_string(slot) + " of " + DescribeFunction(proto) + where;
    }
    return "stack slot " + std::to_string(slot) + where;
}
} // namespace

CPersister::CPersister(lua_State* L, Table* permanents, lua_Writer writer, void* userData)
    : m_pState(L), m_pPermanents(permanents), m_writer(writer), m_pUserData(userData),
      m_pBuffer(new char[kBufferSize])
{
}

// Writes the header, the root with all it reaches, then the table of dead keys, and hands over
// what is left in the buffer. A refusal arrives here as an SRefusal carrying its path; other
// failures are raised as Lua errors where they occur.
void CPersister::Run(const TValue* root)
{
    PutBytes(kMagic, sizeof(kMagic));
    PutByte(kVersion);
    // Numbers go out as raw bits and code as raw instruction words, so the header states the width
    // of both.
    PutByte(sizeof(lua_Number));
    PutByte(sizeof(Instruction));
    // Every table without a hash part shares one node; a new empty table shows which.
    m_pEmptyNode = luaH_new(m_pState, 0, 0)->node;
    std::string refused;
    try
    {
        WriteValue(root);
    }
    catch (const SRefusal& refusal)
    {
        // The fixed prefix keeps the message from being empty, so an empty string can stand for
        // "nothing refused" below.
        refused = "persist: " + std::string(refusal.what) + " at " + DescribePath(refusal.path);
    }
    // Raised outside the handler: the interpreter's error is an exception of its own.
    if (!refused.empty())
        luaL_error(m_pState, "%s", refused.c_str());
    // Has to follow the root: only then does m_seen hold every object that was saved, and so tell
    // which dead keys can be named. Flush comes last, since the buffer still holds whatever did
    // not fill a piece.
    WriteDeadKeys();
    Flush();
}

// Nil, booleans and numbers are written in place each time. Other types go through WriteKnown
// first, so an object met again becomes a reference; this is what keeps sharing intact and ends
// cycles.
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
        // Strings pass through here as well, so a text used many times is stored once and a string
        // can itself be permanent.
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
                Refuse("a light userdata that is not permanent");
            case LUA_TUSERDATA:
                Refuse("a userdata that is not permanent");
            default:
                luaL_error(m_pState, "persist: a value of unknown type %d", ttype(value));
            }
        }
    }
    // Pairs with EnterLevel above. A refusal or a Lua error skips it, which does no harm to the
    // count because either one ends the run.
    --m_depth;
}

void CPersister::WriteValueAt(const TValue* value, EStep kind, const void* owner, int index)
{
    try
    {
        WriteValue(value);
    }
    catch (SRefusal& refusal)
    {
        // Each level appends itself while the exception travels outwards, so the path grows from
        // the value towards the root. For root.a[2] the array slot is added first and the entry
        // "a" second.
        refusal.path.push_back({kind, owner, index});
        throw;
    }
}

bool CPersister::WriteKnown(const TValue* value)
{
    // A light userdata has no object behind it, so the pointer it carries serves as its identity;
    // other types here are known by the address of their collectable object.
    const void* object = ttislightuserdata(value) ? pvalue(value) : static_cast<const void*>(gcvalue(value));
    // Asked before the permanents: a permanent writes its entry only at the first meeting and is a
    // plain reference afterwards.
    if (WriteSeen(object))
        return true;
    const TValue* entry = luaH_get(m_pPermanents, value);
    if (ttisnil(entry))
        return false;
    PutByte(static_cast<uint8_t>(ETag::Permanent));
    // The object takes its number before its entry is written. If it gets 1 and its entry is a new
    // string, the string gets 2. A light userdata is marked as no value, so that WriteDeadKeys
    // does not name it.
    Register(object, !ttislightuserdata(value));
    WriteValue(entry);
    return true;
}

// Numbers run from 1 in the order of these calls and are not stored beside the object, only in
// later references. The order of registration is therefore part of the format: moving a Register
// call past the writing of nested values shifts the numbers that follow.
uint32_t CPersister::Register(const void* object, bool value)
{
    const uint32_t index = m_nextRef++;
    m_seen.FindOrAdd(object, SSeen{index, value});
    return index;
}

void CPersister::WriteString(const TString* text)
{
    Register(text);
    PutByte(static_cast<uint8_t>(ETag::String));
    // The length field has four bytes, so a longer string is an error rather than a cut-off
    // length. The bytes follow without a terminator, and zeros inside the string are kept.
    if (text->tsv.len > UINT32_MAX)
        luaL_error(m_pState, "persist: string too long");
    PutU32(static_cast<uint32_t>(text->tsv.len));
    PutBytes(getstr(text), text->tsv.len);
}

// Layout: array size, hash size, free position, metatable, array slots, then one record for each
// hash node. The hash part is written either node by node as it lies in memory, or, when a live
// key hashes by address, as a sorted list of entries.
void CPersister::WriteTable(Table* table)
{
    // Registered before its contents, so a table that contains itself meets its own reference
    // instead of recursing without end.
    const uint32_t index = Register(table);
    PutByte(static_cast<uint8_t>(ETag::Table));
    const bool hashPart = table->node != m_pEmptyNode;
    const bool inOrder = hashPart && HasAddressKeys(table);
    PutU32(static_cast<uint32_t>(table->sizearray));
    // The size is stored as its power of two plus one, which leaves 0 for "no hash part": 1 node
    // gives 1, 8 nodes give 4.
    PutByte(hashPart ? static_cast<uint8_t>(table->lsizenode + 1) : 0);
    // The free position passes below the first node only on the way to growing the table; an
    // inserted table gets its own, written as the end.
    if (inOrder)
        PutU32(static_cast<uint32_t>(sizenode(table)));
    else
        PutU32(hashPart ? static_cast<uint32_t>(std::max<ptrdiff_t>(table->lastfree - table->node, 0)) : 0);
    // A table without a metatable writes nil here, so the field is present in either case.
    TValue meta;
    setnilvalue(&meta);
    if (table->metatable)
    {
        sethvalue(m_pState, &meta, table->metatable);
    }
    WriteValueAt(&meta, EStep::Metatable, table, 0);
    // Empty slots are written too, which makes the number of values equal to the array size given
    // above.
    for (int i = 0; i < table->sizearray; ++i)
        WriteValueAt(&table->array[i], EStep::ArraySlot, table, i);
    if (inOrder)
    {
        WriteEntriesInOrder(index, table);
        return;
    }
    // Without a hash part the node pointer leads to the shared empty node, which sizenode would
    // count as one; hence the explicit 0.
    const int nodes = hashPart ? sizenode(table) : 0;
    for (int i = 0; i < nodes; ++i)
        WriteNode(index, table, i);
}

// Only live entries count. A table { x = 1, [t] = 2 } gives true for a table key t; once t's entry
// is set to nil the result is false, and the nodes are written where they lie.
bool CPersister::HasAddressKeys(const Table* table)
{
    for (int i = 0; i < sizenode(table); ++i)
    {
        const Node* node = gnode(table, i);
        const TValue* key = key2tval(node);
        if (!ttisnil(gval(node)) && !ttisnumber(key) && !ttisboolean(key) && !ttisstring(key))
            return true;
    }
    return false;
}

void CPersister::WriteEntriesInOrder(uint32_t tableRef, const Table* table)
{
    // The order is fixed before the first entry is written. Writing an entry registers new
    // objects, and sorting after that would move their keys into the group of objects already
    // written.
    const std::vector<int> order = EntryOrder(table);
    for (const int position : order)
    {
        const Node* node = gnode(table, position);
        WriteValueAt(key2tval(node), EStep::Key, table, position);
        WriteValueAt(gval(node), EStep::Value, table, position);
        // No chain: -1 stands where WriteNode puts the index of the next node.
        PutI32(-1);
    }
    // Counts the node records put out, so that their total comes to sizenode(table). With 8 nodes,
    // 3 live entries and 2 removed string keys, 3 nil records fill up the rest.
    int written = static_cast<int>(order.size());
    for (int i = 0; i < sizenode(table); ++i)
    {
        const Node* node = gnode(table, i);
        const TValue* key = key2tval(node);
        // Passes over live entries, already written above, and free nodes. Removed number and
        // boolean keys are dropped as well, and their nodes are made up for by the nil records at
        // the end.
        if (!ttisnil(gval(node)) || ttisnil(key) || ttisnumber(key) || ttisboolean(key))
            continue;
        // Removed entries keep their keys, so that a walk standing on one goes on from it; where
        // they stood does not matter to a table read by insertion.
        PutByte(static_cast<uint8_t>(ETag::DeadKey));
        PutI32(-1);
        // The removed keys of this table share one node index, the first after the live entries,
        // because their real positions depend on addresses. A light userdata key gets a dead
        // record but no object to name later.
        if (iscollectable(key))
            m_deadKeys.push_back({tableRef, static_cast<uint32_t>(order.size()), gcvalue(key)});
        ++written;
    }
    for (; written < sizenode(table); ++written)
        PutByte(static_cast<uint8_t>(ETag::Nil));
}

// Gives each live node a sort key made of a rank and a number, text or id, then sorts. Keys 10,
// true, "b" and "ab" come out as 10, true, "ab", "b".
std::vector<int> CPersister::EntryOrder(const Table* table)
{
    struct SEntry
    {
        // 0 number, 1 boolean, 2 string, 3 object already written, 4 permanent, 5 anything else.
        int rank;
        double number;
        const TString* text;
        // Depending on the rank: the boolean, the reference number or a fingerprint. It stays 0
        // for numbers and strings, which compare by their own fields.
        uint64_t id;
        int node;
    };
    std::vector<SEntry> entries;
    for (int i = 0; i < sizenode(table); ++i)
    {
        const Node* node = gnode(table, i);
        if (ttisnil(gval(node)))
            continue;
        const TValue* key = key2tval(node);
        SEntry entry{0, 0.0, nullptr, 0, i};
        if (ttisnumber(key))
            entry.number = nvalue(key);
        else if (ttisboolean(key))
            entry = {1, 0.0, nullptr, uint64_t(bvalue(key)), i};
        else if (ttisstring(key))
            entry = {2, 0.0, rawtsvalue(key), 0, i};
        else if (const SSeen* seen = m_seen.Find(ttislightuserdata(key) ? pvalue(key) : gcvalue(key)))
            entry = {3, 0.0, nullptr, seen->index, i};
        else if (const TValue* permanent = luaH_get(m_pPermanents, key); !ttisnil(permanent))
            entry = {4, 0.0, nullptr, Fingerprint(permanent, 0), i};
        else
        {
            // Refilled for each key, so that its fingerprint does not depend on how much the keys
            // before it used up.
            m_fingerprintBudget = kFingerprintBudget;
            entry = {5, 0.0, nullptr, Fingerprint(key, kFingerprintDepth), i};
        }
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const SEntry& a, const SEntry& b)
              {
                  if (a.rank != b.rank)
                      return a.rank < b.rank;
                  // Plain comparison gives a proper order here, since Lua does not accept NaN as a
                  // table key.
                  if (a.rank == 0 && a.number != b.number)
                      return a.number < b.number;
                  if (a.rank == 2)
                  {
                      // Compares bytes over the shorter length, then puts the shorter string
                      // first: "ab" comes before "abc", and both before "b".
                      const size_t length = std::min(a.text->tsv.len, b.text->tsv.len);
                      const int order = std::memcmp(getstr(a.text), getstr(b.text), length);
                      if (order != 0)
                          return order < 0;
                      if (a.text->tsv.len != b.text->tsv.len)
                          return a.text->tsv.len < b.text->tsv.len;
                  }
                  if (a.id != b.id)
                      return a.id < b.id;
                  // Keys alike in all they hold: their order shows in nothing written.
                  return a.node < b.node;
              });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const SEntry& entry : entries)
        order.push_back(entry.node);
    return order;
}

// Nil, booleans, numbers and strings are hashed in full at any depth. Other values stand for their
// reference number or permanent entry if they have one, and are otherwise followed into their
// contents until depth or budget runs out, where only the type remains.
uint64_t CPersister::Fingerprint(const TValue* value, int depth)
{
    const auto mix = [](uint64_t seed, uint64_t value)
    { return uint64_t(Common::MixBits(seed * 0x9E3779B97F4A7C15ull + value + 1)); };
    // One is added so that nil, whose type is 0, does not give a zero seed.
    const uint64_t type = uint64_t(ttype(value)) + 1;
    switch (ttype(value))
    {
    case LUA_TNIL:
        return type;
    case LUA_TBOOLEAN:
        return mix(type, uint64_t(bvalue(value)));
    case LUA_TNUMBER:
    {
        uint64_t bits = 0;
        const lua_Number number = nvalue(value);
        std::memcpy(&bits, &number, sizeof(bits));
        return mix(type, bits);
    }
    case LUA_TSTRING:
    {
        uint64_t hash = 0xCBF29CE484222325ull;
        const TString* text = rawtsvalue(value);
        for (size_t i = 0; i < text->tsv.len; ++i)
            hash = (hash ^ uint8_t(getstr(text)[i])) * 0x100000001B3ull;
        return mix(type, hash);
    }
    default:
        break;
    }
    // The offsets 100 and 200 keep references and permanents apart from each other and from plain
    // types: for a table the seeds are 106, 206 and 6. Addresses never enter the hash.
    if (const SSeen* seen = m_seen.Find(ttislightuserdata(value) ? pvalue(value) : gcvalue(value)))
        return mix(type + 100, seen->index);
    if (const TValue* permanent = luaH_get(m_pPermanents, value); !ttisnil(permanent))
        return mix(type + 200, Fingerprint(permanent, 0));
    // Depth bounds cycles among objects not yet written: a key starts at 3, what it holds is
    // looked into at 2 and 1, and at 0 counts by type alone. Depth is tested first, so a value cut
    // off by it costs no budget.
    if (depth <= 0 || --m_fingerprintBudget < 0)
        return type;
    uint64_t hash = type;
    switch (ttype(value))
    {
    case LUA_TTABLE:
    {
        const Table* table = hvalue(value);
        hash = mix(hash, uint64_t(table->sizearray));
        for (int i = 0; i < table->sizearray; ++i)
            hash = mix(hash, Fingerprint(&table->array[i], depth - 1));
        // The entries of the hash part in any order.
        uint64_t entries = 0;
        // The pairs are added up, so their node positions do not matter. Key and value are mixed
        // together first; otherwise { a = 1, b = 2 } and { a = 2, b = 1 } would give the same sum.
        for (int i = 0; table->node != m_pEmptyNode && i < sizenode(table); ++i)
        {
            const Node* node = gnode(table, i);
            if (!ttisnil(gval(node)))
                entries += mix(Fingerprint(key2tval(node), depth - 1), Fingerprint(gval(node), depth - 1));
        }
        hash = mix(hash, entries);
        if (table->metatable)
        {
            TValue meta;
            sethvalue(m_pState, &meta, table->metatable);
            hash = mix(hash, Fingerprint(&meta, depth - 1));
        }
        return hash;
    }
    case LUA_TFUNCTION:
    {
        const Closure* closure = clvalue(value);
        // Nothing inside a C function is looked at, so those that are neither written nor
        // permanent share one fingerprint.
        if (closure->c.isC)
            return mix(hash, 1);
        const Proto* proto = closure->l.p;
        if (proto->source)
        {
            TValue source;
            setsvalue(m_pState, &source, proto->source);
            hash = mix(hash, Fingerprint(&source, 0));
        }
        hash = mix(mix(hash, uint64_t(proto->linedefined)), uint64_t(proto->sizecode));
        for (int i = 0; i < proto->sizecode; ++i)
            hash = mix(hash, proto->code[i]);
        // Constants are nil, booleans, numbers or strings, which are hashed in full even at depth
        // 0.
        for (int i = 0; i < proto->sizek; ++i)
            hash = mix(hash, Fingerprint(&proto->k[i], 0));
        // v points at the current value whether the upvalue is open or closed, so both kinds are
        // read alike.
        for (int i = 0; i < closure->l.nupvalues; ++i)
            hash = mix(hash, Fingerprint(closure->l.upvals[i]->v, depth - 1));
        return hash;
    }
    case LUA_TTHREAD:
    {
        const lua_State* thread = thvalue(value);
        hash = mix(mix(hash, thread->status), uint64_t(thread->top - thread->stack));
        for (const TValue* slot = thread->stack; slot < thread->top; ++slot)
            hash = mix(hash, Fingerprint(slot, depth - 1));
        return hash;
    }
    default:
        return hash;
    }
}

// Writes one node at its own position, so that chains can be kept as node indexes: a node chained
// to node 5 stores 5, the end of a chain stores -1. A free node is a nil tag with no chain field.
void CPersister::WriteNode(uint32_t tableRef, const Table* table, int position)
{
    const Node* node = gnode(table, position);
    const TValue* key = key2tval(node);
    if (ttisnil(key))
    {
        PutByte(static_cast<uint8_t>(ETag::Nil));
        return;
    }
    const int32_t next = gnext(node) ? static_cast<int32_t>(gnext(node) - table->node) : -1;
    // A removed number or boolean key needs no object to stand for it, so it goes on below and is
    // written as the key itself with a nil value.
    if (ttisnil(gval(node)) && !ttisnumber(key) && !ttisboolean(key))
    {
        // A removed entry: written as the collector leaves it, a dead key, whose object is
        // kept only when it is saved anyway (a walk standing on the key holds it).
        PutByte(static_cast<uint8_t>(ETag::DeadKey));
        // The link is kept although the entry is gone: live keys further along the chain are
        // reached through this node.
        PutI32(next);
        if (iscollectable(key))
            m_deadKeys.push_back({tableRef, static_cast<uint32_t>(position), gcvalue(key)});
        return;
    }
    WriteValueAt(key, EStep::Key, table, position);
    WriteValueAt(gval(node), EStep::Value, table, position);
    PutI32(next);
}

// Picks the dead keys whose objects were saved as Lua values and writes a count, then the table
// reference, object reference and node index of each. Dead keys whose objects were not saved are
// left out.
void CPersister::WriteDeadKeys()
{
    std::vector<std::pair<const SDeadKey*, uint32_t>> saved;
    for (const SDeadKey& dead : m_deadKeys)
    {
        const SSeen* found = m_seen.Find(dead.object);
        if (found && found->value)
            saved.emplace_back(&dead, found->index);
    }
    // In the order of what they name, not of where their objects lie.
    std::sort(saved.begin(), saved.end(),
              [](const auto& a, const auto& b)
              {
                  if (a.first->table != b.first->table)
                      return a.first->table < b.first->table;
                  if (a.second != b.second)
                      return a.second < b.second;
                  return a.first->node < b.first->node;
              });
    PutU32(static_cast<uint32_t>(saved.size()));
    for (const auto& [dead, object] : saved)
    {
        PutU32(dead->table);
        PutU32(object);
        PutU32(dead->node);
    }
}

void CPersister::WriteClosure(Closure* closure)
{
    // Checked before Register, and reached only for a C function that WriteKnown did not find
    // among the permanents.
    if (closure->c.isC)
        Refuse("a C function that is not permanent");
    // Comes before the upvalues, since a recursive local function holds itself in one of them.
    Register(closure);
    PutByte(static_cast<uint8_t>(ETag::Function));
    WriteProtoValue(closure->l.p);
    PutByte(closure->l.nupvalues);
    TValue environment;
    sethvalue(m_pState, &environment, closure->l.env);
    WriteValueAt(&environment, EStep::Environment, closure, 0);
    for (int i = 0; i < closure->l.nupvalues; ++i)
    {
        // Adds its own step because an upvalue is not a Lua value and does not pass through
        // WriteValueAt.
        try
        {
            WriteUpvalueValue(closure->l.upvals[i]);
        }
        catch (SRefusal& refusal)
        {
            refusal.path.push_back({EStep::Upvalue, closure, i});
            throw;
        }
    }
}

// Closures made from the same function text share one prototype, so it is written with the first
// of them and referenced by the rest. It counts as a nesting level of its own because prototypes
// contain prototypes.
void CPersister::WriteProtoValue(Proto* proto)
{
    if (WriteSeen(proto))
        return;
    EnterLevel();
    WriteProto(proto);
    --m_depth;
}

// Values, prototypes and upvalues share one numbering, so a single reference tag serves for them
// all.
bool CPersister::WriteSeen(const void* object)
{
    const SSeen* found = m_seen.Find(object);
    if (!found)
        return false;
    PutByte(static_cast<uint8_t>(ETag::Ref));
    PutU32(found->index);
    return true;
}

void CPersister::EnterLevel()
{
    // The writer recurses on the native stack, and a chain of tables linked through their fields
    // goes one level deeper with each link; the limit turns that into a Lua error. Each successful
    // call needs its --m_depth on the normal way out.
    if (++m_depth > kMaxDepth)
        luaL_error(m_pState, "persist: values nested too deeply");
}

// Writes the prototype field by field, each array after its count. Its strings go through
// WriteValue, so a source name shared by nested functions is stored once. The values here are nil,
// booleans, numbers or strings, which are not refused, so no path steps are added.
void CPersister::WriteProto(Proto* proto)
{
    Register(proto, false);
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
    // Stripped code has no line, local or upvalue names; these three arrays are then just zero
    // counts.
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

// A closed upvalue is the byte 0 and its value. An open one is the byte 1 and its thread, followed
// by either 1 and a reference or 0 and the stack slot.
void CPersister::WriteUpvalue(UpVal* upvalue)
{
    PutByte(static_cast<uint8_t>(ETag::Upvalue));
    if (upvalue->v == &upvalue->u.value)
    {
        // Closed: it holds its own value.
        Register(upvalue, false);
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
    // Example: a closure outside a coroutine shares local x in slot 4 with another closure on that
    // coroutine's stack. Writing the thread reaches the inner closure, which finds the thread
    // already registered and writes 0 and slot 4. Back here the upvalue is known, so the outer
    // record is 1 and its reference; registering it again would use up a second number.
    if (const SSeen* found = m_seen.Find(upvalue))
    {
        PutByte(1);
        PutU32(found->index);
        return;
    }
    Register(upvalue, false);
    PutByte(0);
    PutI32(slot);
}

lua_State* CPersister::FindUpvalueOwner(const UpVal* upvalue, int32_t* slot)
{
    // The scan over all objects runs once, at the first open upvalue, and later calls use the map.
    // The stored owners and slots hold only while no upvalue is opened or closed during the run.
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
                const std::pair<lua_State*, int32_t> owner{thread,
                                                           static_cast<int32_t>(found->v - thread->stack)};
                // An upvalue is open on one thread only; a later sighting would replace it.
                *m_upvalueOwners.FindOrAdd(found, owner).first = owner;
            }
        }
    }
    const std::pair<lua_State*, int32_t>* found = m_upvalueOwners.Find(upvalue);
    if (!found)
        return nullptr;
    *slot = found->second;
    return found->first;
}

// Accepts a coroutine suspended in a C function, one with no active calls (not started or
// finished), and one that died in an error. The thread doing the saving and any other thread in
// the middle of a call are an error.
void CPersister::WriteThread(lua_State* thread)
{
    const bool yielded = IsCommonYield(thread);
    const bool idle = thread->status != LUA_YIELD && (thread->status != 0 || thread->ci == thread->base_ci);
    if (thread == m_pState || (!yielded && !idle))
        luaL_error(m_pState, "persist: a running coroutine");
    // Registered before its stack, so closures there with upvalues open on this thread write a
    // reference to it.
    Register(thread);
    PutByte(static_cast<uint8_t>(ETag::Thread));
    PutByte(thread->status);
    const int32_t top = static_cast<int32_t>(thread->top - thread->stack);
    PutI32(top);
    // A thread that is not suspended keeps only its stack: its calls (kept for the traceback
    // of a thread that died in an error) can never run again.
    const int calls = yielded ? static_cast<int>(thread->ci - thread->base_ci) + 1 : 1;
    // For a thread that is not suspended only the base call is kept; its function takes slot 0, so
    // the base is slot 1.
    PutI32(yielded ? static_cast<int32_t>(thread->base - thread->stack) : 1);
    PutI32(calls);
    for (int i = 0; i < calls; ++i)
    {
        // Pointers into the stack are written as distances from its start, as the addresses mean
        // nothing outside this process.
        const CallInfo& call = thread->base_ci[i];
        PutI32(static_cast<int32_t>(call.func - thread->stack));
        PutI32(static_cast<int32_t>(call.base - thread->stack));
        PutI32(static_cast<int32_t>(call.top - thread->stack));
        // The index is tested first because the base call has no Lua function to ask about.
        const bool lua = i > 0 && isLua(&call);
        // The base call never returns: the interpreter leaves its count of results unset.
        PutI32(i > 0 ? call.nresults : 0);
        // Only Lua calls count tail calls; the field of a C call is never set.
        PutI32(lua ? call.tailcalls : 0);
        // The distance from the start of the code to the next instruction: a savedpc of code + 7
        // is written as 7. Unlike in DescribeSlot nothing is taken off, since execution goes on
        // from there. Calls without Lua code store -1.
        PutI32(lua ? static_cast<int32_t>(call.savedpc - ci_func(&call)->l.p->code) : -1);
    }
    // The C function that yielded is not needed to resume: its slot is written as nil.
    const int32_t yieldSlot = yielded ? static_cast<int32_t>(thread->ci->func - thread->stack) : -1;
    TValue nil;
    setnilvalue(&nil);
    for (int32_t i = 0; i < top; ++i)
        WriteValueAt(i == yieldSlot ? &nil : thread->stack + i, EStep::StackSlot, thread, i);
    WriteValueAt(gt(thread), EStep::Globals, thread, 0);
}

void CPersister::Refuse(const char* what) const
{
    // Only the pointer to the text is kept, so it has to outlive the throw; the callers pass
    // string literals.
    throw SRefusal{what, {}};
}

std::string CPersister::DescribePath(const std::vector<SStep>& steps) const
{
    // The steps come innermost first. A long way is cut in the middle: its start and the
    // steps nearest the value tell most.
    constexpr size_t kHead = 4;
    constexpr size_t kTail = 8;
    const size_t count = steps.size();
    std::string path = "root";
    // Up to 12 steps are shown in full. With 20, steps 0 to 3 are printed, then at 4 the index
    // jumps to 12 and the last eight follow. Indexing from the back turns the innermost-first list
    // around.
    for (size_t i = 0; i < count; ++i)
    {
        if (count > kHead + kTail && i == kHead)
        {
            path += " -> ...";
            i = count - kTail;
        }
        path += " -> " + DescribeStep(steps[count - 1 - i]);
    }
    return path;
}

std::string CPersister::DescribeStep(const SStep& step) const
{
    switch (step.kind)
    {
    case EStep::Metatable:
        return "metatable";
    case EStep::ArraySlot:
        // The array part is indexed from 0, Lua from 1: slot 0 is shown as [1].
        return "[" + std::to_string(step.index + 1) + "]";
    case EStep::Key:
        return "key " + DescribeKey(key2tval(gnode(static_cast<const Table*>(step.owner), step.index)));
    case EStep::Value:
        return DescribeKey(key2tval(gnode(static_cast<const Table*>(step.owner), step.index)));
    case EStep::Environment:
        return "environment of " + DescribeFunction(static_cast<const Closure*>(step.owner)->l.p);
    case EStep::Upvalue:
    {
        const Proto* proto = static_cast<const Closure*>(step.owner)->l.p;
        // Falls back to the position, counted from 1, when the prototype carries no upvalue names.
        const std::string name = step.index < proto->sizeupvalues && proto->upvalues[step.index]
                                     ? getstr(proto->upvalues[step.index])
                                     : std::to_string(step.index + 1);
        return "upvalue \"" + name + "\" of " + DescribeFunction(proto);
    }
    case EStep::StackSlot:
        return DescribeSlot(static_cast<const lua_State*>(step.owner), step.index);
    case EStep::Globals:
        return "globals of a coroutine";
    }
    return "?";
}

// Stores first and checks afterwards, relying on m_used being below kFlushSize on entry. From
// 65535 the four bytes end at 65539, within the 65552 of the buffer. Each Put function flushes on
// reaching the limit, which keeps this true for the next.
void CPersister::PutU32(uint32_t value)
{
    Common::StoreLittle<uint32_t>(m_pBuffer.get() + m_used, value);
    m_used += 4;
    if (m_used >= kFlushSize)
        Flush();
}

void CPersister::PutNumber(lua_Number value)
{
    uint64_t bits = 0;
    // Copies the bits unchanged, so negative zero and NaN survive. It takes lua_Number to be eight
    // bytes wide.
    std::memcpy(&bits, &value, sizeof(bits));
    Common::StoreLittle<uint64_t>(m_pBuffer.get() + m_used, bits);
    m_used += 8;
    if (m_used >= kFlushSize)
        Flush();
}

void CPersister::PutBytes(const void* data, size_t size)
{
    const char* from = static_cast<const char*>(data);
    while (size > 0)
    {
        // At least 1, as the buffer is never full on entry, so the loop always advances. For
        // 100000 bytes and an empty buffer, 65536 are copied and flushed, and 34464 stay for
        // later.
        const size_t piece = std::min(size, kFlushSize - m_used);
        std::memcpy(m_pBuffer.get() + m_used, from, piece);
        m_used += piece;
        from += piece;
        size -= piece;
        if (m_used >= kFlushSize)
            Flush();
    }
}

void CPersister::Flush()
{
    if (m_used == 0)
        return;
    const size_t used = m_used;
    // Reset before the call, so the buffer counts as empty even if the writer leaves with an
    // error.
    m_used = 0;
    // A nonzero result means failure, as is the rule for a lua_Writer. The writer has to use or
    // copy the bytes before it returns, because the buffer is filled again from the start.
    if (m_writer(m_pState, m_pBuffer.get(), used, m_pUserData) != 0)
        luaL_error(m_pState, "persist: the writer failed");
}
} // namespace LuaPersist
