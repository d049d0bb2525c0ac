// SubObj: a named part that draws (image, text) or voices (sound) one interface object, owned by
// that object. This is the base as the object tree uses it; the kinds register their makers by
// type name ("ImgSubObj", "TextSubObj", "SoundSubObj") so the object XML makes them by name.
// Each holds named states and shows one: the state linked to its owner's state, else its
// default state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "Common/Assert.h"
#include "Common/Utils/SlotList.h"
#include "ZorGui/SubObj/StateSubObj.h"

class TiXmlElement;

namespace ZorRenderer
{
class Shader;
}

namespace ZorGui
{
class BaseObj;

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
    // Draws with the shader (the render context of its quad batch).
    virtual void Draw(ZorRenderer::Shader* context) = 0;
    // The state of that name becomes current (none for a name it lacks); a change dirties it.
    virtual void SetState(const char* name);
    // A state of the kind's own record under the name, copied from the prototype when one is
    // given; null for a taken name, a prototype of another kind or a full list.
    virtual StateSubObj* AddState(const char* name, const StateSubObj* prototype) = 0;
    // The drawn form must be rebuilt.
    virtual void Invalidate() { m_bDirty = 1; }
    // The kind's own XML inside the sub-object's element; each kind ends with the common part.
    virtual void SerializeXml(TiXmlElement& element, bool writing) = 0;
    // "ClippedByObj", "DefaultState" and the "Link" elements.
    virtual void SerializeCommonXml(TiXmlElement& element, bool writing);
    // A sub-object of the same kind and name for another owner, copied from this one.
    virtual SubObj* Clone(BaseObj* newOwner) const = 0;

    const char* GetName() const { return m_name.c_str(); }
    BaseObj* GetOwner() const { return m_pOwner; }
    bool IsDirty() const { return m_bDirty != 0; }
    void ClearDirty() { m_bDirty = 0; }
    bool IsClippedByObj() const { return m_bClippedByObj != 0; }
    // A change dirties it.
    void SetClippedByObj(bool clipped);

    // The state of that name, or null.
    StateSubObj* FindState(const char* name) const;
    StateSubObj* GetCurrentState() const { return m_pCurrentState; }
    int GetStateCount() const { return m_states.Count(); }
    StateSubObj* GetStateAt(int position) const { return m_states.GetAt(position); }
    int GetLinkCount() const { return m_links.Count(); }
    const char* GetLinkOwnerState(int position) const { return m_links.GetAt(position).m_szOwnerState; }
    StateSubObj* GetLinkState(int position) const { return m_links.GetAt(position).m_pState; }
    // While the owner is in ownerState, show the own state subObjState; nothing when this has
    // no such state. A second link for one owner state replaces the first.
    void AddLink(const char* ownerState, const char* subObjState);
    // The state linked to the owner's state, or null.
    StateSubObj* GetLinkedState(const char* ownerState) const;
    const char* GetDefaultStateName() const { return m_szDefaultState; }
    // Stores the default state's name (at most 63 characters) and shows that state.
    void SetDefaultState(const char* name);
    // Copies into the target (of the same kind) the clipping, a state for each state here, the
    // default state's name, the current state and the links, each pointing at the target's own
    // state of the same name.
    void CopyTo(SubObj& target) const;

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
    // The add-state rule for a kind whose state record is TState (constructible from a name,
    // and from a name and a prototype record).
    template <typename TState> StateSubObj* AddStateOf(const char* name, const StateSubObj* prototype)
    {
        if (FindState(name))
        {
            ENGINE_ASSERT(false, "This named state already exists");
            return nullptr;
        }
        if (prototype && typeid(*prototype) != typeid(TState))
        {
            ENGINE_ASSERT(false, "Incompatible types");
            return nullptr;
        }
        if (prototype)
            return KeepState(std::make_unique<TState>(name, static_cast<const TState&>(*prototype)));
        return KeepState(std::make_unique<TState>(name));
    }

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
    uint8_t m_bClippedByObj = 1;
};
} // namespace ZorGui
