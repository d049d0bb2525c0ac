// PointerManager: the pointers of the interface (four at most) and those to hit-test in this
// frame: the ones that moved, or every pointer when the only-moved flag is off. Main thread only.
#pragma once

#include "Common/Utils/SlotList.h"

namespace ZorGui
{
class BaseObj;
class Pointer;

class PointerManager
{
public:
    static constexpr int kMaxPointers = 4;

    PointerManager() = default;
    // Deletes the pointers; their objects hear nothing.
    ~PointerManager();
    PointerManager(const PointerManager&) = delete;
    PointerManager& operator=(const PointerManager&) = delete;

    // The root the pointers are tested against last (it clears the hover); it takes part in
    // the pointer pass.
    void Init(BaseObj* root);
    // Null, logged, when the name is taken or four pointers exist.
    Pointer* CreatePointer(const char* name);
    Pointer* FindPointer(const char* name) const;
    void DeletePointer(Pointer* pointer);
    void AddMoved(Pointer* pointer);
    void RemoveMoved(Pointer* pointer);
    // Without the only-moved flag every pointer is tested in this frame.
    void Update();

    BaseObj* GetRoot() const { return m_pRoot; }
    void SetOnlyMoved(bool onlyMoved) { m_bOnlyMoved = onlyMoved; }
    bool IsOnlyMoved() const { return m_bOnlyMoved; }
    int GetPointerCount() const { return m_pointers.Count(); }
    Pointer* GetPointerAt(int position) const;
    int GetMovedCount() const { return m_moved.Count(); }
    Pointer* GetMovedAt(int position) const;

private:
    Common::TSlotList<Pointer*> m_pointers{kMaxPointers};
    Common::TSlotList<Pointer*> m_moved{kMaxPointers};
    bool m_bOnlyMoved = true;
    BaseObj* m_pRoot = nullptr;
};
} // namespace ZorGui
