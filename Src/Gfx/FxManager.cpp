// CFxManager: launching, finding, stopping and removing effects.
#include "Src/Gfx/FxManager.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Utils/StringBuffer.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
namespace
{
// The rotation an effect keeps for its orientation mode (x, y, z, w).
Common::Quaternion OrientationRotation(int32_t mode)
{
    switch (mode)
    {
    case 2:
        return {0.5f, 0.5f, 0.5f, 0.5f};
    case 3:
        return {0.5f, 0.5f, 0.5f, -0.5f};
    case 4:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    case 5:
        return {0.5f, 0.5f, -0.5f, -0.5f};
    case 6:
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case 7:
        return {1.0f, 0.0f, 0.0f, 0.0f};
    default:
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}
} // namespace

CFxManager::CFxManager(int capacity)
{
    m_fx.reserve(size_t(std::max(capacity, 0)));
}

CFxManager::~CFxManager() = default;

CFx* CFxManager::GetFx(int32_t id) const
{
    for (const std::unique_ptr<CFx>& fx : m_fx)
        if (fx->m_iId == id)
            return fx.get();
    return nullptr;
}

void CFxManager::RemoveFxById(int32_t id, float fadeTime)
{
    if (CFx* fx = GetFx(id))
        RemoveFx(fx, fadeTime);
}

void CFxManager::RemoveFx(CFx* fx, float fadeTime)
{
    if (!fx)
        return;
    fx->m_desc.m_bPersistent = false;
    if (fx->m_desc.m_fFadeTime != 0.0f)
        fadeTime = fx->m_desc.m_fFadeTime;
    if (fx->m_iState != CFx::STATE_PLAYING && fx->m_iState != CFx::STATE_ENDED)
        return;
    const bool listed =
        std::any_of(m_fx.begin(), m_fx.end(), [fx](const auto& held) { return held.get() == fx; });
    if (!listed)
    {
        Common::ShowAssert("FX already removed! (maybe you try to remove a fx you already fade out ?");
        return;
    }
    if (fadeTime > 0.0f && fx->m_pObject)
    {
        fx->m_fFadeOut = fadeTime;
        fx->m_iState = CFx::STATE_FADING;
        return;
    }
    fx->m_iState = CFx::STATE_REMOVE;
}

void CFxManager::RemoveFinishedFx()
{
    for (std::unique_ptr<CFx>& fx : m_fx)
    {
        if (fx->m_iState == CFx::STATE_FADING)
            fx->m_iState = CFx::STATE_REMOVE; // no particles to wait for
        else if (fx->m_iState == CFx::STATE_REMOVE)
            fx.reset();
    }
    // Close the gaps by moving the last effect into each, as the list always has.
    for (size_t i = 0; i < m_fx.size();)
    {
        if (m_fx[i])
        {
            ++i;
            continue;
        }
        m_fx[i] = std::move(m_fx.back());
        m_fx.pop_back();
    }
}

void CFxManager::Clear()
{
    m_fx.clear();
}

CFx* CFxManager::Append(std::unique_ptr<CFx> fx)
{
    fx->m_iId = m_bRestoring ? m_iRestoredFxId-- : m_iNextFxId++;
    m_fx.push_back(std::move(fx));
    return m_fx.back().get();
}

bool CFxManager::AttachFx(CFx* fx, CObject* object, const char* bone)
{
    if (!fx || !fx->m_pObject || !object)
        return false;
    CObject& own = *fx->m_pObject;
    if (own.GetParent() && own.GetParent() != object)
    {
        Common::ShowAssert("fx already have a different parent");
        return false;
    }
    own.SetAttachable(true);
    own.AttachToBone(object, bone);
    return true;
}

uint16_t CFxManager::DetachFx(CFx* fx, bool dropFromOwner)
{
    if (!fx)
        return 0;
    if (fx->m_pObject && fx->m_pObject->GetParent())
        CObject::DetachFrom(fx->m_pObject.get(), fx->m_pObject->GetParent(), true);
    fx->m_desc.m_bAttach = false;
    if (!dropFromOwner)
        return 0;
    const uint16_t owner = fx->m_uOwner;
    fx->m_uOwner = 0;
    return owner;
}

void CFxManager::HideFx(int32_t id)
{
    CFx* fx = GetFx(id);
    if (!fx || !fx->m_bVisible)
        return;
    fx->m_bVisible = false;
    if (fx->m_pObject)
        fx->m_pObject->SetNodesVisible(false);
}

void CFxManager::ShowFx(int32_t id)
{
    CFx* fx = GetFx(id);
    if (!fx || fx->m_bVisible)
        return;
    fx->m_bVisible = true;
    if (fx->m_pObject)
        fx->m_pObject->SetNodesVisible(true);
}

void CFxManager::SetFxColor(int32_t id, const Common::Vector3& colour)
{
    if (CFx* fx = GetFx(id))
        fx->m_colour = colour;
}

void CFxManager::SetFxRadius(int32_t id, float radius)
{
    CFx* fx = GetFx(id);
    if (!fx)
        return;
    fx->m_fRadius = radius;
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (fx->m_pObject && thread && thread->IsRunning())
        thread->ChangeLinkRadius(&fx->GetLink(), radius);
}

CFx* AddFx(const char* fileName, CFxManager* manager, CObject* carrier, const CFxDesc& desc)
{
    if (!fileName || !*fileName || !manager)
        return nullptr;
    Common::Vector3 position = desc.m_offset;
    if (carrier)
        position = position.Plus(carrier->GetLink().GetPosition().ToVector3());
    const int32_t octree = carrier ? carrier->GetDesc().m_iOctree : desc.m_iOctree;
    if (octree < 0)
    {
        Common::ShowAssert(
            "Octree has not been set in AddFx. Unless the parent object is not null, you have to "
            "specified an octree index.");
        return nullptr;
    }
    CObjectDesc objectDesc;
    Common::CopyBounded(objectDesc.m_szModelFile, fileName);
    objectDesc.m_position = Common::FixedVector3::FromVector3(position);
    objectDesc.m_iOctree = octree;

    auto fx = std::make_unique<CFx>();
    fx->m_desc = desc;
    fx->m_desc.m_iOctree = octree;
    fx->m_pObject = CObject::Create(objectDesc);
    fx->m_pObject->GetLink().SetRotation(Common::Quaternion::Identity());
    fx->m_position = objectDesc.m_position;
    fx->m_rotation = OrientationRotation(desc.m_iOrientationMode);
    return manager->Append(std::move(fx));
}

CFx* AddCharacterFx(const CFxDesc& desc, CFxManager* manager, const char* fileName, CObject* carrier,
                    uint16_t character)
{
    if (!carrier)
        return nullptr;
    CFx* fx = AddFx(fileName, manager, carrier, desc);
    if (!fx || !desc.m_bAttach)
        return fx;
    fx->m_uOwner = character;
    manager->AttachFx(fx, carrier, desc.m_szBoneName);
    return fx;
}
} // namespace Gnar::Gfx
