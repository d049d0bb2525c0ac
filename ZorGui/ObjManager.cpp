// ObjManager: the roots, the registry, the creators, the looks and the deferred deletions.
#include "ZorGui/ObjManager.h"

#include <tinyxml.h>

#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/EventArgs.h"
#include "ZorGui/Obj/ImageObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/SubObj/SubObj.h"
#include "ZorGui/System.h"

namespace ZorGui
{
namespace
{
// Creates interface objects through class makers, registers them by id and runs their frame. The
// creators pass CanCreate first, then make, initialise and register the object, so a refusal
// leaves nothing behind. Deletion empties the registry entry and queues the object in m_deferred,
// which keeps its memory valid until the flush that ends Update. Within a frame, updaters and
// drawing run parent first, and the pointer tests then walk the tree in reverse. The order of
// these names must match the root indexes used by the getters.
const char* const kRootNames[3] = {"DrawnObjRoot", "PointerObjRoot", "LookRoot"};
}

BaseObj* ObjManager::Look::FindPrototype(const char* name) const
{
    // The node is null once it was deleted through DeleteObject; the look then stays listed but
    // offers no prototypes.
    return m_pNode ? m_pNode->FindChild(name) : nullptr;
}

ObjManager::ObjManager()
{
    for (int i = 0; i < 3; ++i)
    {
        // Roots have no parent, which CanCreate would refuse, so they are built and registered by
        // hand.
        m_apRoots[i] = new Node(kRootNames[i], nullptr, nullptr, nullptr);
        m_apRoots[i]->Init(nullptr);
        m_apRoots[i]->SetRootIndex(i);
        Register(m_apRoots[i]);
    }
    m_deferred.Reserve(kDeferredReserve);
}

ObjManager::~ObjManager()
{
    // The Look records must outlive this loop, since DeleteObject searches m_looks to clear the
    // node pointer. A look whose node is already gone passes null, which is ignored.
    for (int i = 0; i < m_looks.Count(); ++i)
        DeleteObject(m_looks.GetAt(i)->m_pNode);
    for (int i = 0; i < m_looks.Count(); ++i)
        delete m_looks.GetAt(i);
    m_looks.Clear();
    for (Node*& root : m_apRoots)
    {
        while (root->GetChildCount() > 0)
        {
            // A deleted child leaves the list, so index 0 holds the next one each round.
            BaseObj* child = root->GetChildAt(0);
            DeleteObject(child);
            // A child the registry does not hold as itself cannot be deleted; it is freed
            // with the rest all the same.
            if (root->GetChildAt(0) == child)
            {
                root->RemoveChild(child);
                child->Release();
                m_deferred.Add(child);
            }
        }
        // DeleteObject refuses roots, so their entries are emptied here before the memory goes.
        if (BaseObj** entry = m_registry.Find(root->GetId()))
            *entry = nullptr;
        delete root;
        root = nullptr;
    }
    m_registry.Clear();
    FlushDeletes();
}

bool ObjManager::IsRoot(const BaseObj* object) const
{
    for (const Node* root : m_apRoots)
        if (root == object)
            return true;
    return false;
}

void ObjManager::Register(BaseObj* object)
{
    m_registry.Insert(object->GetId(), object);
}

BaseObj* ObjManager::FindObject(uint32_t id) const
{
    BaseObj* const* entry = m_registry.Find(id);
    // Deleted objects leave a null entry behind, so a found id can still give null.
    return entry ? *entry : nullptr;
}

bool ObjManager::CanCreate(const char* name, BaseObj* parent) const
{
    if (!name || !parent)
    {
        ENGINE_ASSERT(false, "Invalid parameters");
        return false;
    }
    if (parent->FindChild(name))
    {
        ENGINE_ASSERT(false, "An object with the same name already exists");
        return false;
    }
    // A cut path would share another object's id.
    char path[BaseObj::kPathSize];
    if (!BaseObj::MakePath(parent, name, path))
    {
        ENGINE_ASSERT(false, "Object path is too long");
        return false;
    }
    // Names holding "/" can spell the path of another living object.
    if (FindObject(Common::Crc32String(path, 0xFFFFFFFFu)))
    {
        ENGINE_ASSERT(false, "An object with the same name already exists");
        return false;
    }
    if (parent->IsChildListFull())
    {
        ENGINE_ASSERT(false, "Cannot add more elements");
        return false;
    }
    return true;
}

BaseObj* ObjManager::CreateObject(const char* name, BaseObj* parent, BaseObj* prototype)
{
    if (!prototype)
    {
        ENGINE_ASSERT(false, "Invalid parameters");
        return nullptr;
    }
    if (!CanCreate(name, parent))
        return nullptr;
    const ObjFactory::Maker maker = ObjFactory::FindMaker(prototype->TypeName());
    if (!maker)
    {
        ENGINE_ASSERT(false, "Anormal behavior! Check the file which enumerates all type of Obj (ObjEnum).");
        return nullptr;
    }
    BaseObj* object = nullptr;
    // The match is case-sensitive and finds "auto" anywhere in the name. A prototype "Button"
    // under the node "Blue" records "Blue" and "Button", while one named "auto12" hands on the
    // names it recorded itself.
    if (std::strstr(prototype->GetName(), "auto"))
        object = maker(name, parent, prototype->GetLookName(), prototype->GetProtoName());
    else
        object = maker(name, parent, prototype->GetParent() ? prototype->GetParent()->GetName() : "",
                       prototype->GetName());
    // Init runs before Register, so FindObject does not return the object while it is still
    // copying its prototype.
    object->Init(prototype);
    Register(object);
    return object;
}

BaseObj* ObjManager::CreateFromLook(const char* name, BaseObj* parent, const char* lookName,
                                    const char* protoName)
{
    // Null or unknown names return null without a message here; refusals inside CreateObject are
    // logged.
    if (!lookName || !protoName)
        return nullptr;
    const Look* look = FindLook(lookName);
    BaseObj* prototype = look ? look->FindPrototype(protoName) : nullptr;
    return prototype ? CreateObject(name, parent, prototype) : nullptr;
}

BaseObj* ObjManager::CreateByType(const char* typeName, const char* name, BaseObj* parent)
{
    if (!CanCreate(name, parent))
        return nullptr;
    const ObjFactory::Maker maker = ObjFactory::FindMaker(typeName);
    if (!maker)
    {
        ENGINE_ASSERT(false, "Anormal behavior! Check the file which enumerates all type of Obj (ObjEnum).");
        return nullptr;
    }
    // CanCreate has ruled out a null parent, so its names can be read here.
    BaseObj* object = maker(name, parent, parent->GetLookName(), parent->GetProtoName());
    object->Init(nullptr);
    Register(object);
    return object;
}

Node* ObjManager::CreateNode(const char* name, BaseObj* parent)
{
    // The cast is unchecked and relies on the maker for "Node" building a Node. A null result
    // passes through as null.
    return static_cast<Node*>(CreateByType("Node", name, parent));
}

BaseObj* ObjManager::CreateBaseObj(const char* name, BaseObj* parent)
{
    return CreateByType("BaseObj", name, parent);
}

ImageObj* ObjManager::CreateImage(const char* name, BaseObj* parent)
{
    return static_cast<ImageObj*>(CreateByType("ImageObj", name, parent));
}

ObjManager::Look* ObjManager::CreateLook(const char* name)
{
    if (!name)
        return nullptr;
    if (FindLook(name))
    {
        ENGINE_ASSERT(false, "Look with same name already exists");
        return nullptr;
    }
    // Tested before the node is made, so a full list leaves no stray node under the look root.
    if (m_looks.Count() >= m_looks.Capacity())
    {
        ENGINE_ASSERT(false, "Cannot add more elements");
        return nullptr;
    }
    Node* node = CreateNode(name, &GetLookRoot());
    if (!node)
        return nullptr;
    Look* look = new Look{name, node};
    m_looks.Append(look);
    return look;
}

ObjManager::Look* ObjManager::FindLook(const char* name) const
{
    // Comparing a std::string with a null pointer is undefined, so null is turned away first.
    if (!name)
        return nullptr;
    for (int i = 0; i < m_looks.Count(); ++i)
        if (m_looks.GetAt(i)->m_name == name)
            return m_looks.GetAt(i);
    return nullptr;
}

ObjManager::Look* ObjManager::LoadLook(const char* path)
{
    TiXmlDocument document;
    if (!path || !Common::LoadXmlDocument(document, path, Common::DATA_KIND_ANY))
    {
        ENGINE_ASSERT(false, "Cannot open Look xml file");
        return nullptr;
    }
    TiXmlElement* element = document.FirstChildElement("Look");
    if (!element)
        return nullptr;
    const char* name = element->Attribute("name");
    if (!name)
    {
        ENGINE_ASSERT(false, "Look must have a name");
        return nullptr;
    }
    Look* look = CreateLook(name);
    if (!look)
        return nullptr;
    for (TiXmlElement* read = element->FirstChildElement("Prototype"); read;
         read = read->NextSiblingElement("Prototype"))
    {
        const char* type = read->Attribute("type");
        // Checking the maker first keeps an unknown type from raising CreateByType's own message
        // as well. A missing or repeated name is refused by CanCreate, so that element is skipped
        // too.
        BaseObj* prototype = ObjFactory::FindMaker(type)
                                 ? CreateByType(type, read->Attribute("name"), look->m_pNode)
                                 : nullptr;
        if (!prototype)
        {
            ENGINE_ASSERT(false, "Unknown object");
            continue;
        }
        // A prototype holds only what its look declares.
        while (prototype->GetSubObjCount() > 0)
            prototype->RemoveSubObj(prototype->GetSubObjAt(0), true);
        while (prototype->GetChildCount() > 0)
        {
            BaseObj* child = prototype->GetChildAt(0);
            DeleteObject(child);
            // A child that DeleteObject refused is still at index 0; stopping here prevents an
            // endless loop.
            if (prototype->GetChildAt(0) == child)
                break;
        }
        // With false, Xml reads from the element; WriteLook passes true to write. Reading must
        // follow the clearing above, or the declared children would be removed again.
        prototype->Xml(read, false);
    }
    return look;
}

void ObjManager::WriteLook(const Look& look, TiXmlElement& element) const
{
    element.SetAttribute("name", look.m_name.c_str());
    // A look whose node was deleted is written with its name alone.
    for (int i = 0; look.m_pNode && i < look.m_pNode->GetChildCount(); ++i)
    {
        BaseObj* prototype = look.m_pNode->GetChildAt(i);
        // The parent element takes ownership of the new one, so nothing is freed here.
        TiXmlElement* written = element.LinkEndChild(new TiXmlElement("Prototype"))->ToElement();
        // LoadLook needs both type and name to make the prototype again before it reads the rest.
        written->SetAttribute("type", prototype->TypeName());
        written->SetAttribute("name", prototype->GetName());
        prototype->Xml(written, true);
    }
}

Node* ObjManager::LoadLayout(const char* name, BaseObj* parent, const char* path)
{
    if (!name || !parent || !path)
    {
        ENGINE_ASSERT(false, "Invalid parameters");
        return nullptr;
    }
    TiXmlDocument document;
    if (!Common::LoadXmlDocument(document, path, Common::DATA_KIND_ANY))
    {
        ENGINE_ASSERT(false, "Cannot open Layout xml file");
        return nullptr;
    }
    TiXmlElement* element = document.FirstChildElement("Layout");
    if (!element)
        return nullptr;
    // The node is made only once the file has loaded and its element was found, so a bad file
    // leaves no empty node in the tree.
    Node* node = CreateNode(name, parent);
    if (node)
        node->Xml(element, false);
    return node;
}

void ObjManager::DeleteObject(BaseObj* object)
{
    if (!object)
        return;
    if (IsRoot(object))
    {
        ENGINE_ASSERT(false, "Cannot delete root");
        return;
    }
    BaseObj** entry = m_registry.Find(object->GetId());
    // The pointer must match as well as the id. A second deletion before the flush finds null here
    // and is refused.
    if (!entry || *entry != object)
    {
        ENGINE_ASSERT(false, "Cannot Match Object, Possibly Object has already been destroyed.");
        return;
    }
    *entry = nullptr;
    // The object still has its parent and children here, so its leave and focus handlers see it
    // whole. Its entry is already empty, so a handler that deletes it again is turned away.
    ReleasePointers(object);
    // The look outlives its node, so its pointer is cleared before it can dangle.
    if (object->GetParent() == &GetLookRoot())
        for (int i = 0; i < m_looks.Count(); ++i)
            if (m_looks.GetAt(i)->m_pNode == object)
                m_looks.GetAt(i)->m_pNode = nullptr;
    // First child first; a child that cannot be deleted is left to its parent's release.
    for (int i = 0; i < object->GetChildCount();)
    {
        BaseObj* child = object->GetChildAt(i);
        DeleteObject(child);
        // The index moves only past a child that stayed. With A, B, C and B refused: A goes and i
        // stays 0, B stays and i becomes 1, then C, now at 1, goes.
        if (object->GetChildAt(i) == child)
            ++i;
    }
    if (BaseObj* parent = object->GetParent())
        parent->RemoveChild(object);
    ObjEventArgs args(object);
    // Handlers run after the object left its parent and its deletable children are gone, but
    // before Release.
    object->FireEvent("DeleteEvent", &args);
    object->SetInteractEnabled(false);
    object->SetVisible(false);
    object->Release();
    m_deferred.Add(object);
}

void ObjManager::FlushDeletes()
{
    while (!m_deferred.IsEmpty())
    {
        BaseObj* object = m_deferred[m_deferred.Count() - 1];
        // The entry leaves the queue before the delete, so anything a destructor queues is picked
        // up by the next round. Children are queued before their parent, so C, P is freed as P,
        // then C.
        m_deferred.RemoveAt(m_deferred.Count() - 1);
        delete object;
    }
}

void ObjManager::Update(BaseObj* start)
{
    BaseObj* from = start ? start : &GetDrawnObjRoot();
    // Updaters come first so the pointer tests use this frame's positions and sizes. The flush
    // comes last and empties the whole queue, even when the pass began at a subtree.
    RunUpdaters(from);
    RunPointerUpdaters(from);
    FlushDeletes();
}

void ObjManager::RunPointerUpdaters(BaseObj* object)
{
    // The front-most objects test the pointers first.
    if (!object->IsVisible())
        return;
    for (int i = object->GetChildCount() - 1; i >= 0; --i)
        if (BaseObj* child = object->GetChildAt(i))
            RunPointerUpdaters(child);
    // Children are drawn over their parent, so the parent is tested after them.
    object->RunPointerUpdaters();
}

void ObjManager::ReleasePointers(BaseObj* object)
{
    System* system = System::GetInstance();
    // Without a system or a pointer manager no pointer can hold the object, so there is nothing to
    // release.
    PointerManager* manager = system ? system->FindPointerManager() : nullptr;
    if (!manager)
        return;
    PointerManager& pointers = *manager;
    const auto release = [object](Pointer* pointer)
    {
        int32_t x = 0, y = 0;
        pointer->GetPosition(x, y);
        // The hover is also cleared when the pointer merely lies within the object while another
        // one is hovered.
        if (pointer->GetHovered() == object || object->ContainsPoint(float(x), float(y)))
            pointer->SetHover(nullptr);
        if (pointer->GetPressed() == object)
            pointer->ClearPressed();
        // SetHover leaves a kept focus alone, so the focus needs its own check.
        if (pointer->GetFocused() == object)
            pointer->SetFocus(nullptr);
    };
    for (int i = 0; i < pointers.GetPointerCount(); ++i)
        release(pointers.GetPointerAt(i));
    for (int i = 0; i < pointers.GetMovedCount(); ++i)
        release(pointers.GetMovedAt(i));
}

void ObjManager::RunUpdaters(BaseObj* object)
{
    // An invisible object's subtree waits; a pointer object runs even while it is hidden.
    if (!object->IsVisible() && std::strcmp(object->TypeName(), "PointerObj") != 0)
        return;
    // Runs before the drawing so the sub-objects draw with current values.
    object->RunUpdaters();
    // Visibility is asked again because a hidden pointer object gets this far: it updates and its
    // children are visited, but it draws nothing.
    if (object->IsVisible())
    {
        System* system = System::GetInstance();
        ZorRenderer::Shader* shader = system ? system->GetGuiShader() : nullptr;
        for (int i = 0; i < object->GetSubObjCount(); ++i)
            object->GetSubObjAt(i)->Draw(shader);
    }
    // Later children are drawn over earlier ones, which is why the pointer pass starts from the
    // last.
    for (int i = 0; i < object->GetChildCount(); ++i)
        RunUpdaters(object->GetChildAt(i));
}

void ObjManager::RedrawAll(BaseObj* start)
{
    BaseObj* from = start ? start : &GetDrawnObjRoot();
    // Unlike RunUpdaters this does not test visibility, so hidden objects are marked too.
    from->InvalidateRedraw();
    for (int i = 0; i < from->GetChildCount(); ++i)
        RedrawAll(from->GetChildAt(i));
}
} // namespace ZorGui
