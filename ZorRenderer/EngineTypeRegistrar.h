// The registry of the engine's serialisable types: GetTypeFactoryRegistry is the one class
// registry (ClassFactory); GetEngineTypeRegistrar builds, on first use, the object whose
// construction registers the engine's modifier types and whose members write and read the
// common values of engine payloads.
#pragma once

#include <cstdint>

#include "Common/Serialization/ClassFactory.h"

namespace ZorRenderer
{
class SerializationManager;

class EngineTypeRegistrar
{
public:
    // Registers the engine types in their order.
    EngineTypeRegistrar();
    EngineTypeRegistrar(const EngineTypeRegistrar&) = delete;
    EngineTypeRegistrar& operator=(const EngineTypeRegistrar&) = delete;

    // Each through a serializer of its own on manager ("No Stream : can't serialize !"
    // without a stream).
    void SerializeVec2(SerializationManager& manager, float* xy) const;
    void SerializeVec3(SerializationManager& manager, float* xyz) const;
    void SerializeVec4(SerializationManager& manager, float* xyzw) const;
    void SerializeFixedVec3(SerializationManager& manager, int64_t* xyz) const;
    // Four floats of a rotation, then three of a position.
    void SerializeRotationPosition(SerializationManager& manager, float* rotation, float* position) const;
    // int32 count (length + 1), then the characters with their terminator when above 1.
    void SerializeText(SerializationManager& manager, char** text) const;
};

ClassFactory& GetTypeFactoryRegistry();
EngineTypeRegistrar& GetEngineTypeRegistrar();
} // namespace ZorRenderer
