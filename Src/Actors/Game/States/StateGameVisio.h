// CStateGameVisio: the unit viewer of the menus. It shows one character model with its weapon
// and the weapon's effect under a key and a fill light, plays the model's animations and, when
// asked to, the weapon's hit and swing sounds at the animation's "hit" and "sound" events. The
// model's motion actor runs on the raw frame time when the game clock stands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Math/Vector3.h"
#include "Src/Game/State.h"
#include "ZorRenderer/MotionActor.h"

namespace Gnar
{
namespace Gfx
{
class CLight;
class CObject;
} // namespace Gfx
class CActorGame;
class CDataSheet_DungeonLord;
class CDungeonLordModel;
class CDataSheet_Character;
class CDataSheet_Model;
class CDataSheet_WeaponSounds;
class CDataSheet_Weapon;

class CStateGameVisio : public CState
{
public:
    // Animation flags of PlayAnimation.
    static constexpr uint8_t kLoop = 0x01;
    static constexpr uint8_t kWatchEvents = 0x20;
    static constexpr uint8_t kSecondSet = 0x40;
    static constexpr uint8_t kNamedSound = 0x80;
    static constexpr int kReservedEvents = 16;
    // The ranges of the sounds played at the model.
    static constexpr float kSoundMinDistance = 250.0f;
    static constexpr float kSoundMaxDistance = 2500.0f;
    static constexpr int kSoundCategory = 2;

    CStateGameVisio();
    ~CStateGameVisio() override;

    bool Init() override;
    void Enter(CState* pPrevious) override;
    void Leave(CState* pNext) override;
    // Updates the model, then plays the watched events that fall within this frame.
    int Update(const float* pFrameMs) override;

    // Shows the character's model variant (its armour of that index) and its weapon.
    void ShowCharacter(const CDataSheet_Character* sheet, int variant);
    void ShowWeapon(const CDataSheet_Weapon* sheet);
    // Builds the lord's body (no owner) in the colour, the legs' animations on its skeleton.
    void ShowDungeonLord(const CDataSheet_DungeonLord* lord, const Common::Vector3& colour);
    void ClearModel();
    void LightsOn();
    void LightsOff();
    void PlayAnimation(int animation, uint8_t flags);
    // Turns the model to face the camera whose forward vector is turned by the angle (radians).
    void FaceCamera(float angle);
    void PlayHit(bool secondSet, bool namedSound);
    void PlaySound(bool secondSet);

    Gfx::CObject* GetModel() const { return m_pModel.get(); }
    CDungeonLordModel* GetLordModel() const { return m_pLordModel.get(); }
    Gfx::CObject* GetWeapon() const { return m_pWeapon.get(); }
    // The motion actor of the shown model (or lord), or null.
    ZorRenderer::CMotionActor* GetMotionActor() const;
    Skeleton::AnimationControl* GetAnimation() const { return m_pAnimation; }
    Gfx::CLight* GetKeyLight() const { return m_pKeyLight.get(); }
    Gfx::CLight* GetFillLight() const { return m_pFillLight.get(); }
    bool AreLightsOn() const { return m_bLightsOn; }
    int32_t GetWeaponFx() const { return m_iWeaponFx; }
    float GetScale() const { return m_fScale; }
    uint8_t GetAnimationFlags() const { return m_uAnimationFlags; }
    const std::vector<ZorRenderer::AnimationAnnotation>& GetAnimationEvents() const { return m_events; }
    // The camera values a shown model resets.
    int32_t GetCameraMode() const { return m_iCameraMode; }
    float GetCameraDistance() const { return m_fCameraDistance; }
    // The main camera's forward vector that FaceCamera turns (the camera has no orientation of
    // its own in this build).
    void SetCameraForward(const Common::Vector3& forward) { m_cameraForward = forward; }

private:
    CActorGame* Game() const;
    void RemoveWeapon();
    // The shown model or lord, or null.
    Gfx::CObject* GetShownObject() const;
    // Takes both lights out of the graphics world and deletes them.
    void ReleaseLights();
    // A render object of the model sheet named prefix and a running number, its motion actor
    // on the sheet's animations (their ids kept in the sheet's order).
    std::unique_ptr<Gfx::CObject> MakeModel(const CDataSheet_Model* model, const char* prefix);
    // Loads the model sheet's animations on the object and keeps their ids for PlayAnimation.
    void LoadAnimations(Gfx::CObject& object, const CDataSheet_Model* model);
    // Plays a sound of a weapon sound set at the model: the named sound when asked for and
    // named, else a random one of the list.
    void PlayFrom(const CDataSheet_WeaponSounds* sounds, bool useNamed, bool secondList);

    std::unique_ptr<CDungeonLordModel> m_pLordModel;
    std::unique_ptr<Gfx::CObject> m_pModel;
    std::vector<uint32_t> m_aAnimationIds;
    std::unique_ptr<Gfx::CObject> m_pWeapon;
    float m_fScale = 1.0f;
    std::unique_ptr<Gfx::CLight> m_pKeyLight;
    std::unique_ptr<Gfx::CLight> m_pFillLight;
    int32_t m_iCameraMode = 0;
    float m_fCameraDistance = -1.0f;
    const void* m_pCameraTarget = nullptr;
    Skeleton::AnimationControl* m_pAnimation = nullptr;
    bool m_bLightsOn = false;
    int32_t m_iWeaponFx = 0;
    std::vector<ZorRenderer::AnimationAnnotation> m_events;
    uint8_t m_uAnimationFlags = 0;
    const CDataSheet_Weapon* m_pWeaponSheet = nullptr;
    Common::Vector3 m_cameraForward{0.0f, 1.0f, 0.0f};
    int m_iObjectNumber = 0;
};
} // namespace Gnar
