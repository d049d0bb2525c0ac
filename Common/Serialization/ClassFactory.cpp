// ClassFactory: registration and creation by class id.
#include "Common/Serialization/ClassFactory.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
// Built on the first call, so code that registers classes during static initialisation finds it
// ready.
ClassFactory& ClassFactory::GetInstance()
{
    static ClassFactory s_factory;
    return s_factory;
}

void ClassFactory::Register(uint32_t classId, ObjectCreator create, ObjectDestroyer destroy)
{
    m_creators.Set(classId, Entry{create, destroy});
}

void ClassFactory::Unregister(uint32_t classId)
{
    m_creators.Remove(classId);
}

BaseObject* ClassFactory::Create(uint32_t classId, int32_t count) const
{
    const Entry* entry = m_creators.Find(classId);
    // An entry registered with a null creator is treated like an unknown id.
    if (!entry || !entry->create)
    {
        Common::ShowAssert("Unregistered object");
        return nullptr;
    }
    return entry->create(count);
}

void ClassFactory::Destroy(uint32_t classId, BaseObject* object, int32_t count) const
{
    if (!object)
        return;
    // A single object needs no registry entry, so this works even after its class was
    // unregistered.
    if (count == -1)
    {
        delete object; // one object: its virtual destructor suffices
        return;
    }
    // An array must be deleted through its concrete type, since delete[] on a base pointer is
    // undefined for derived elements; only the registered destroyer knows that type.
    const Entry* entry = m_creators.Find(classId);
    if (!entry || !entry->destroy)
    {
        Common::ShowAssert("Unregistered object");
        return;
    }
    entry->destroy(object, count);
}

BaseObject* CreateObjectByTypeId(uint32_t classId, int32_t count)
{
    return ClassFactory::GetInstance().Create(classId, count);
}
} // namespace ZorRenderer
