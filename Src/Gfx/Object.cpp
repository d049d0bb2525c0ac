// CObject: making render objects and registering their animations; the loading list.
#include "Src/Gfx/Object.h"

#include <algorithm>

namespace Gnar::Gfx
{
CObject::CObject(const CObjectDesc& desc) : m_desc(desc), m_iOctree(desc.m_iOctree)
{
    m_link.SetPosition(desc.m_position);
}

std::unique_ptr<CObject> CObject::Create(const CObjectDesc& desc)
{
    return std::unique_ptr<CObject>(new CObject(desc));
}

void CObject::ChangeOctree(int32_t from, int32_t to)
{
    if (from == to)
        return;
    m_iOctree = to;
    m_desc.m_iOctree = to;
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

void CObject::SetMaterialVec3(CObject* object, const Common::Vector3& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value.x, value.y, value.z, 0.0f}, 3);
}

void CObject::SetMaterialFloat(CObject* object, float value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value, 0.0f, 0.0f, 0.0f}, 1);
}

void CObject::SetMaterialVec4(CObject* object, const Common::Vector4& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, value, 4);
}

void CObject::SetMaterialParameter(const char* name, const Common::Vector4& value, int count)
{
    const std::string key = name ? name : "";
    for (SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
        {
            parameter.m_value = value;
            parameter.m_iCount = count;
            return;
        }
    m_materialParameters.push_back({key, value, count});
}

const CObject::SMaterialParameter* CObject::FindMaterialParameter(const char* name) const
{
    const std::string key = name ? name : "";
    for (const SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
            return &parameter;
    return nullptr;
}

// Objects are ready when made in this build, so nothing is ever loading.
void UpdateLoadingObjects() {}
} // namespace Gnar::Gfx
