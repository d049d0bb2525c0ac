// ObjManager: the roots and the looks of the project.
#include "ZorGui/ObjManager.h"

namespace ZorGui
{
ObjManager::ObjManager()
    : m_kDrawnRoot{"DrawnObjRoot"}, m_kPointerRoot{"PointerObjRoot"}, m_kLookRoot{"LookRoot"}
{
}

bool ObjManager::LoadLook(const char* path)
{
    if (!path || !*path)
        return false;
    m_lookPaths.emplace_back(path);
    return true;
}

void ObjManager::Update(Root*) {}

void ObjManager::RedrawAll(Root*) {}
} // namespace ZorGui
