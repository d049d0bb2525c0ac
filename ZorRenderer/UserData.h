// UserData: one record of a link's user-data chain: a type byte, a size and that many raw
// bytes (a META block, for one), and the next record. The record owns its bytes; records come
// from a bucket's pool (or a bucketless read's link storage), which frees them: a link never
// frees its chain, and copies of a link share it.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
class SerializationManager;

struct UserData
{
    uint8_t type = 0;
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> data;
    UserData* next = nullptr;

    // Size, type byte, the bytes, then the next record as a pending reference. A size past
    // the stream's rest is refused before anything is allocated.
    void Serialize(Serializer serializer);

    // A read record: from the run's bucket, else from the link storage the run belongs to;
    // null (the read fails) without either.
    static UserData* MakeForRead(SerializationManager& manager, uint32_t classId);
    // The pool or the storage keeps the record: the run frees nothing.
    static void ReleaseMadeForRead(SerializationManager&, UserData*) {}
};
} // namespace ZorRenderer
