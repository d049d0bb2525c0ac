// The engine types in the class registry and the common value serializers.
#include "ZorRenderer/EngineTypeRegistrar.h"

#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/LineDrawer.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/ParticleSystem.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/SharedCameraMod.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TimeModifier.h"
#include "ZorRenderer/UserInstanced.h"

namespace ZorRenderer
{
// Gives the process one class registry, fills it with the engine's modifier types and moves small
// values through a manager's stream. The registrar's constructor does the filling, so the types
// are registered only once GetEngineTypeRegistrar has first been called. The value members keep no
// state: each wraps the manager in a short-lived serializer, and one body serves both directions,
// so reading and writing share one field order.
ClassFactory& GetTypeFactoryRegistry()
{
    return ClassFactory::GetInstance();
}

// The local static is built by the first call, and C++ makes that safe when several threads arrive
// together; later calls register nothing.
EngineTypeRegistrar& GetEngineTypeRegistrar()
{
    static EngineTypeRegistrar s_registrar;
    return s_registrar;
}

EngineTypeRegistrar::EngineTypeRegistrar()
{
    ClassFactory& registry = GetTypeFactoryRegistry();
    registry.Register<Camera>();
    registry.Register<Hierarchy>();
    registry.Register<TextureHolder>();
    registry.Register<Material>();
    registry.Register<Clipmap>();
    registry.Register<ParticleSystem>();
    registry.Register<TimeModifier>();
    registry.Register<UserInstanced>();
    registry.Register<ParticleSystemLayout>();
    registry.Register<LineDrawer>();
    registry.Register<SharedCameraMod>();
}

void EngineTypeRegistrar::SerializeVec2(SerializationManager& manager, float* xy) const
{
    Serializer serializer(manager);
    // When the manager can't transfer, the caller's floats are left untouched.
    if (!manager.CanTransfer())
        return;
    serializer.SerializeFloat(&xy[0]);
    serializer.SerializeFloat(&xy[1]);
}

void EngineTypeRegistrar::SerializeVec3(SerializationManager& manager, float* xyz) const
{
    Serializer serializer(manager);
    if (manager.CanTransfer())
        serializer.SerializeVec3(xyz);
}

void EngineTypeRegistrar::SerializeVec4(SerializationManager& manager, float* xyzw) const
{
    Serializer serializer(manager);
    if (manager.CanTransfer())
        serializer.SerializeVec4(xyzw);
}

void EngineTypeRegistrar::SerializeFixedVec3(SerializationManager& manager, int64_t* xyz) const
{
    Serializer serializer(manager);
    if (manager.CanTransfer())
        serializer.SerializeFixedVec3(xyz);
}

// Seven floats in a fixed order; swapping the two calls would make existing data read back
// wrongly.
void EngineTypeRegistrar::SerializeRotationPosition(SerializationManager& manager, float* rotation,
                                                    float* position) const
{
    Serializer serializer(manager);
    if (!manager.CanTransfer())
        return;
    serializer.SerializeVec4(rotation);
    serializer.SerializeVec3(position);
}

// By the count of length + 1, "abc" is stored as 4 and four characters, an empty text as 1 and
// none.
void EngineTypeRegistrar::SerializeText(SerializationManager& manager, char** text) const
{
    Serializer serializer(manager);
    if (manager.CanTransfer())
        serializer.SerializeCString(text);
}
} // namespace ZorRenderer
