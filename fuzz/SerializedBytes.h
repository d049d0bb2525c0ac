// The bytes the serializer writes for a root into memory, for the seed writers and for the
// targets that write back what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamMemory.h"

namespace Fuzz
{
// Writes root in the byte order of swap (1: big-endian), with the engine resources of bucket;
// bytes become what the stream holds then. False when the write failed.
template <typename Root>
bool WriteSerialized(Root& root, std::string& bytes, int32_t swap = 0, ZorRenderer::Bucket* bucket = nullptr)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    manager.SetBucket(bucket);
    const bool written = manager.SerializeRoot(root, &stream, 0, swap);
    stream.SwitchToReading();
    bytes.assign(size_t(stream.GetSize()), '\0');
    if (!bytes.empty())
        stream.Read(bytes.data(), uint32_t(bytes.size()));
    return written;
}

// The same for a root that must write (one the target made, or one it read): a failure aborts.
template <typename Root>
std::string Serialized(Root& root, int32_t swap = 0, ZorRenderer::Bucket* bucket = nullptr)
{
    std::string bytes;
    if (!WriteSerialized(root, bytes, swap, bucket))
        std::abort();
    return bytes;
}
} // namespace Fuzz
