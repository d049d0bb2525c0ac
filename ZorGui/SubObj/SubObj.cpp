// SubObj: its name and owner, and the makers of the kinds.
#include "ZorGui/SubObj/SubObj.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "ZorGui/SubObj/StateSubObj.h"

namespace ZorGui
{
namespace
{
// Filled by the registrations during static initialisation, so it lives inside a function.
std::map<std::string, SubObj::Maker>& Makers()
{
    // A static inside a function is built on the first call, so a registration from another source
    // file finds a ready map whatever the order of initialisation.
    static std::map<std::string, SubObj::Maker> s_makers;
    return s_makers;
}
} // namespace

SubObj::SubObj(const char* name, BaseObj* owner) : m_pOwner(owner), m_name(name ? name : "") {}

SubObj::~SubObj()
{
    m_pOwner = nullptr;
    // The links and the current state are bare pointers into m_states, so they are dropped before
    // the states they point to are deleted. The states themselves are owned here.
    m_links.Clear();
    m_pCurrentState = nullptr;
    for (int i = 0; i < m_states.Count(); ++i)
        delete m_states.GetAt(i);
    m_states.Clear();
}

void SubObj::SetState(const char* name)
{
    // An unknown or null name is not refused: it gives a null state, which becomes the current one
    // and leaves an image sub-object drawing nothing. Asking for the state already shown does not
    // set the dirty mark, so repeating the call costs no rebuild.
    StateSubObj* const state = FindState(name);
    if (state == m_pCurrentState)
        return;
    m_pCurrentState = state;
    m_bDirty = 1;
}

StateSubObj* SubObj::FindState(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_states.Count(); ++i)
        if (std::strcmp(m_states.GetAt(i)->GetName(), name) == 0)
            return m_states.GetAt(i);
    return nullptr;
}

void SubObj::AddLink(const char* ownerState, const char* subObjState)
{
    // The target state must exist when the link is made, as the link keeps its pointer and not its
    // name.
    StateSubObj* const state = FindState(subObjState);
    if (!state || !ownerState)
        return;
    for (int i = 0; i < m_links.Count(); ++i)
    {
        Link& link = m_links.GetAt(i);
        if (std::strcmp(link.m_szOwnerState, ownerState) == 0)
        {
            // An owner state has one link, so linking it again redirects the existing entry, which
            // also works when the array is full.
            link.m_pState = state;
            return;
        }
    }
    // Once the fixed capacity is used up, a new owner state is dropped without a report.
    if (m_links.Count() >= m_links.Capacity())
        return;
    Link link{};
    std::snprintf(link.m_szOwnerState, sizeof(link.m_szOwnerState), "%s", ownerState);
    link.m_pState = state;
    m_links.Append(link);
}

StateSubObj* SubObj::GetLinkedState(const char* ownerState) const
{
    if (!ownerState)
        return nullptr;
    for (int i = 0; i < m_links.Count(); ++i)
        if (std::strcmp(m_links.GetAt(i).m_szOwnerState, ownerState) == 0)
            return m_links.GetAt(i).m_pState;
    return nullptr;
}

void SubObj::SetDefaultState(const char* name)
{
    // The name is kept even when no such state exists yet, so it is still written to the XML. A
    // null name becomes the empty one, which WriteXml callers see as no default.
    std::snprintf(m_szDefaultState, sizeof(m_szDefaultState), "%s", name ? name : "");
    SetState(m_szDefaultState);
}

void SubObj::SetClippedByObj(bool clipped)
{
    if ((m_bClippedByObj != 0) == clipped)
        return;
    // Clipping decides which quads an image sub-object leaves out, so a change calls for a
    // rebuild.
    m_bClippedByObj = clipped ? 1 : 0;
    m_bDirty = 1;
}

void SubObj::CopyTo(SubObj& target) const
{
    target.SetClippedByObj(IsClippedByObj());
    // States are copied first because SetState and AddLink below search the target by name.
    // AddState is the target's own, so each kind copies its own records.
    for (int i = 0; i < m_states.Count(); ++i)
        target.AddState(m_states.GetAt(i)->GetName(), m_states.GetAt(i));
    // The name is copied directly because SetDefaultState would also switch the state; the current
    // state may differ from the default and is set next.
    std::snprintf(target.m_szDefaultState, sizeof(target.m_szDefaultState), "%s", m_szDefaultState);
    target.SetState(m_pCurrentState ? m_pCurrentState->GetName() : nullptr);
    for (int i = 0; i < m_links.Count(); ++i)
        target.AddLink(m_links.GetAt(i).m_szOwnerState, m_links.GetAt(i).m_pState->GetName());
}

void SubObj::SerializeCommonXml(TiXmlElement& element, bool writing)
{
    if (writing)
    {
        TiXmlElement clipped("ClippedByObj");
        clipped.SetAttribute("value", IsClippedByObj() ? 1 : 0);
        // InsertEndChild stores a copy, which is why these local elements may go out of scope
        // afterwards.
        element.InsertEndChild(clipped);
        for (int i = 0; i < m_links.Count(); ++i)
        {
            const Link& link = m_links.GetAt(i);
            const char* target = link.m_pState ? link.m_pState->GetName() : "";
            if (!*target)
                ENGINE_ASSERT(
                    false, "no name for state... did you forget to create one? all states should be defined");
            TiXmlElement written("Link");
            written.SetAttribute("obj_state", link.m_szOwnerState);
            written.SetAttribute("subobj_state", target);
            element.InsertEndChild(written);
        }
        if (m_szDefaultState[0])
        {
            TiXmlElement written("DefaultState");
            written.SetAttribute("name", m_szDefaultState);
            element.InsertEndChild(written);
        }
        return;
    }
    int clipped = 0;
    if (const TiXmlElement* read = element.FirstChildElement("ClippedByObj"))
        if (read->QueryIntAttribute("value", &clipped) == TIXML_SUCCESS)
            SetClippedByObj(clipped != 0);
    // The states must have been read by now: a default naming an absent state would leave none
    // current, and a link to one would be ignored.
    if (const TiXmlElement* read = element.FirstChildElement("DefaultState"))
        if (const char* name = read->Attribute("name"))
            SetDefaultState(name);
    for (const TiXmlElement* read = element.FirstChildElement("Link"); read;
         read = read->NextSiblingElement("Link"))
        AddLink(read->Attribute("obj_state"), read->Attribute("subobj_state"));
}

StateSubObj* SubObj::KeepState(std::unique_ptr<StateSubObj> state)
{
    // When there is no room, the returning function destroys the state through its unique_ptr, so
    // the caller must use the result and not a pointer kept from before.
    if (!state || m_states.Count() >= m_states.Capacity())
        return nullptr;
    m_states.Append(state.get());
    // From here the array owns the state, and the destructor deletes it.
    return state.release();
}

bool SubObj::RegisterType(const char* typeName, Maker maker)
{
    if (!typeName || !*typeName)
        return false;
    // Registering a name again replaces its maker.
    Makers()[typeName] = maker;
    return true;
}

SubObj* SubObj::Create(const char* typeName, const char* name, BaseObj* owner)
{
    if (!typeName)
        return nullptr;
    // A lookup with find leaves the map unchanged for an unknown name, where the index operator
    // would add an empty entry.
    const auto found = Makers().find(typeName);
    if (found == Makers().end() || !found->second)
        return nullptr;
    return found->second(name, owner);
}
} // namespace ZorGui
