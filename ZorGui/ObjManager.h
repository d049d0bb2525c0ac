// ObjManager: the maker and owner of every interface object. It owns the three roots (the drawn
// tree, the pointer objects and the looks), the registry of objects by the CRC of their path,
// the looks (named sets of prototype objects) and the objects deleted since the last frame,
// whose memory it frees at the end of the next update so a callback may delete the object it
// runs for. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Utils/Array.h"
#include "Common/Utils/SlotList.h"
#include "ZorGui/SortedIdArray.h"

class TiXmlElement;

namespace ZorGui
{
class BaseObj;
class ImageObj;
class Node;

class ObjManager
{
public:
    static constexpr int kMaxLooks = 128;
    static constexpr int kDeferredReserve = 2048;

    // A named set of prototypes: the children of its node under the LookRoot.
    struct Look
    {
        std::string m_name;
        Node* m_pNode;

        BaseObj* FindPrototype(const char* name) const;
    };

    // The roots "DrawnObjRoot", "PointerObjRoot" and "LookRoot" with their indexes 0, 1, 2,
    // registered.
    ObjManager();
    // Deletes the looks' nodes, then each root's children, then the roots, and frees them.
    ~ObjManager();
    ObjManager(const ObjManager&) = delete;
    ObjManager& operator=(const ObjManager&) = delete;

    Node& GetDrawnObjRoot() { return *m_apRoots[0]; }
    Node& GetPointerObjRoot() { return *m_apRoots[1]; }
    Node& GetLookRoot() { return *m_apRoots[2]; }

    // An object of the prototype's class copied from it: its children, sub-objects and
    // properties. It records the prototype's own look and prototype names when the
    // prototype's name holds "auto" (the prototype is an instance), else the prototype's
    // parent's name and the prototype's name. Null, logged, for a null argument, a taken
    // name, a path past 511 characters, a full child list or an unknown class.
    BaseObj* CreateObject(const char* name, BaseObj* parent, BaseObj* prototype);
    // A copy of the look's prototype; null when either name is null or unknown.
    BaseObj* CreateFromLook(const char* name, BaseObj* parent, const char* lookName, const char* protoName);
    // An object of the class without prototype, with the parent's look and prototype names;
    // null (logged) as CreateObject.
    BaseObj* CreateByType(const char* typeName, const char* name, BaseObj* parent);
    Node* CreateNode(const char* name, BaseObj* parent);
    BaseObj* CreateBaseObj(const char* name, BaseObj* parent);
    ImageObj* CreateImage(const char* name, BaseObj* parent);

    // A look with its node under the LookRoot; null, logged, when the name is taken.
    Look* CreateLook(const char* name);
    Look* FindLook(const char* name) const;
    int GetLookCount() const { return m_looks.Count(); }
    // The look of a look file (a data file): its "Prototype" elements made by their type
    // under the look's node, each without what its class makes for itself, then read. Null,
    // logged, when the file does not load, has no "Look" element or no name, or the name is
    // taken; a prototype of an unknown type is skipped, logged, and the others kept.
    Look* LoadLook(const char* path);
    // The look as a look file's "Look" element.
    void WriteLook(const Look& look, TiXmlElement& element) const;
    // A node named name under parent read from the layout file's "Layout" element. Null,
    // logged, for a null argument or a file that does not load; null, reading nothing, without
    // a "Layout" element or when the name is taken.
    Node* LoadLayout(const char* name, BaseObj* parent, const char* path);

    // Deletes the children first, detaches the object, fires "DeleteEvent", hides and releases
    // it and keeps its memory until FlushDeletes. A root, or an object not registered as
    // itself, is refused with a message.
    void DeleteObject(BaseObj* object);
    // Frees the deleted objects, the last deleted first.
    void FlushDeletes();
    int GetDeferredCount() const { return m_deferred.Count(); }

    // The registered object of the id: null when none, or when it was deleted.
    BaseObj* FindObject(uint32_t id) const;
    size_t GetRegistryCount() const { return m_registry.Count(); }

    // The frame's pass from the start object (null: the drawn tree): the updaters and the
    // drawing of every visible object, parents before children, index 0 first; then it frees
    // the deleted objects.
    void Update(BaseObj* start);
    // The updaters of the object and its subtree, skipping an invisible object's subtree; a
    // visible object then draws its sub-objects, in order, with the "gui" shader.
    void RunUpdaters(BaseObj* object);
    // The hit tests of the visible subtree, the last child first, each object after its
    // children.
    void RunPointerUpdaters(BaseObj* object);
    void RedrawAll(BaseObj* start);

private:
    // Null arguments, a taken name, a path too long, a full child list or an id a living
    // object holds refuse a new child, each with its message.
    bool CanCreate(const char* name, BaseObj* parent) const;
    void Register(BaseObj* object);
    bool IsRoot(const BaseObj* object) const;
    // No pointer keeps the object as hovered (leaving it), pressed or focused (losing it).
    void ReleasePointers(BaseObj* object);

    Node* m_apRoots[3] = {};
    SortedIdArray<BaseObj*> m_registry;
    Common::TSlotList<Look*> m_looks{kMaxLooks};
    Common::TArray<BaseObj*> m_deferred;
};
} // namespace ZorGui
