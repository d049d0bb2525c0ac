// Helpers of the serializer tests: write a root into bytes and read bytes into a root.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"

namespace SerialTest
{
using Bytes = std::vector<uint8_t>;

// The bucket, when given, is the one the root's objects are written from or read into.
template <typename Root> Bytes WriteBytes(Root& root, int32_t swap = 0, ZorRenderer::Bucket* bucket = nullptr)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    manager.SetBucket(bucket);
    EXPECT_TRUE(manager.SerializeRoot(root, &stream, 0, swap));
    stream.SwitchToReading();
    Bytes bytes(size_t(stream.GetSize()));
    if (!bytes.empty())
    {
        EXPECT_EQ(stream.Read(bytes.data(), uint32_t(bytes.size())), int(bytes.size()));
    }
    return bytes;
}

template <typename Root>
bool ReadBytes(Root& root, const Bytes& bytes, int32_t swap = 0, ZorRenderer::Bucket* bucket = nullptr)
{
    Bytes copy = bytes; // a stream over exactly these bytes: reading past them is caught
    ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
    ZorRenderer::SerializationManager manager;
    manager.SetBucket(bucket);
    return manager.SerializeRoot(root, &stream, 0, swap);
}

// Little-endian pieces for building expected streams.
inline void Put(Bytes& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}
inline void Put32(Bytes& bytes, uint32_t value)
{
    Put(bytes, value, 4);
}
inline void Put64(Bytes& bytes, uint64_t value)
{
    Put(bytes, value, 8);
}

// A stream of (value, width) pieces.
inline Bytes Stream(std::initializer_list<std::pair<uint64_t, int>> pieces)
{
    Bytes bytes;
    for (const auto& [value, width] : pieces)
        Put(bytes, value, width);
    return bytes;
}

// A root whose body is a function, for tests of single primitives.
template <typename F> struct CBodyRoot
{
    F body;
    void Serialize(ZorRenderer::Serializer s) { body(s); }
};
template <typename F> CBodyRoot<F> MakeRoot(F body)
{
    return CBodyRoot<F>{body};
}
} // namespace SerialTest
