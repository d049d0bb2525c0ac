// CObject: making render objects and registering their animations; the loading list.
#include "Src/Gfx/Object.h"

#include <algorithm>

namespace Gnar::Gfx
{
CObject::CObject(const CObjectDesc& desc) : m_desc(desc)
{
    m_link.SetPosition(desc.m_position);
}

std::unique_ptr<CObject> CObject::Create(const CObjectDesc& desc)
{
    return std::unique_ptr<CObject>(new CObject(desc));
}

bool CObject::LoadAnimation(const char* path, const char* name)
{
    const std::string key = name ? name : "";
    if (std::find(m_animationNames.begin(), m_animationNames.end(), key) != m_animationNames.end())
        return false;
    m_animationNames.push_back(key);
    m_animationFiles.push_back(path ? path : "");
    return true;
}

// Objects are ready when made in this build, so nothing is ever loading.
void UpdateLoadingObjects() {}
} // namespace Gnar::Gfx
