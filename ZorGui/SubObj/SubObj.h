// SubObj: a named part that draws (image, text) or voices (sound) one interface object, owned by
// that object. This is the base as the object tree uses it; the kinds register their makers by
// type name ("ImgSubObj", "TextSubObj", "SoundSubObj") so the object XML makes them by name.
// Each holds named states and shows one: the state linked to its owner's state, else its
// default state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Utils/SlotList.h"

class TiXmlElement;

namespace ZorRenderer
{
class Material;
}

namespace ZorGui
{
class BaseObj;
class StateSubObj;

class SubObj
{
public:
    static constexpr int kMaxLinks = 128;
    static constexpr int kMaxStates = 20;
    static constexpr size_t kStateNameSize = 64;

    // Makes a sub-object of the kind (name, owner); not yet added to the owner.
    using Maker = SubObj* (*)(const char* name, BaseObj* owner);

    SubObj(const char* name, BaseObj* owner);
    SubObj(const SubObj&) = delete;
    SubObj& operator=(const SubObj&) = delete;

    // "SubObj"; each kind its own class name.
    virtual const char* GetTypeName() const { return "SubObj"; }
    virtual ~SubObj();
    // Kept empty by every kind.
    virtual void Reserved() = 0;
    virtual void Draw(ZorRenderer::Material* material) = 0;
    // The state of that name becomes current (none for a name it lacks); a change dirties it.
    virtual void SetState(const char* name);
    // The drawn form must be rebuilt.
    virtual void Invalidate() { m_bDirty = 1; }
    // The kind's own XML inside the sub-object's element.
    virtual void SerializeXml(TiXmlElement& element, bool writing) = 0;
    // A sub-object of the same kind and name for another owner, copied from this one.
    virtual SubObj* Clone(BaseObj* newOwner) const = 0;

    const char* GetName() const { return m_name.c_str(); }
    BaseObj* GetOwner() const { return m_pOwner; }
    bool IsDirty() const { return m_bDirty != 0; }
    void ClearDirty() { m_bDirty = 0; }

    // The state of that name, or null.
    StateSubObj* FindState(const char* name) const;
    StateSubObj* GetCurrentState() const { return m_pCurrentState; }
    int GetStateCount() const { return m_states.Count(); }
    // While the owner is in ownerState, show the own state subObjState; nothing when this has
    // no such state. A second link for one owner state replaces the first.
    void AddLink(const char* ownerState, const char* subObjState);
    // The state linked to the owner's state, or null.
    StateSubObj* GetLinkedState(const char* ownerState) const;
    const char* GetDefaultStateName() const { return m_szDefaultState; }
    // Stores the default state's name (at most 63 characters) and shows that state.
    void SetDefaultState(const char* name);

    // Gives a kind its maker, replacing an earlier one; false for a null or empty name.
    static bool RegisterType(const char* typeName, Maker maker);
    // A sub-object of the registered kind, or null for a kind nobody registered.
    static SubObj* Create(const char* typeName, const char* name, BaseObj* owner);

    // A static one of these in a kind's file registers it under its type name.
    template <typename T> struct Registration
    {
        explicit Registration(const char* typeName) { RegisterType(typeName, &Make); }
        static SubObj* Make(const char* name, BaseObj* owner) { return new T(name, owner); }
    };

protected:
    // Takes the state into the list; a full list deletes it and gives null.
    StateSubObj* KeepState(std::unique_ptr<StateSubObj> state);

private:
    struct Link
    {
        char m_szOwnerState[kStateNameSize];
        StateSubObj* m_pState;
    };

    BaseObj* m_pOwner;
    Common::TSlotList<Link> m_links{kMaxLinks};
    char m_szDefaultState[kStateNameSize] = {};
    StateSubObj* m_pCurrentState = nullptr;
    Common::TSlotList<StateSubObj*> m_states{kMaxStates};
    uint8_t m_bDirty = 1;
    std::string m_name;
};
} // namespace ZorGui
