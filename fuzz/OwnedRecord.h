// One object's saved record behind an owned pointer, as the world's own arrays hold it: written
// from a world, or read into the shared sample world, where a refused record must leave nothing
// and a read one must join nothing and save again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Session/ActorSession.h"
#include "fuzz/SampleWorld.h"

namespace Fuzz
{
template <typename T> struct TOwnedRecord
{
    T* m_pObject = nullptr;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pObject); }

    bool Transfer(Gnar::CActorSession& world, ZorRenderer::IOSTreamBase& stream)
    {
        ZorRenderer::SerializationManager manager;
        manager.SetOwner(&world);
        return manager.SerializeRoot(*this, &stream);
    }
    // The record's bytes, empty when the write failed.
    static std::string Write(T& object, Gnar::CActorSession& world)
    {
        TOwnedRecord root{&object};
        ZorRenderer::IOSTreamMemory out;
        out.OpenWrite(nullptr);
        if (!root.Transfer(world, out))
            return {};
        out.SwitchToReading();
        std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
        out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
};

// Reads one input into the sample world (made once per process) and checks what the read left;
// a read object is handed to release, which frees it.
template <typename T, typename FRelease>
int FuzzOwnedRecord(const uint8_t* data, size_t size, FRelease release)
{
    static SSampleWorld* sample = []
    {
        auto* made = new SSampleWorld();
        if (!made->Init())
            std::abort();
        return made;
    }();
    Gnar::CActorSession& world = *sample->world;
    const int32_t units = world.GetCharacters().Count();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    TOwnedRecord<T> root;
    const bool read = root.Transfer(world, in);
    if ((!read && root.m_pObject) || world.GetCharacters().Count() != units)
        std::abort(); // a refused record left something, or a read one joined the world
    if (!root.m_pObject)
        return 0; // refused, or a null reference
    if (TOwnedRecord<T>::Write(*root.m_pObject, world).empty())
        std::abort(); // a read record must save again
    release(root.m_pObject);
    return 0;
}
} // namespace Fuzz
