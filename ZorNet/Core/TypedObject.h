// The base of every networking object that carries a type record (messages, processors, stages).
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Core/MessageTypeInfo.h"

namespace ZorNet
{
class TypedObject
{
public:
    virtual ~TypedObject() = default;
    // The record of the object's actual class.
    virtual const MessageTypeInfo& GetRuntimeTypeInfo() const = 0;
    std::string GetTypeName() const { return GetRuntimeTypeInfo().GetName(); }
    uint64_t GetTypeId() const { return GetRuntimeTypeInfo().GetId(); }
};

// True when the object's class is the given one or derives from it.
inline bool IsA(const TypedObject* object, const MessageTypeInfo& type)
{
    if (!object)
        return false;
    for (const MessageTypeInfo* record = &object->GetRuntimeTypeInfo(); record; record = record->GetParent())
    {
        if (record == &type)
            return true;
    }
    return false;
}
} // namespace ZorNet
