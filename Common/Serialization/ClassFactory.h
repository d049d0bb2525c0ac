// ClassFactory: the one registry of creators that make saved objects again from their class id.
#pragma once

#include <cstdint>

#include "Common/Serialization/BaseObject.h"
#include "Common/Utils/Map.h"

namespace ZorRenderer
{
// Makes one object (count -1) or an array of count default-constructed objects; null for
// a count below -1.
using ObjectCreator = BaseObject* (*)(int32_t count);
// Destroys what the creator of the same class made for that count.
using ObjectDestroyer = void (*)(BaseObject* object, int32_t count);

template <typename T> BaseObject* CreateObjects(int32_t count)
{
    if (count == -1)
        return new T();
    if (count < -1)
        return nullptr;
    return new T[static_cast<size_t>(count)];
}

template <typename T> void DestroyObjects(BaseObject* object, int32_t count)
{
    if (count == -1)
        delete static_cast<T*>(object);
    else
        delete[] static_cast<T*>(object);
}

class ClassFactory
{
public:
    struct Entry
    {
        ObjectCreator create = nullptr;
        ObjectDestroyer destroy = nullptr;
    };

    static ClassFactory& GetInstance();

    // Sorted insert; a class id already present gets the new creator.
    void Register(uint32_t classId, ObjectCreator create, ObjectDestroyer destroy);
    template <typename T> void Register()
    {
        Register(T::StaticClassId(), &CreateObjects<T>, &DestroyObjects<T>);
    }
    // Removes one class (tests register their own classes and take them out again).
    void Unregister(uint32_t classId);

    bool IsRegistered(uint32_t classId) const { return m_creators.Find(classId) != nullptr; }
    int GetCount() const { return m_creators.Count(); }

    // The creator's result; an unknown id asserts "Unregistered object" and gives null.
    BaseObject* Create(uint32_t classId, int32_t count) const;
    // Destroys an object or array made by Create with the same class id and count.
    void Destroy(uint32_t classId, BaseObject* object, int32_t count) const;

private:
    ClassFactory() = default;

    Common::TMap<uint32_t, Entry> m_creators;
};

// Creates an object of a registered class: one for a count of -1, an array otherwise.
BaseObject* CreateObjectByTypeId(uint32_t classId, int32_t count);
} // namespace ZorRenderer
