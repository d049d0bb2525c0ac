// CUnpersister: rebuilds the values that CPersister wrote, checking every byte it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/LuaPersist/LuaInternals.h"

namespace LuaPersist
{
class CUnpersister
{
public:
    // inverse is the absolute stack index of the inverse permanents table; target, when not
    // 0, that of the table a table root is read into.
    CUnpersister(lua_State* L, int inverse, const uint8_t* data, size_t size, int target = 0);

    // Pushes the restored root; raises a Lua error on damaged input.
    void Run();

private:
    enum class EKind
    {
        Value,
        Proto,
        Upvalue
    };
    struct CallRecord
    {
        int32_t func;
        int32_t base;
        int32_t top;
        int32_t results;
        int32_t tailCalls;
        int32_t pc;
    };

    // Pushes one value of the expected kind.
    void ReadValue(EKind kind);
    void ReadReference(EKind kind);
    // The object of a reference index read from the input.
    const TValue* Referenced(uint32_t index) const;
    void ReadPermanent();
    void ReadString();
    void ReadTable();
    // Reads the hash part into the nodes of table; a table whose keys all hash by value gets
    // them where they were saved, any other has them inserted in saved order.
    void ReadNodes(Table* table, int nodeCount, uint32_t freePosition);
    int32_t ReadLink(int nodeCount);
    void LinkNodes(Table* table, const std::vector<int32_t>& links, uint32_t freePosition);
    void ReinsertNodes(Table* table);
    void SetEntry(Table* table, const TValue* key, const TValue* value);
    void ReadDeadKeys();
    void ReadClosure();
    void ReadProto();
    void ReadUpvalue();
    void ReadThread();
    // Refuses call records that no real thread of that status leaves behind.
    void CheckCalls(const std::vector<CallRecord>& calls, int32_t top, int32_t base, uint8_t status) const;
    void RestoreCalls(lua_State* thread, const std::vector<CallRecord>& calls, int32_t top, int32_t base,
                      uint8_t status);

    uint32_t Reserve() { return m_nextRef++; }
    // Stores the value on top of the stack as reference index.
    void Bind(uint32_t index);
    // Pushes a value of an internal type (prototype, upvalue).
    void PushObject(GCObject* object, int type);
    // The string on top of the stack, or null when it is nil; anything else is an error.
    TString* TopString(bool allowNil);

    void Need(size_t size) const;
    size_t Remaining() const { return m_size - m_position; }
    uint8_t GetByte();
    uint32_t GetU32();
    int32_t GetI32() { return static_cast<int32_t>(GetU32()); }
    lua_Number GetNumber();
    // A count read from the input that is refused when the rest could not hold it.
    int GetCount(size_t bytesEach);
    [[noreturn]] void Fail(const char* what) const;

    lua_State* m_pState;
    int m_inverse;
    int m_target;
    int m_refs = 0;
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_position = 0;
    uint32_t m_nextRef = 1;
    int m_depth = 0;
    // Threads made by this read: the only ones an open upvalue may point into.
    std::unordered_set<const lua_State*> m_threads;
    // Tables made by this read that may take a dead key record: true when laid out as saved
    // (the record names a dead node), false when their entries were inserted.
    std::unordered_map<const Table*, bool> m_deadKeyTables;
};
// The target takes the source's entries and layout (array, nodes, free position), then its
// own entries of keys the source lacks; whether there were any.
bool TakeTableLayout(lua_State* L, Table* target, Table* source);
} // namespace LuaPersist
