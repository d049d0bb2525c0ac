// The one CRC-32 of the program (reflected, polynomial 0xEDB88320) that turns names into
// numbers: class ids, script paths, sound names, text keys, sheet names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Common
{
// Register = NOT seed; both texts are run through; the result is NOT register. The seed
// chains: passing one result as the next seed gives the checksum of the joined texts.
// New checksums pass 0xFFFFFFFF. A null first text gives 0.
uint32_t Crc32Strings(const char* first, const char* second, uint32_t seed);
uint32_t Crc32String(const char* text, uint32_t seed);
// Register starts at 0xFFFFFFFF and is returned without the final inversion. Long buffers are
// folded with carry-less multiplication where the processor has it, else run through tables.
uint32_t Crc32Bytes(size_t length, const void* data);
// The same through the tables alone, whatever the processor.
uint32_t Crc32BytesByTables(size_t length, const void* data);

// The table entry for one byte value (the published CRC-32 table).
uint32_t Crc32TableEntry(uint8_t index);

// The class id of a class name: Crc32Strings (name, null, 0xFFFFFFFF).
inline uint32_t MakeClassId(const char* className)
{
    return Crc32Strings(className, nullptr, 0xFFFFFFFFu);
}
} // namespace Common

// Gives a class its cached class id, computed on first request from the class's name.
// Game classes are named without namespace, engine classes with it.
#define VORLUND_CLASS_ID(nameLiteral)                                                                        \
    static uint32_t GetClassId()                                                                             \
    {                                                                                                        \
        static const uint32_t s_classId = ::Common::MakeClassId(nameLiteral);                                \
        return s_classId;                                                                                    \
    }
