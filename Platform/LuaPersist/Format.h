// The byte layout shared by the persister and the unpersister: a header, one value, then the
// dead-key records (see ETag::DeadKey).
#pragma once

#include <cstdint>

namespace LuaPersist
{
// "VLPS", the layout version, then the sizes of a number and of an instruction.
constexpr char kMagic[4] = {'V', 'L', 'P', 'S'};
constexpr uint8_t kVersion = 2;
constexpr int kHeaderSize = 7;

// Each value starts with one tag byte. Collectable values get the next reference index
// (from 1) when first written, in the same order on both sides; later meetings write Ref.
enum class ETag : uint8_t
{
    Nil = 0,
    False = 1,
    True = 2,
    Number = 3,     // 8 bytes, the IEEE double, little-endian
    String = 4,     // uint32 length, bytes
    Table = 5,      // uint32 array size, byte node bits (0: no hash part, else log2 of the
                    // node count + 1), uint32 free position, metatable value, every array
                    // slot, then every node in node order: Nil (a free node), or the key,
                    // the value and the int32 position of the next node of its chain (-1
                    // ends it), or DeadKey and that int32 position
    Function = 6,   // prototype value, byte upvalue count, environment value, upvalues
    Thread = 7,     // see CPersister::WriteThread
    Proto = 8,      // a function prototype, see CPersister::WriteProto
    Upvalue = 9,    // byte 0 then the value (closed), or byte 1, thread value, int32 slot (open)
    Ref = 10,       // uint32 reference index
    Permanent = 11, // the value of the permanents entry (looked up in the inverse on load)
    DeadKey = 12,   // a node key whose entry was removed: the node still holds its place in
                    // its chain, and a walk that stands on the key goes on from it. After
                    // the root: uint32 count, then per dead key whose object was saved the
                    // uint32 references of the table and of the object, and the uint32 node.
};

// The largest array part and hash part (log2) the interpreter makes.
constexpr int kMaxTableBits = 26;

// Nesting deeper than this is refused on both sides (it bounds the C and Lua stacks).
constexpr int kMaxDepth = 2000;
} // namespace LuaPersist
