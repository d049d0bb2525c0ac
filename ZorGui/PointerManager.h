// PointerManager: the pointers of the interface and the tree they hit-test. So far it knows the
// root it tests against and whether only moved pointers are tested; the pointers and their
// controller come with the input work.
#pragma once

namespace ZorGui
{
class BaseObj;

class PointerManager
{
public:
    void Init(BaseObj* root) { m_pRoot = root; }
    // Hit-tests the pointers against the root (none yet).
    void Update() {}

    BaseObj* GetRoot() const { return m_pRoot; }
    void SetOnlyMoved(bool onlyMoved) { m_bOnlyMoved = onlyMoved; }
    bool IsOnlyMoved() const { return m_bOnlyMoved; }

private:
    BaseObj* m_pRoot = nullptr;
    bool m_bOnlyMoved = true;
};
} // namespace ZorGui
