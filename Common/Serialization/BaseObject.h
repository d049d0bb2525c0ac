// BaseObject: the root of the engine's polymorphic saved classes, which name their class id.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Common/Crc32.h"

namespace ZorRenderer
{
class BaseObject
{
public:
    virtual ~BaseObject() = default;
    // The CRC-32 of the object's class name (StaticClassId of its most derived class).
    virtual uint32_t GetClassId() const = 0;
};

// Whether a pointer to T is saved with the object's class id and made again by the class
// factories: true for the BaseObject family; a class saved by plain construction may say false.
template <typename T> struct SavedByClassId : std::is_base_of<BaseObject, T>
{
};
} // namespace ZorRenderer

// Gives a BaseObject class its class id: a static StaticClassId() computed once from the name
// (without namespace for game classes) and the GetClassId() override returning it.
#define VORLUND_OBJECT_CLASS_ID(nameLiteral)                                                                 \
    static uint32_t StaticClassId()                                                                          \
    {                                                                                                        \
        static const uint32_t s_classId = ::Common::MakeClassId(nameLiteral);                                \
        return s_classId;                                                                                    \
    }                                                                                                        \
    uint32_t GetClassId() const override                                                                     \
    {                                                                                                        \
        return StaticClassId();                                                                              \
    }
