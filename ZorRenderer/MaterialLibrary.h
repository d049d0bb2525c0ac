// MaterialLibrary: the render thread's registry of named materials and of material packs. A
// pack is a list of material keys added to a property in one call; every material is also
// the pack of its own key. Keys are the CRC-32 of names (register from 0, inverted; 0 for
// none), so a material named like a shader's full name keys the pack of that shader's id.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Mutex.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class Property;
class PropertyModifier;

class MaterialLibrary
{
public:
    static uint32_t GetKey(const char* name);

    MaterialLibrary() = default;
    MaterialLibrary(const MaterialLibrary&) = delete;
    MaterialLibrary& operator=(const MaterialLibrary&) = delete;
    ~MaterialLibrary();

    // AddMaterialByKey with the name's key; the name is kept with it.
    void AddMaterial(const char* name, PropertyModifier* modifier);
    // Holds a reference on the modifier. A key already held gets the new modifier and the old
    // one is released (its pack stays); a new key also becomes a pack of itself. An orphan is
    // reported ("Orphan PropertyModifier shouldn't be added to MaterialLibrary") and added.
    void AddMaterialByKey(uint32_t key, PropertyModifier* modifier);
    // Appends the material key to the pack unless it is in it already.
    void AddToPack(uint32_t packKey, uint32_t materialKey);
    PropertyModifier* GetMaterial(const char* name) const;
    PropertyModifier* GetMaterialByKey(uint32_t key) const;
    // Adds the pack's materials to the property in the pack's order; a key without material
    // is reported ("Wrong keys int the material packs.  ") and passed over. False when there
    // is no such pack.
    bool ApplyPack(uint32_t packKey, Property* property) const;
    bool ApplyPackByName(const char* name, Property* property) const;
    // Forgets every pack and releases every material (names stay).
    void Clear();

    int GetMaterialCount() const;
    // The material keys of a pack; empty for an unknown pack.
    Common::TArray<uint32_t> GetPack(uint32_t packKey) const;
    // The name a material was added by, empty when none.
    std::string GetName(uint32_t key) const;

private:
    mutable Common::CMutex m_lock;
    Common::TMap<uint32_t, PropertyModifier*> m_materials;
    Common::TMap<uint32_t, Common::TArray<uint32_t>> m_packs;
    Common::TMap<uint32_t, std::string> m_names;
};
} // namespace ZorRenderer
