// Serializer: the handle every saved class's Serialize takes by value. The same calls write or
// read, as the stream under the manager decides. Destroying a handle flushes the objects its
// pointer fields queued, so they follow right after the fields of the object that names them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"

namespace Common
{
struct Vector3;
struct Vector4;
struct Quaternion;
struct FixedVector3;
} // namespace Common

namespace ZorRenderer
{
class SerializationManager;

class Serializer
{
public:
    explicit Serializer(SerializationManager& manager) : m_pManager(&manager) {}
    Serializer(const Serializer&) = default;
    Serializer& operator=(const Serializer&) = default;
    // Transfers the queued pointer targets.
    inline ~Serializer();

    SerializationManager& GetManager() const { return *m_pManager; }
    bool HasStream() const;
    bool IsReading() const;
    // True when the stream only counts bytes.
    bool IsSkipping() const;
    bool HasFailed() const;
    // The word handed to allocators of re-created objects (0 when writing).
    int32_t GetContext() const;

    // Primitives, little-endian unless the manager's swap option is on.
    inline void SerializeByte(uint8_t* value);
    inline void SerializeByte(int8_t* value);
    inline void SerializeByte(char* value);
    // One byte, 0 or 1; a read byte other than 0 gives true.
    void SerializeBool(bool* value);
    inline void SerializeInt16(int16_t* value);
    inline void SerializeInt16(uint16_t* value);
    void SerializeShort(int16_t* value) { SerializeInt16(value); }
    inline void SerializeInteger(int32_t* value);
    void SerializeInt(int32_t* value) { SerializeInteger(value); }
    // Any other 4-byte value: unsigned, enumeration, 4-byte id.
    inline void SerializeUInt(uint32_t* value);
    template <typename E>
    requires(std::is_enum_v<E> && sizeof(E) == 4) void SerializeUInt(E* value)
    {
        uint32_t word = static_cast<uint32_t>(*value);
        SerializeUInt(&word);
        if (IsReading())
            *value = static_cast<E>(word);
    }
    inline void SerializeFloat(float* value);
    // Low word first; with the swap option the 8 bytes are reversed as one unit.
    inline void SerializeInt64(int64_t* value);
    inline void SerializeInt64(uint64_t* value);
    // An 8-byte record kept as one 64-bit word (state records, pairs).
    void SerializeRaw64(uint64_t* value) { SerializeInt64(value); }
    void SerializeVec3(float* xyz);
    void SerializeVec4(float* xyzw);
    void SerializeFixedVec3(int64_t* xyz);
    // The same as floats x, y, z (w), and a position as int64 x, y, z.
    void SerializeVec3(Common::Vector3* vector);
    void SerializeVec4(Common::Vector4* vector);
    void SerializeVec4(Common::Quaternion* rotation);
    void SerializeFixedVec3(Common::FixedVector3* position);

    // A fixed character field of length bytes. Writing puts zeros after the terminator;
    // reading always leaves the field terminated.
    inline void SerializeChars(char* text, int32_t length);
    void SerializeCharArray48(char (&text)[48]) { SerializeChars(text, 48); }
    void SerializeChars64(char (&text)[64]) { SerializeChars(text, 64); }
    void SerializeChars128(char (&text)[128]) { SerializeChars(text, 128); }
    void SerializeChars256(char (&text)[256]) { SerializeChars(text, 256); }
    // A name in a fixed field of length bytes, written as SerializeChars writes; a read field
    // that holds no terminator fails the run.
    void SerializeName(char* text, int32_t length);
    // The same for a string: writing fails the run when the string does not fit the field.
    void SerializeName(std::string& text, int32_t length);

    // A heap string (new char[]) as int32 length (strlen + 1, 0 for null) and an object id; its
    // characters follow at the flush.
    void SerializeString(char** text);
    // A heap string (new char[]) in place: int32 length (strlen + 1, 0 for null), then, when
    // the length is above 1, the characters with the terminator.
    void SerializeCString(char** text);
    // The same form for a text held by value: an empty text is written as length 0; a read
    // text ends at its first zero.
    void SerializeText(std::string* text);

    // The pointer as an object id; the object itself is queued and transferred once per id.
    template <typename T> void SerializePointer(T** field);
    // As SerializePointer, for a field that owns its object: at most one owning reference may
    // name an object in a run, so a damaged stream cannot give one object two owners.
    template <typename T> void SerializeOwnedPointer(T** field);
    // Count, buffer id, then (at this call's end) the elements.
    template <typename T, typename SizeT> void SerializeArray(Common::TArray<T, SizeT>& array);
    // An array of pointers that owns the objects: each element is an owning reference.
    template <typename T, typename SizeT> void SerializeOwnedArray(Common::TArray<T*, SizeT>& array);
    void SerializeIntArray(Common::TArray<int32_t>& array) { SerializeArray(array); }
    void SerializeInt16Array(Common::TArray<int16_t>& array) { SerializeArray(array); }
    // A buffer of count elements owned by a unique_ptr (bags keep their slots so): int32
    // count, buffer id, then (at this call's end) the elements.
    template <typename T> void SerializeBuffer(std::unique_ptr<T[]>& buffer, int32_t* count);
    // As the array of its sorted elements; reading checks the order.
    template <typename K, typename V> void SerializeMap(Common::TMap<K, V>& map);

    // Any value with its own transfer: numbers by width, enumerations by their width, pointers
    // as object ids, containers, pairs, and classes through their Serialize.
    template <typename T> void Serialize(T& value);

    // Stops the run as failed, with a log line (for checks a class makes on what it read).
    void Fail(const char* reason);
    // Reading: when the run fails, reset(target) runs before the objects the run made are freed
    // (newest first), so target can let go of what the run gave it.
    void AddUndo(void* target, void (*reset)(void*));

private:
    // SerializeChars when the field does not lie whole in the read window.
    void SerializeCharsAfterAll(char* text, int32_t length);
    // Inline, so a buffer of numbers that lies in the window is taken without a call.
    template <typename T, typename SizeT>
    [[gnu::always_inline]] inline void TransferArray(Common::TArray<T, SizeT>& array, bool owning);
    // TransferArray through the queue: the head now, the elements at this call's end.
    template <typename T, typename SizeT>
    void TransferArrayQueued(Common::TArray<T, SizeT>& array, bool owning);

    SerializationManager* m_pManager;
};
} // namespace ZorRenderer

// The node templates behind SerializePointer and SerializeArray.
#include "Common/Serialization/SerializationManager.h"
