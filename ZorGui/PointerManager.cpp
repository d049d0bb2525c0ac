// PointerManager: its pointers and the moved list.
#include "ZorGui/PointerManager.h"

#include <cstring>

#include "Common/Assert.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Pointer.h"

namespace ZorGui
{
// Owns up to four pointers and keeps a second, borrowed list of those due for hit-testing.
// CreatePointer and DeletePointer change the owning list, while AddMoved and RemoveMoved touch
// just the borrowed one. Update adds every owned pointer to the moved list unless the only-moved
// flag is set. The destructor empties the borrowed list before deleting what it points to.
PointerManager::~PointerManager()
{
    m_moved.Clear();
    for (int i = 0; i < m_pointers.Count(); ++i)
    {
        m_pointers.GetAt(i)->Forget();
        delete m_pointers.GetAt(i);
    }
    m_pointers.Clear();
}

void PointerManager::Init(BaseObj* root)
{
    m_pRoot = root;
    if (m_pRoot)
        m_pRoot->SetInteractTransparent(false);
}

Pointer* PointerManager::CreatePointer(const char* name)
{
    if (!name || FindPointer(name))
    {
        ENGINE_ASSERT(false, "Pointer with same name already exists");
        return nullptr;
    }
    auto* pointer = new Pointer(this, name);
    // A negative result means the list did not take the pointer, so it is still owned here and has
    // to be deleted.
    if (m_pointers.Append(pointer) < 0)
    {
        delete pointer;
        return nullptr;
    }
    return pointer;
}

Pointer* PointerManager::FindPointer(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_pointers.Count(); ++i)
        if (std::strcmp(m_pointers.GetAt(i)->GetName(), name) == 0)
            return m_pointers.GetAt(i);
    return nullptr;
}

void PointerManager::DeletePointer(Pointer* pointer)
{
    const int position = m_pointers.Find(pointer);
    if (position < 0)
        return;
    // The moved list holds bare pointers, so its entry goes before the delete or it would dangle.
    // m_pointers is not touched by this call, so position stays valid.
    RemoveMoved(pointer);
    m_pointers.RemoveAt(position);
    delete pointer;
}

void PointerManager::AddMoved(Pointer* pointer)
{
    // Skipping duplicates means four slots are enough for the manager's own pointers, however
    // often one of them moves in a frame.
    if (pointer && m_moved.Find(pointer) < 0)
        m_moved.Append(pointer);
}

void PointerManager::RemoveMoved(Pointer* pointer)
{
    const int position = m_moved.Find(pointer);
    if (position >= 0)
        m_moved.RemoveAt(position);
}

void PointerManager::Update()
{
    if (m_bOnlyMoved)
        return;
    for (int i = 0; i < m_pointers.Count(); ++i)
        AddMoved(m_pointers.GetAt(i));
}

Pointer* PointerManager::GetPointerAt(int position) const
{
    return position >= 0 && position < m_pointers.Count() ? m_pointers.GetAt(position) : nullptr;
}

Pointer* PointerManager::GetMovedAt(int position) const
{
    return position >= 0 && position < m_moved.Count() ? m_moved.GetAt(position) : nullptr;
}
} // namespace ZorGui
