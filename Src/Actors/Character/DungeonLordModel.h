// CDungeonLordModel: the visible body of a dungeon lord, put together from part sheets: the legs
// carry the skeleton and the motion actor, the other parts (arms, torso, head ...) hang on them.
// Upgrades swap parts, the skin set and rank re-texture them, the team colour paints them, and
// the lord speaks its voice lines. A unit whose sheet names a dungeon-lord sheet owns one (its
// legs are the unit's render object); the menu previews own one without a unit, and only they
// show the upgrade's weapon. Presentation only: nothing here feeds the rules, and the voice
// draws from the cosmetic generator on the program's own clock.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
namespace Gfx
{
class CFxManager;
class CObject;
struct CObjectDesc;
} // namespace Gfx
class CActorCharacter;
class DataSheetManager;
class ISessionHost;
class CDataSheet_DungeonLordPart;
class CDataSheet_DungeonLordUpgrade;
class CDataSheet_Model;
class CDataSheet_Weapon;
template <typename T> class TSheetRefs;

// The lord's voice lines, by what it does.
enum EDLVoice : int32_t
{
    DLVoice_Move = 0,
    DLVoice_Select = 1,
    DLVoice_Grab = 2,
    DLVoice_Active = 3,
    DLVoice_Spell = 4,
    DLVoice_Teleport = 5,
    DLVoice_Kill = 6,
    DLVoice_Rezz = 7,
};

class CDungeonLordModel
{
public:
    static constexpr int kPartKinds = 10;
    static constexpr int kLegs = 1;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kPartRadius = 2.5f;
    // The scale of the legs under an upgrade of kinds 7 to 9, and under one of kind 10 or more.
    static constexpr float kSmallScale = 0.9f;
    static constexpr float kFullScale = 1.0f;
    // A saved body lists at most this many upgrades: more is a damaged record.
    static constexpr uint32_t kMaxSavedUpgrades = 1024;
    // Silence after a voice line, beyond its length.
    static constexpr uint32_t kVoiceGapMs = 5000;
    static constexpr const char* kLeftPalm = "DungeonLordLArmPalm";
    static constexpr const char* kRightPalm = "DungeonLordRArmPalm";
    // The colour and option words an avatar appearance hands the body.
    static constexpr int kColourWords = 5;

    // Empty: body kind 1, variant 2, scale 1.0. The fx of the parts go to the fx manager and
    // saved sheet ids are looked up in the sheets (either may be null: no fx, no sheets).
    CDungeonLordModel(Gfx::CFxManager* fxManager, DataSheetManager* sheets);
    // Frees the lists only: Release(true) lets go of the objects and fx first.
    ~CDungeonLordModel();
    CDungeonLordModel(const CDungeonLordModel&) = delete;
    CDungeonLordModel& operator=(const CDungeonLordModel&) = delete;

    // Builds the body of a unit (null for none) from the parts in list order; the legs must come
    // first. No skin is applied: the owner calls SetSkin.
    void Create(const Common::Vector3& teamColour, CActorCharacter* owner,
                const TSheetRefs<CDataSheet_DungeonLordPart>& parts, int32_t octree);
    // An owner-less copy of the source's body, with its skin set and rank applied.
    void CreateFromModel(const Common::Vector3& teamColour, const CDungeonLordModel& source, int32_t octree);
    // The description every part starts from: the team colour as paint colour and the octree.
    void FillDesc(Gfx::CObjectDesc& desc) const;
    // Makes the part's object from the description and stores it at its kind, with its fx.
    void BuildPart(Gfx::CObjectDesc& desc, const CDataSheet_DungeonLordPart& part);

    // Lets go of the fx, the weapon and the parts (the legs only with the flag).
    void Release(bool destroyLegs);
    void DestroyParts(bool destroyLegs);
    // Every part object present is loaded (the weapon is not asked).
    bool IsLoaded() const;
    // Steps the loading of every part object.
    void UpdateLoading();

    void ApplyUpgrade(const CDataSheet_DungeonLordUpgrade& upgrade);
    // Puts the part on its kind: the sheet the kind had before, null when none or when it is the
    // same sheet (which is only re-skinned).
    const CDataSheet_DungeonLordPart* SetPart(const CDataSheet_DungeonLordPart& part);
    void SetSkin(int32_t colourIndex, int32_t skinRank);
    // The lord colour the player of that dungeon chose in its setup; 0 outside the four slots.
    static int32_t SetupColourIndex(ISessionHost& host, int32_t dungeonIndex);
    // Keeps the kColourWords words of an appearance's colour record.
    void SetColourWords(const int32_t* words);
    const int32_t* GetColourWords() const { return m_aColourWords; }
    // "PAINTCOLOR10" on every part; the weapon keeps its colour.
    void SetTeamColor(const Common::Vector3& colour);
    // Shows or hides the parts' fx (not the weapon's).
    void SetFxVisible(bool visible);
    // Moves every part and fx into another octree.
    void ChangeOctree(int32_t from, int32_t to);

    // The saved body: colour, body kind, variant, skin, octree, the applied upgrades and the part
    // sheets by id. Reading builds the parts again (no skin); writing re-skins.
    void Serialize(CActorCharacter* owner, ZorRenderer::Serializer& s);
    // A voice line of that kind at the owner, unless the last one (plus 5 s) has not ended.
    void PlayVoice(EDLVoice kind);

    CActorCharacter* GetOwner() const { return m_pOwner; }
    // The part object of a kind, or null.
    Gfx::CObject* GetPart(int kind) const;
    const CDataSheet_DungeonLordPart* GetPartSheet(int kind) const;
    Gfx::CObject* GetLegs() const { return GetPart(kLegs); }
    // The model sheet of the legs: the body's skeleton and animations.
    const CDataSheet_Model* GetBodySheet() const;
    Gfx::CObject* GetWeapon() const { return m_pWeapon.get(); }
    const CDataSheet_Weapon* GetWeaponSheet() const { return m_pWeaponSheet; }
    int32_t GetWeaponFxId() const { return m_iWeaponFxId; }
    const Common::FixedVector3& GetTeamColour() const { return m_teamColour; }
    int32_t GetOctree() const { return m_iOctree; }
    const Common::TArray<const CDataSheet_DungeonLordUpgrade*>& GetUpgrades() const { return m_aUpgrades; }
    const Common::TArray<int32_t>& GetFxIds() const { return m_aFxIds; }
    int32_t GetBodyKind() const { return m_iBodyKind; }
    int32_t GetVariant() const { return m_iVariant; }
    int32_t GetColourIndex() const { return m_iColourIndex; }
    int32_t GetSkinRank() const { return m_iSkinRank; }
    uint32_t GetNextVoiceTime() const { return m_uNextVoiceMs; }
    float GetScale() const { return m_fScale; }

    // Milliseconds since the first voice request of the run (monotonic).
    static uint32_t GetVoiceClock();

private:
    void SetColourAndOctree(const Common::Vector3& teamColour, int32_t octree);
    void ApplySkin(int kind);
    void DestroyObject(std::unique_ptr<Gfx::CObject>& object, bool detach);
    void DestroyWeapon();
    void ReplaceLegs(const CDataSheet_DungeonLordPart& part);
    void ReplacePart(const CDataSheet_DungeonLordPart& part);
    // The candidate of an any-body upgrade as the applied upgrades replace it.
    const CDataSheet_DungeonLordPart* ReplaceByApplied(const CDataSheet_DungeonLordPart& candidate) const;
    void ShowUpgradeWeapon(const CDataSheet_DungeonLordUpgrade& upgrade, const Gfx::CObject* oldLegs);
    void MakeWeapon();
    void BuildSavedParts();

    // The members in their order.
    CActorCharacter* m_pOwner = nullptr; // not owned
    std::unique_ptr<Gfx::CObject> m_apParts[kPartKinds];
    std::unique_ptr<Gfx::CObject> m_pWeapon;
    // The weapon's fx by id (-1 for none): the manager may free it.
    int32_t m_iWeaponFxId = -1;
    const CDataSheet_Weapon* m_pWeaponSheet = nullptr;
    const CDataSheet_DungeonLordPart* m_apPartSheets[kPartKinds] = {};
    Common::FixedVector3 m_teamColour;
    int32_t m_iOctree = 0;
    Common::TArray<const CDataSheet_DungeonLordUpgrade*> m_aUpgrades;
    Common::TArray<int32_t> m_aFxIds;
    int32_t m_iBodyKind = 1;
    int32_t m_iVariant = 2;
    int32_t m_iColourIndex = 0;
    int32_t m_iSkinRank = 0;
    int32_t m_aColourWords[kColourWords] = {};
    uint32_t m_uNextVoiceMs = 0;
    float m_fScale = 1.0f;

    Gfx::CFxManager* m_pFxManager; // not owned
    DataSheetManager* m_pSheets;   // not owned
};
} // namespace Gnar
