// ObjUpdater: keeps one derived value of an interface object. A change invalidates it (and,
// through it, the values of the children that depend on it); the value is recomputed when read
// or when the object manager runs the object's updaters in the frame. An invalidation that finds
// the updater already dirty passes nothing on, so repeated changes in a frame cost one pass.
#pragma once

#include <cstdint>

namespace ZorGui
{
class BaseObj;

class ObjUpdater
{
public:
    explicit ObjUpdater(BaseObj* owner) : m_pOwner(owner) {}
    ObjUpdater(const ObjUpdater&) = delete;
    ObjUpdater& operator=(const ObjUpdater&) = delete;
    virtual ~ObjUpdater() = default;

    // Brings the value up to date when dirty.
    virtual void Update() {}
    virtual void Invalidate() { m_bDirty = 1; }

    bool IsDirty() const { return m_bDirty != 0; }
    BaseObj* GetOwner() const { return m_pOwner; }

protected:
    // True, the flag cleared, when the value must be recomputed.
    bool TakeDirty()
    {
        if (!m_bDirty)
            return false;
        m_bDirty = 0;
        return true;
    }
    // True when it was clean and is dirty now: only then is the invalidation passed on.
    bool MarkDirty()
    {
        if (m_bDirty)
            return false;
        m_bDirty = 1;
        return true;
    }

    BaseObj* m_pOwner;
    uint8_t m_bDirty = 1;
};
} // namespace ZorGui
