// The unit viewer: its lights, the shown model and weapon, the animations and the sounds their
// events play.
#include "Src/Actors/Game/States/StateGameVisio.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraVisio.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Database/DataSheetManager.h"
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
// The blend time handed to the motion actor whenever an animation starts.
constexpr float kBlendSeconds = 0.2f;
// Where the two lights stand, up and in front of the model, on either side.
const Common::Vector3 kKeyLightPosition{400.0f, -600.0f, 700.0f};
const Common::Vector3 kFillLightPosition{-500.0f, -400.0f, 300.0f};
// The colour a dungeon lord is shown in.
const Common::Vector3 kLordColour{0.3f, 0.2f, 0.6f};

// Builds a white light aimed at the origin: from (400, -600, 700) the direction is (-400, 600,
// -700), which is not normalised here. The caller owns the light and must still add it to the
// world.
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

// Covers a state destroyed without Leave. The members would free the lights by themselves, but the
// world would keep its pointers to them.
CStateGameVisio::~CStateGameVisio()
{
    ReleaseLights();
}

// The world holds plain pointers to lights this state owns, so each light is taken out of the
// world before it is deleted. A second call finds both pointers empty and does nothing more, which
// lets Leave and the destructor both call it.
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

// Expects a state that shows nothing yet: the effect id is set to 0 without removing an effect,
// and the lights are left alone.
bool CStateGameVisio::Init()
{
    m_pModel.reset();
    m_pLordModel.reset();
    m_aAnimationIds.clear();
    m_pWeapon.reset();
    m_pAnimation = nullptr;
    m_bLightsOn = false;
    m_iWeaponFx = 0;
    m_uAnimationFlags = 0;
    m_pWeaponSheet = nullptr;
    // Clearing the list later keeps this capacity, so reading the events of an animation need not
    // allocate until it is exceeded.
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
        // This push is matched by the pop in Leave. Both depend only on the world being there, and
        // a change to one needs the same change in the other.
        world->PushOctreeSet(kViewerOctree);
        world->AddLight(m_pKeyLight.get());
        world->AddLight(m_pFillLight.get());
    }
    LightsOn();
}

void CStateGameVisio::Leave(CState* /*pNext*/)
{
    // Lights, model and weapon effect go while the viewer's octree set is still in force; the set
    // is popped last.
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
    // The frame time comes in milliseconds, while event times are in seconds. A null pointer
    // counts as 0, which makes the window below empty, so no event plays.
    const float frameSeconds = (pFrameMs ? *pFrameMs : 0.0f) * 0.001f;
    if (m_pLordModel)
        m_pLordModel->UpdateLoading();
    else if (Gfx::CObject* shown = GetShownObject())
        shown->Update();
    if (!(m_uAnimationFlags & kWatchEvents) || !m_pAnimation)
        return 0;
    // The events due are those after the current time, up to and with the end of this frame
    // (the frame's animation step comes after).
    const float now = m_pAnimation->GetLocalTime();
    // The window is open at its start and closed at its end, so neighbouring frames do not play an
    // event twice. At 1.00 s with a 20 ms frame, an event at 1.01 plays, one at 1.00 does not, and
    // one at 1.05 waits.
    for (const ZorRenderer::AnimationAnnotation& event : m_events)
    {
        if (!(event.m_fTime > now && event.m_fTime <= now + frameSeconds))
            continue;
        // Building a std::string from a null pointer is undefined, so a missing text is replaced
        // first. Texts other than the two below play nothing.
        const std::string name = event.m_szText ? event.m_szText : "";
        if (name == "hit")
            PlayHit((m_uAnimationFlags & kSecondSet) != 0, (m_uAnimationFlags & kNamedSound) != 0);
        else if (name == "sound")
            PlaySound((m_uAnimationFlags & kSecondSet) != 0);
    }
    return 0;
}

// A dungeon lord is represented by its legs, the part its animations are loaded on. The ordinary
// model takes precedence, and the result is null when nothing is shown or the lord has no legs
// object.
Gfx::CObject* CStateGameVisio::GetShownObject() const
{
    if (m_pModel)
        return m_pModel.get();
    return m_pLordModel ? m_pLordModel->GetLegs() : nullptr;
}

ZorRenderer::CMotionActor* CStateGameVisio::GetMotionActor() const
{
    const Gfx::CObject* shown = GetShownObject();
    return shown ? shown->GetMotionActor() : nullptr;
}

// Creates an animated object from a model sheet and refills the animation ids for it. A null sheet
// gives an object without file names and an empty id list.
std::unique_ptr<Gfx::CObject> CStateGameVisio::MakeModel(const CDataSheet_Model* model, const char* prefix)
{
    Gfx::CObjectDesc desc;
    // The running number keeps names apart when models are swapped: "VisiMan" with 3 gives
    // "VisiMan3", and the next model gets 4.
    std::snprintf(desc.m_szName, sizeof(desc.m_szName), "%s%d", prefix, m_iObjectNumber++);
    if (model)
    {
        Common::CopyBounded(desc.m_szModelFile, model->ModelFile.Get() ? model->ModelFile.Get() : "");
        Common::CopyBounded(desc.m_szSkeletonFile,
                            model->AnimationSet.Get() ? model->AnimationSet.Get() : "");
    }
    desc.m_bAnimated = true;
    desc.m_iOctree = kViewerOctree;
    std::unique_ptr<Gfx::CObject> object = Gfx::CObject::Create(desc);
    LoadAnimations(*object, model);
    return object;
}

// Fills the id list that PlayAnimation indexes and loads the files into the object. The list
// belongs to the model shown last, so it is emptied even when there is no sheet, and then every
// index is refused.
void CStateGameVisio::LoadAnimations(Gfx::CObject& object, const CDataSheet_Model* model)
{
    m_aAnimationIds.clear();
    for (int i = 0; model && i < model->Animations.Count(); ++i)
    {
        const CDataSheet_Animations* animation = model->Animations.GetAt(i);
        const char* name = animation ? animation->Name.Get() : nullptr;
        // A null row gets an entry too, so positions stay equal to the sheet's rows: with rows
        // walk, null, run, the run is still index 2.
        m_aAnimationIds.push_back(Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu));
        if (animation)
            object.LoadAnimation(animation->File.Get(), name);
    }
    // A menu model moves while the game clock stands.
    if (ZorRenderer::CMotionActor* actor = object.GetMotionActor())
        actor->SetRealTimeFallback(true);
}

// Relies on ShowCharacter having cleared the viewer: an ordinary model left in place would hide
// the lord from GetShownObject.
void CStateGameVisio::ShowDungeonLord(const CDataSheet_DungeonLord* lord, const Common::Vector3& colour)
{
    if (!lord)
        return;
    Gfx::CWorld* world = CGame::GetInstance().GetWorld();
    m_pLordModel = std::make_unique<CDungeonLordModel>(world ? world->GetFxManager() : nullptr,
                                                       DataSheetManager::GetActive());
    m_pLordModel->Create(colour, nullptr, lord->Parts, kViewerOctree);
    // The legs play the animations listed in the body's sheet; without a legs object the id list
    // stays empty.
    if (Gfx::CObject* legs = m_pLordModel->GetLegs())
        LoadAnimations(*legs, m_pLordModel->GetBodySheet());
}

// Replaces whatever is shown. The old model goes first, so a null sheet or a variant without
// armour leaves the viewer empty. A sheet with a dungeon lord ignores the variant.
void CStateGameVisio::ShowCharacter(const CDataSheet_Character* sheet, int variant)
{
    ClearModel();
    if (!sheet)
        return;
    if (const CDataSheet_DungeonLord* lord = sheet->DungeonLord.Get())
    {
        ShowDungeonLord(lord, kLordColour);
        return;
    }
    if (variant < 0 || variant >= sheet->Armours.Count() || !sheet->Armours.GetAt(variant))
        return;
    m_iCameraMode = 0;
    m_fCameraDistance = -1.0f;
    m_pCameraTarget = nullptr;
    m_pModel = MakeModel(sheet->Armours.GetAt(variant), "VisiMan");
    // The scale is stored before ShowWeapon runs, because the weapon takes its own scale from this
    // field.
    m_fScale = sheet->Scale;
    m_pModel->GetLink().SetScale(m_fScale);
    // Armours beyond the last weapon share that weapon: with 3 weapons, variant 1 shows weapon 1
    // and variant 4 shows weapon 2.
    if (sheet->Weapons.Count() > 0)
        ShowWeapon(sheet->Weapons.GetAt(std::min(variant, sheet->Weapons.Count() - 1)));
}

void CStateGameVisio::RemoveWeapon()
{
    // The effect is attached to the weapon object, so it is removed before that object is deleted.
    // An id of 0 means there is no effect.
    if (m_iWeaponFx != 0)
    {
        Gfx::CWorld* world = CGame::GetInstance().GetWorld();
        if (Gfx::CFxManager* fx = world ? world->GetFxManager() : nullptr)
            fx->RemoveFxById(m_iWeaponFx, 0.0f);
        m_iWeaponFx = 0;
    }
    m_pWeapon.reset();
}

// Swaps the weapon beside the current model. A null sheet just takes the old one away.
void CStateGameVisio::ShowWeapon(const CDataSheet_Weapon* sheet)
{
    // Stored ahead of the early return, because PlayHit and PlaySound read their sounds from this
    // sheet even when the weapon has no model file.
    m_pWeaponSheet = sheet;
    RemoveWeapon();
    if (!sheet || !m_pModel || !sheet->ModelFile.Get() || !*sheet->ModelFile.Get())
        return;
    Gfx::CObjectDesc desc;
    Common::CopyBounded(desc.m_szModelFile, sheet->ModelFile.Get());
    desc.m_iOctree = kViewerOctree;
    // The weapon stands with the model at its scale.
    m_pWeapon = Gfx::CObject::Create(desc);
    m_pWeapon->GetLink().SetScale(m_fScale);
    Gfx::CWorld* world = CGame::GetInstance().GetWorld();
    Gfx::CFxManager* manager = world ? world->GetFxManager() : nullptr;
    // The weapon stays visible without its effect when the sheet has none or no effect manager
    // exists.
    if (!sheet->Fx || !manager)
        return;
    Gfx::CFxDesc fxDesc;
    fxDesc.m_iOctree = kViewerOctree;
    fxDesc.m_offset =
        Common::Vector3{float(sheet->FxOffsetX), float(sheet->FxOffsetY), float(sheet->FxOffsetZ)};
    fxDesc.m_bAttach = true;
    Common::CopyBounded(fxDesc.m_szBoneName, sheet->FxBone.Get() ? sheet->FxBone.Get() : "NO_BONE");
    // The fx sheet's file is the effect the manager plays (its name only labels it).
    if (Gfx::CFx* fx = Gfx::AddFx(sheet->Fx.Get()->File.Get(), manager, m_pWeapon.get(), fxDesc))
        m_iWeaponFx = fx->m_iId;
}

// Takes things down in order of dependence: the animation stops while the object that holds its
// motion actor still exists, the weapon follows with its effect, and the models go last.
void CStateGameVisio::ClearModel()
{
    if (ZorRenderer::CMotionActor* actor = GetMotionActor())
        actor->StopAnimation(m_pAnimation);
    m_pAnimation = nullptr;
    m_events.clear();
    RemoveWeapon();
    m_pModel.reset();
    // The lord's parts are released explicitly before its wrapper is destroyed.
    if (m_pLordModel)
        m_pLordModel->Release(true);
    m_pLordModel.reset();
    m_aAnimationIds.clear();
}

// Only shows the lights, which stay registered with the world either way. Before Enter and after
// ReleaseLights there are none, and just the flag changes.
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

// Stops the current animation before checking the index, so an index outside the list, such as -1,
// serves as a stop. The flags are stored for Update, which reads them at each event to choose the
// sounds.
void CStateGameVisio::PlayAnimation(int animation, uint8_t flags)
{
    ZorRenderer::CMotionActor* actor = GetMotionActor();
    if (actor)
        actor->StopAnimation(m_pAnimation);
    m_pAnimation = nullptr;
    m_events.clear();
    m_uAnimationFlags = flags;
    Gfx::CObject* shown = GetShownObject();
    // A motion actor is only ever reached through a shown object, so this test also covers the use
    // of the object below.
    if (!actor || animation < 0 || animation >= static_cast<int>(m_aAnimationIds.size()))
        return;
    shown->Update();
    const uint32_t id = m_aAnimationIds[static_cast<size_t>(animation)];
    if (flags & kWatchEvents)
    {
        actor->GetAnnotations(id, m_events);
        // Update plays due events in list order, so they are put in time order; the stable sort
        // keeps events of equal time as they were listed.
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const ZorRenderer::AnimationAnnotation& a,
                            const ZorRenderer::AnimationAnnotation& b) { return a.m_fTime < b.m_fTime; });
    }
    m_pAnimation = actor->PlayAnimation(id, (flags & kLoop) != 0, kBlendSeconds, 1.0f, false, true);
}

// Turns the camera's forward vector about the vertical axis, reverses it to point back at the
// viewer, and rotates the model's +y axis onto it. With forward (0, -1, 0) and angle 0 the target
// is (0, 1, 0), so the model keeps its unrotated pose. A dungeon lord is not turned.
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

// Plays one sound at the model's position. The named sound wins if it is asked for and filled in;
// otherwise one is picked from the chosen list. A dungeon lord has no ordinary model here, so its
// events stay silent.
void CStateGameVisio::PlayFrom(const CDataSheet_WeaponSounds* sounds, bool useNamed, bool secondList)
{
    if (!sounds || !m_pModel)
        return;
    const char* name = nullptr;
    if (useNamed && sounds->MainSound.Name.Get() && *sounds->MainSound.Name.Get())
        name = sounds->MainSound.Name.Get();
    // Both lists are read through their common base, which is why the picked row is cast back to a
    // sound sheet below.
    const CSheetTable& list = secondList ? static_cast<const CSheetTable&>(sounds->Sounds2) : sounds->Sounds;
    // The test for an empty list also protects the subtraction: 0 - 1 would wrap to the largest
    // 32-bit value. Three sounds give the bounds 2 and 0.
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

// A hit draws on the first list, or on the named sound if the animation was started with that
// flag. PlayFrom handles a weapon without a sound set.
void CStateGameVisio::PlayHit(bool secondSet, bool namedSound)
{
    if (!m_pWeaponSheet)
        return;
    const auto& set = secondSet ? m_pWeaponSheet->AltSounds : m_pWeaponSheet->Sounds;
    PlayFrom(set.Get(), namedSound, false);
}

// Differs from a hit in using the second list and in never asking for the named sound.
void CStateGameVisio::PlaySound(bool secondSet)
{
    if (!m_pWeaponSheet)
        return;
    const auto& set = secondSet ? m_pWeaponSheet->AltSounds : m_pWeaponSheet->Sounds;
    PlayFrom(set.Get(), false, true);
}
} // namespace Gnar
