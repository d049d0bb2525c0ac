// MaterialLibrary: materials by key, packs of keys, all under one lock.
#include "ZorRenderer/MaterialLibrary.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;
}

// Modifiers are held by the CRC of their name, with one counted reference each, and packs are
// lists of such keys rather than of pointers. ApplyPack resolves the keys when it is called, so a
// modifier replaced under its key reaches every pack that lists it. One lock guards all the maps,
// and public methods call each other while holding it, so it has to allow the same thread to enter
// again.
uint32_t MaterialLibrary::GetKey(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}

MaterialLibrary::~MaterialLibrary()
{
    Clear();
}

void MaterialLibrary::AddMaterial(const char* name, PropertyModifier* modifier)
{
    Lock lock(m_lock);
    const uint32_t key = GetKey(name);
    AddMaterialByKey(key, modifier);
    m_names.Set(key, name ? name : "");
}

void MaterialLibrary::AddMaterialByKey(uint32_t key, PropertyModifier* modifier)
{
    if (!modifier)
        return;
    if (modifier->IsOrphan())
        ENGINE_ASSERT(false, "Orphan PropertyModifier shouldn't be added to MaterialLibrary");
    Lock lock(m_lock);
    // The new reference is taken before the old one is released, so adding the modifier already
    // held under this key cannot drop its last count.
    modifier->AddRef();
    if (PropertyModifier** held = m_materials.Find(key))
    {
        PropertyModifier* old = *held;
        *held = modifier;
        old->Release();
        return;
    }
    m_materials.Set(key, modifier);
    // A new key also gets a pack of its own, so ApplyPack works with a single material's key. A
    // replacement returns earlier, as its pack already exists.
    AddToPack(key, key);
}

void MaterialLibrary::AddToPack(uint32_t packKey, uint32_t materialKey)
{
    Lock lock(m_lock);
    Common::TArray<uint32_t>* pack = m_packs.Find(packKey);
    if (!pack)
    {
        m_packs.Set(packKey, Common::TArray<uint32_t>());
        // Set stored a copy of the empty array, so the stored one is looked up again before it is
        // changed.
        pack = m_packs.Find(packKey);
    }
    // A key is listed once: adding material 7 twice to a pack leaves a single 7, in its first
    // place.
    if (pack->Find(materialKey) < 0)
        pack->Add(materialKey);
}

PropertyModifier* MaterialLibrary::GetMaterial(const char* name) const
{
    return GetMaterialByKey(GetKey(name));
}

// No reference is added for the caller; the pointer is covered by the library's own count, which
// ends on replacement or Clear.
PropertyModifier* MaterialLibrary::GetMaterialByKey(uint32_t key) const
{
    Lock lock(m_lock);
    PropertyModifier* const* held = m_materials.Find(key);
    return held ? *held : nullptr;
}

// False means only that the pack is unknown. A key without a material is reported and passed over,
// and a null property still has the keys checked.
bool MaterialLibrary::ApplyPack(uint32_t packKey, Property* property) const
{
    Lock lock(m_lock);
    const Common::TArray<uint32_t>* pack = m_packs.Find(packKey);
    if (!pack)
        return false;
    for (const uint32_t key : *pack)
    {
        PropertyModifier* const* held = m_materials.Find(key);
        if (!held)
        {
            ENGINE_ASSERT(false, "Wrong keys int the material packs.  ");
            continue;
        }
        if (property)
            property->AddModifier(*held);
    }
    return true;
}

bool MaterialLibrary::ApplyPackByName(const char* name, Property* property) const
{
    return ApplyPack(GetKey(name), property);
}

void MaterialLibrary::Clear()
{
    Lock lock(m_lock);
    m_packs.Clear();
    // Each Release gives back the count taken in AddMaterialByKey, so it has to come before the
    // map forgets the pointers.
    for (auto& entry : m_materials)
        entry.value->Release();
    m_materials.Clear();
}

int MaterialLibrary::GetMaterialCount() const
{
    Lock lock(m_lock);
    return m_materials.Count();
}

// Returns a copy, which stays valid after the lock is gone; an unknown pack gives an empty array.
Common::TArray<uint32_t> MaterialLibrary::GetPack(uint32_t packKey) const
{
    Lock lock(m_lock);
    const Common::TArray<uint32_t>* pack = m_packs.Find(packKey);
    return pack ? *pack : Common::TArray<uint32_t>();
}

std::string MaterialLibrary::GetName(uint32_t key) const
{
    Lock lock(m_lock);
    const std::string* name = m_names.Find(key);
    return name ? *name : std::string();
}
} // namespace ZorRenderer
