// CPersister: writes one Lua value and everything it reaches in the layout of Format.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Utils/OpenMap.h"
#include "Platform/LuaPersist/LuaInternals.h"

namespace LuaPersist
{
class CPersister
{
public:
    CPersister(lua_State* L, Table* permanents, lua_Writer writer, void* userData);

    // Writes the header and the root; raises a Lua error on a value that cannot be saved.
    void Run(const TValue* root);

private:
    // One step on the way from the root to a value.
    enum class EStep : uint8_t
    {
        Metatable,
        ArraySlot,
        Key,
        Value,
        Environment,
        Upvalue,
        StackSlot,
        Globals
    };
    struct SStep
    {
        EStep kind;
        const void* owner;
        int index;
    };
    struct SSeen
    {
        uint32_t index;
        bool value; // a Lua value, not a prototype, an upvalue or a light userdata
    };
    // A dead node key, written after the root when its object is saved.
    struct SDeadKey
    {
        uint32_t table;
        uint32_t node;
        const void* object;
    };

    void WriteValue(const TValue* value);
    // WriteValue reached through one more step.
    void WriteValueAt(const TValue* value, EStep kind, const void* owner, int index);
    // Writes a reference or a permanent when the object was met before or is permanent.
    bool WriteKnown(const TValue* value);
    uint32_t Register(const void* object, bool value = true);
    // Writes a reference when the object was written before.
    bool WriteSeen(const void* object);
    // One nesting level deeper; refused past the limit.
    void EnterLevel();

    void WriteString(const TString* text);
    void WriteTable(Table* table);
    void WriteNode(uint32_t tableRef, const Table* table, int position);
    // A table with a live key that hashes by address has a node order that is another in every
    // process: its entries are written in an order of their own (EntryOrder), then its removed
    // keys, then free nodes, each without a chain (the reader inserts them again).
    static bool HasAddressKeys(const Table* table);
    void WriteEntriesInOrder(uint32_t tableRef, const Table* table);
    // The nodes of the live entries: keys that hash by value first (numbers, booleans, strings,
    // each by value), then objects written before (by reference), permanents (by their entry),
    // and the rest by what they hold.
    std::vector<int> EntryOrder(const Table* table);
    // What a value holds, followed depth steps deep (objects written before stand for their
    // reference), within a budget of values; the same in every process.
    uint64_t Fingerprint(const TValue* value, int depth);
    void WriteDeadKeys();
    void WriteClosure(Closure* closure);
    void WriteProto(Proto* proto);
    void WriteUpvalue(UpVal* upvalue);
    void WriteThread(lua_State* thread);
    void WriteProtoValue(Proto* proto);
    void WriteUpvalueValue(UpVal* upvalue);

    // The thread whose stack an open upvalue points into, and the slot.
    lua_State* FindUpvalueOwner(const UpVal* upvalue, int32_t* slot);

    // A value that cannot be saved: thrown where it is met and caught by each step on the
    // way out, which adds itself, so that the error names where the value was found and
    // nothing is kept for it while all goes well.
    struct SRefusal
    {
        const char* what;
        std::vector<SStep> path; // innermost first
    };
    [[noreturn]] void Refuse(const char* what) const;
    std::string DescribePath(const std::vector<SStep>& steps) const;
    std::string DescribeStep(const SStep& step) const;

    void PutByte(uint8_t value)
    {
        m_pBuffer[m_used++] = static_cast<char>(value);
        if (m_used >= kFlushSize)
            Flush();
    }
    void PutU32(uint32_t value);
    void PutI32(int32_t value) { PutU32(static_cast<uint32_t>(value)); }
    void PutNumber(lua_Number value);
    void PutBytes(const void* data, size_t size);
    void Flush();

    // Objects are looked up by address only, never walked: the output does not depend on
    // where they lie.
    struct SAddressHash
    {
        size_t operator()(const void* address) const { return Common::MixBits(uintptr_t(address)); }
    };
    // How deep and over how many values the fingerprint of one key looks.
    static constexpr int kFingerprintDepth = 3;
    static constexpr int kFingerprintBudget = 256;
    // Written bytes are handed to the writer in pieces of this size.
    static constexpr size_t kFlushSize = 64 * 1024;
    // Room for one piece and the largest single value put after it reached the size.
    static constexpr size_t kBufferSize = kFlushSize + 16;

    lua_State* m_pState;
    Table* m_pPermanents;
    lua_Writer m_writer;
    void* m_pUserData;
    std::unique_ptr<char[]> m_pBuffer;
    size_t m_used = 0;
    Common::TOpenMap<const void*, SSeen, SAddressHash> m_seen;
    std::vector<SDeadKey> m_deadKeys;
    // The node shared by every table without a hash part.
    const Node* m_pEmptyNode = nullptr;
    uint32_t m_nextRef = 1;
    int m_depth = 0;
    int m_fingerprintBudget = 0;
    bool m_ownersScanned = false;
    Common::TOpenMap<const void*, std::pair<lua_State*, int32_t>, SAddressHash> m_upvalueOwners;
};
} // namespace LuaPersist
