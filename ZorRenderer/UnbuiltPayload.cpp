// The refusal of an engine-file payload this build does not read yet.
#include "ZorRenderer/UnbuiltPayload.h"

#include <string>

#include "Common/Serialization/SerializationManager.h"

namespace ZorRenderer
{
void RefuseUnbuiltPayload(Serializer serializer, const char* className)
{
    SerializationManager& manager = serializer.GetManager();
    if (!manager.IsReading())
        return;
    const std::string reason =
        std::string("the engine file holds a ") + className + ", whose payload this build does not read";
    manager.Fail(reason.c_str());
}
} // namespace ZorRenderer
