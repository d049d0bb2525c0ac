// CObject: making render objects, their motion actors and animations; the loading list.
#include "Src/Gfx/Object.h"

#include <algorithm>

#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace Gnar::Gfx
{
namespace
{
// The objects still loading, newest first.
std::vector<CObject*>& LoadingObjects()
{
    static std::vector<CObject*> s_loading;
    return s_loading;
}

void LeaveLoadingList(const CObject* object)
{
    std::vector<CObject*>& loading = LoadingObjects();
    const auto found = std::find(loading.begin(), loading.end(), object);
    if (found != loading.end())
        loading.erase(found);
}
} // namespace

CObject::CObject(const CObjectDesc& desc) : m_desc(desc), m_iOctree(desc.m_iOctree)
{
    m_link.SetPosition(desc.m_position);
    if (desc.m_bAnimated && desc.m_szAnimationFile[0] != '\0')
        m_pMotionActor = std::make_unique<ZorRenderer::CMotionActor>(&m_link);
    else
        m_bLoaded = true;
}

CObject::~CObject()
{
    LeaveLoadingList(this);
}

std::unique_ptr<CObject> CObject::Create(const CObjectDesc& desc)
{
    std::unique_ptr<CObject> object(new CObject(desc));
    if (!object->m_bLoaded)
        LoadingObjects().insert(LoadingObjects().begin(), object.get());
    return object;
}

ZorRenderer::SkeletonAnimSet* CObject::GetSkeletonAnimSet() const
{
    return m_pMotionActor ? &ZorRenderer::SkeletonAnimSet::Retrieve(m_desc.m_szAnimationFile) : nullptr;
}

float CObject::GetClipDuration(uint32_t id) const
{
    const ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
    const Skeleton::Animation* clip = set ? set->FindAnimation(id) : nullptr;
    return clip ? clip->GetDuration() : 0.0f;
}

void CObject::Update()
{
    if (m_bLoaded)
        return;
    if (m_pMotionActor && !m_pMotionActor->Init(*GetSkeletonAnimSet()))
        return;
    m_bLoaded = true;
    LeaveLoadingList(this);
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
    if (ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet())
        set->LoadAnimation(path, name);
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

void CObject::SetRenderStepFlags(const char* pattern, uint32_t set, uint32_t clear)
{
    m_renderStepChanges.push_back({pattern ? pattern : "", set, clear});
}

uint32_t CObject::GetRenderStepBits(const char* pattern) const
{
    const std::string key = pattern ? pattern : "";
    uint32_t bits = 0;
    for (const SRenderStepChange& change : m_renderStepChanges)
        if (change.m_pattern == key)
            bits = (bits | change.m_uSet) & ~change.m_uClear;
    return bits;
}

void UpdateLoadingObjects()
{
    // From a copy: a loaded object leaves the list during its update.
    const std::vector<CObject*> loading = LoadingObjects();
    for (CObject* object : loading)
        if (std::find(LoadingObjects().begin(), LoadingObjects().end(), object) != LoadingObjects().end())
            object->Update();
}
} // namespace Gnar::Gfx
