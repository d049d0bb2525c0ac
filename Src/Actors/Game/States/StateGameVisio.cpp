// The unit viewer: its lights, the shown model and weapon, the animations and the sounds their
// events play.
#include "Src/Actors/Game/States/StateGameVisio.h"

#include <algorithm>
#include <cstdio>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraVisio.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Gfx/World.h"

namespace Gnar
{
namespace
{
// The viewer shows the base octree alone.
constexpr int32_t kViewerOctree = 0;
constexpr float kBlendSeconds = 0.2f;
// Where the two lights stand, up and in front of the model, on either side.
const Common::Vector3 kKeyLightPosition{400.0f, -600.0f, 700.0f};
const Common::Vector3 kFillLightPosition{-500.0f, -400.0f, 300.0f};

std::unique_ptr<Gfx::CLight> MakeLight(const Common::Vector3& position, float intensity, float size)
{
    auto light = std::make_unique<Gfx::CLight>(Common::Vector3{1.0f, 1.0f, 1.0f}, Gfx::CLight::kShadowPoint,
                                               Common::FixedVector3::FromVector3(position), intensity, size,
                                               kViewerOctree);
    light->SetDirection(Common::Vector3{0.0f, 0.0f, 0.0f} - position);
    light->UpdateShadowMaterial();
    return light;
}
} // namespace

CStateGameVisio::CStateGameVisio() = default;

CStateGameVisio::~CStateGameVisio()
{
    ReleaseLights();
}

void CStateGameVisio::ReleaseLights()
{
    Gfx::CWorld* world = CGame::GetInstance().GetWorld();
    for (std::unique_ptr<Gfx::CLight>* light : {&m_pKeyLight, &m_pFillLight})
    {
        if (*light && world)
            world->RemoveLight(light->get());
        light->reset();
    }
    m_bLightsOn = false;
}

CActorGame* CStateGameVisio::Game() const
{
    return dynamic_cast<CActorGame*>(GetOwner());
}

bool CStateGameVisio::Init()
{
    m_pModel.reset();
    m_pLordModel.reset();
    m_pMotion.reset();
    m_pWeapon.reset();
    m_pAnimation = nullptr;
    m_bLightsOn = false;
    m_iWeaponFx = 0;
    m_uAnimationFlags = 0;
    m_pWeaponSheet = nullptr;
    m_events.reserve(kReservedEvents);
    return true;
}

void CStateGameVisio::Enter(CState* /*pPrevious*/)
{
    if (CActorGame* game = Game(); game && game->GetCamera())
        game->GetCamera()->ChangeState(new CStateCameraVisio());
    // The ambient colour of the deferred lighting is not kept without a device.
    m_pKeyLight = MakeLight(kKeyLightPosition, 1.0f, 6000.0f);
    m_pFillLight = MakeLight(kFillLightPosition, 0.0f, 6000.0f);
    if (Gfx::CWorld* world = CGame::GetInstance().GetWorld())
    {
        world->PushOctreeSet(kViewerOctree);
        world->AddLight(m_pKeyLight.get());
        world->AddLight(m_pFillLight.get());
    }
    LightsOn();
}

void CStateGameVisio::Leave(CState* /*pNext*/)
{
    ReleaseLights();
    ClearModel();
    if (Gfx::CWorld* world = CGame::GetInstance().GetWorld())
    {
        world->PopOctreeSet();
        world->OnOctreeSetChanged();
    }
}

int CStateGameVisio::Update(const float* pFrameMs)
{
    const float frameSeconds = (pFrameMs ? *pFrameMs : 0.0f) * 0.001f;
    if (!(m_uAnimationFlags & kWatchEvents) || !m_pAnimation)
    {
        if (m_pMotion)
            m_pMotion->Update(frameSeconds);
        return 0;
    }
    // The events due are those after the current time, up to and with the end of this frame.
    const float now = m_pAnimation->GetTime();
    for (const Gfx::SAnimationEvent& event : m_events)
    {
        if (!(event.m_fTime > now && event.m_fTime <= now + frameSeconds))
            continue;
        if (event.m_name == "hit")
            PlayHit((m_uAnimationFlags & kSecondSet) != 0, (m_uAnimationFlags & kNamedSound) != 0);
        else if (event.m_name == "sound")
            PlaySound((m_uAnimationFlags & kSecondSet) != 0);
    }
    if (m_pMotion)
        m_pMotion->Update(frameSeconds);
    return 0;
}

std::unique_ptr<Gfx::CObject> CStateGameVisio::MakeModel(const CDataSheet_Model* model, const char* prefix)
{
    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szName, sizeof(desc.m_szName), "%s%d", prefix, m_iObjectNumber++);
    if (model)
    {
        Common::CopyBounded(desc.m_szModelFile, model->ModelFile.Get() ? model->ModelFile.Get() : "");
        Common::CopyBounded(desc.m_szAnimationFile,
                            model->AnimationSet.Get() ? model->AnimationSet.Get() : "");
    }
    desc.m_bAnimated = true;
    desc.m_iOctree = kViewerOctree;
    std::unique_ptr<Gfx::CObject> object = Gfx::CObject::Create(desc);
    m_pMotion = std::make_unique<Gfx::CMotionActor>();
    for (int i = 0; model && i < model->Animations.Count(); ++i)
    {
        const CDataSheet_Animations* animation = model->Animations.GetAt(i);
        if (!animation)
            continue;
        m_pMotion->LoadAnimation(animation->File.Get(), animation->Name.Get());
        object->LoadAnimation(animation->File.Get(), animation->Name.Get());
    }
    return object;
}

void CStateGameVisio::ShowCharacter(const CDataSheet_Character* sheet, int variant)
{
    ClearModel();
    if (!sheet)
        return;
    if (const CDataSheet_DungeonLord* lord = sheet->DungeonLord.Get())
    {
        // A lord is built from its parts; its legs come first and carry the skeleton.
        const CDataSheet_DungeonLordPart* legs = lord->Parts.Count() > 0 ? lord->Parts.GetAt(0) : nullptr;
        m_pLordModel = MakeModel(legs ? legs->Model.Get() : nullptr, "VisiLord");
        return;
    }
    if (variant < 0 || variant >= sheet->Armours.Count() || !sheet->Armours.GetAt(variant))
        return;
    m_iCameraMode = 0;
    m_fCameraDistance = -1.0f;
    m_pCameraTarget = nullptr;
    m_pModel = MakeModel(sheet->Armours.GetAt(variant), "VisiMan");
    m_fScale = sheet->Scale;
    m_pModel->GetLink().SetScale(m_fScale);
    if (sheet->Weapons.Count() > 0)
        ShowWeapon(sheet->Weapons.GetAt(std::min(variant, sheet->Weapons.Count() - 1)));
}

void CStateGameVisio::RemoveWeapon()
{
    if (m_iWeaponFx != 0)
    {
        Gfx::CWorld* world = CGame::GetInstance().GetWorld();
        if (Gfx::CFxManager* fx = world ? world->GetFxManager() : nullptr)
            fx->RemoveFxById(m_iWeaponFx, 0.0f);
        m_iWeaponFx = 0;
    }
    m_pWeapon.reset();
}

void CStateGameVisio::ShowWeapon(const CDataSheet_Weapon* sheet)
{
    m_pWeaponSheet = sheet;
    RemoveWeapon();
    if (!sheet || !m_pModel || !sheet->ModelFile.Get() || !*sheet->ModelFile.Get())
        return;
    Gfx::CObjectDesc desc;
    Common::CopyBounded(desc.m_szModelFile, sheet->ModelFile.Get());
    desc.m_iOctree = kViewerOctree;
    // The bones come with the model's skeleton; the weapon stands with the model at its scale.
    desc.m_bAttachPoints = true;
    desc.m_bAttachEffects = true;
    m_pWeapon = Gfx::CObject::Create(desc);
    m_pWeapon->GetLink().SetScale(m_fScale);
    Gfx::CWorld* world = CGame::GetInstance().GetWorld();
    Gfx::CFxManager* manager = world ? world->GetFxManager() : nullptr;
    if (!sheet->Fx || !manager)
        return;
    Gfx::CFxDesc fxDesc;
    fxDesc.m_iOctree = kViewerOctree;
    fxDesc.m_offset =
        Common::Vector3{float(sheet->FxOffsetX), float(sheet->FxOffsetY), float(sheet->FxOffsetZ)};
    fxDesc.m_bAttach = true;
    Common::CopyBounded(fxDesc.m_szBoneName, sheet->FxBone.Get() ? sheet->FxBone.Get() : "NO_BONE");
    if (Gfx::CFx* fx = Gfx::AddFx(sheet->Fx.Get()->Name.Get(), manager, m_pWeapon.get(), fxDesc))
        m_iWeaponFx = fx->m_iId;
}

void CStateGameVisio::ClearModel()
{
    if (m_pMotion)
        m_pMotion->Stop();
    m_pAnimation = nullptr;
    m_events.clear();
    RemoveWeapon();
    m_pModel.reset();
    m_pLordModel.reset();
    m_pMotion.reset();
}

void CStateGameVisio::LightsOn()
{
    for (Gfx::CLight* light : {m_pKeyLight.get(), m_pFillLight.get()})
        if (light)
            light->GetLink().Show();
    m_bLightsOn = true;
}

void CStateGameVisio::LightsOff()
{
    for (Gfx::CLight* light : {m_pKeyLight.get(), m_pFillLight.get()})
        if (light)
            light->GetLink().Hide();
    m_bLightsOn = false;
}

void CStateGameVisio::PlayAnimation(int animation, uint8_t flags)
{
    if (m_pMotion)
        m_pMotion->Stop();
    m_pAnimation = nullptr;
    m_events.clear();
    if ((flags & kWatchEvents) && m_pMotion)
    {
        m_events = m_pMotion->GetEvents(animation);
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Gfx::SAnimationEvent& a, const Gfx::SAnimationEvent& b)
                         { return a.m_fTime < b.m_fTime; });
    }
    m_uAnimationFlags = flags;
    if (m_pMotion)
        m_pAnimation = m_pMotion->Play(animation, (flags & kLoop) != 0, kBlendSeconds);
}

void CStateGameVisio::FaceCamera(float angle)
{
    if (!m_pModel)
        return;
    const Common::Quaternion turn =
        Common::Quaternion::FromAxisAngle(angle, Common::Vector3{0.0f, 0.0f, 1.0f});
    Common::Vector3 forward = turn.RotateVector(m_cameraForward);
    forward.Normalize();
    const Common::Vector3 facing = Common::Vector3{0.0f, 0.0f, 0.0f} - forward;
    m_pModel->GetLink().SetRotation(
        Common::Quaternion::FromVectors(Common::Vector3{0.0f, 1.0f, 0.0f}, facing));
}

void CStateGameVisio::PlayFrom(const CDataSheet_WeaponSounds* sounds, bool useNamed, bool secondList)
{
    if (!sounds || !m_pModel)
        return;
    const char* name = nullptr;
    if (useNamed && sounds->MainSound.Name.Get() && *sounds->MainSound.Name.Get())
        name = sounds->MainSound.Name.Get();
    const CSheetTable& list = secondList ? static_cast<const CSheetTable&>(sounds->Sounds2) : sounds->Sounds;
    if (!name && list.Count() > 0)
    {
        // A cosmetic pick: the interface generator, never the shared one.
        const uint32_t pick =
            CGame::GetInstance().GetInterfaceRandom().Rand32Range(uint32_t(list.Count() - 1), 0);
        const auto* sound = static_cast<const CDataSheet_Sound*>(list.GetBase(int(pick)));
        name = sound ? sound->Name.Get() : nullptr;
    }
    CGameSound* player = CGame::GetInstance().GetSound();
    if (!name || !player)
        return;
    player->Play3DSound(name, kViewerOctree, m_pModel->GetLink().GetPosition(), false, 1.0f, 0.0f,
                        kSoundMinDistance, kSoundMaxDistance, kSoundCategory);
}

void CStateGameVisio::PlayHit(bool secondSet, bool namedSound)
{
    if (!m_pWeaponSheet)
        return;
    const auto& set = secondSet ? m_pWeaponSheet->AltSounds : m_pWeaponSheet->Sounds;
    PlayFrom(set.Get(), namedSound, false);
}

void CStateGameVisio::PlaySound(bool secondSet)
{
    if (!m_pWeaponSheet)
        return;
    const auto& set = secondSet ? m_pWeaponSheet->AltSounds : m_pWeaponSheet->Sounds;
    PlayFrom(set.Get(), false, true);
}
} // namespace Gnar
