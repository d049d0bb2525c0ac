// The byte layout shared by the persister and the unpersister: a header, then one value.
#pragma once

#include <cstdint>

namespace LuaPersist
{
// "VLPS", the layout version, then the sizes of a number and of an instruction.
constexpr char kMagic[4] = {'V', 'L', 'P', 'S'};
constexpr uint8_t kVersion = 1;
constexpr int kHeaderSize = 7;

// Each value starts with one tag byte. Collectable values get the next reference index
// (from 1) when first written, in the same order on both sides; later meetings write Ref.
enum class ETag : uint8_t
{
    Nil = 0,
    False = 1,
    True = 2,
    Number = 3,       // 8 bytes, the IEEE double, little-endian
    String = 4,       // uint32 length, bytes
    Table = 5,        // metatable value, then key and value pairs until a nil key
    Function = 6,     // prototype value, byte upvalue count, environment value, upvalues
    Thread = 7,       // see CPersister::WriteThread
    Proto = 8,        // a function prototype, see CPersister::WriteProto
    Upvalue = 9,      // byte 0 then the value (closed), or byte 1, thread value, int32 slot (open)
    Ref = 10,         // uint32 reference index
    Permanent = 11,   // the value of the permanents entry (looked up in the inverse on load)
};

// Nesting deeper than this is refused on both sides (it bounds the C and Lua stacks).
constexpr int kMaxDepth = 2000;
} // namespace LuaPersist
