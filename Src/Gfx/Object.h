// CObject: a render object made from its description: its scene link from its octree of the
// application's world (the model loaded through the octree's library), its motion actor when
// it is animated (bound once its skeleton's set has loaded), its child list for the links
// that follow its bones, the named shader parameters set on its materials and its trails; and
// the list of render objects still loading, newest first. Without a world octree (rule-only
// runs) the object keeps a link of its own that no octree files. A model that cannot be read
// ends its loading all the same ("Model %s could not be loaded"), its link drawing nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Ray.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "Src/Gfx/ObjectDesc.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Worker.h"

namespace Skeleton
{
class AnimationControl;
}

namespace ZorRenderer
{
class CHavokChildListModifier;
class CTrailModifier;
class Material;
class LOctreeRoot;
class CMotionActor;
class SkeletonAnimSet;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CWorld;
void UpdateLoadingObjects();
size_t CountLoadingObjects();

class CObject
{
public:
    // A shader parameter set on the object's materials: its name and its first count values.
    struct SMaterialParameter
    {
        std::string m_name;
        Common::Vector4 m_value;
        int m_iCount = 0;
    };

    // A new render object of the description, its link at the description's position; it
    // joins the loading list.
    static std::unique_ptr<CObject> Create(const CObjectDesc& desc);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    const CObjectDesc& GetDesc() const { return m_desc; }
    ZorRenderer::Link& GetLink() { return *m_pLink; }
    const ZorRenderer::Link& GetLink() const { return *m_pLink; }
    // Whether the link is one of a world octree's, drawn when that octree is displayed.
    bool IsInWorld() const { return m_pWorld != nullptr; }
    // Every object whose link the world's octrees hold takes a link of its own, placed and
    // shown alike; called before the world's octrees go.
    static void LeaveWorld(const CWorld* world);
    // The octree of the world the object is filed in.
    int32_t GetOctreeIndex() const { return m_iOctree; }
    // Moves the object from one octree into another; its link and motion actor stay.
    void ChangeOctree(int32_t from, int32_t to);

    // One step of loading: waits for the model and skeleton loads, binds the motion actor,
    // sizes the weapon trails by their planes and leaves the loading list once the link is
    // ready and the actor bound.
    void Update();
    // Out of the loading list, the link ready with no attach onto it pending.
    bool IsLoaded() const;
    // Whether it is still in the loading list.
    bool IsLoading() const { return m_bInLoadingList; }
    // The link's id: a serial number with the library's number in the top byte.
    uint32_t GetSerial() const { return m_uSerial; }
    // Null for an object that is not animated.
    ZorRenderer::CMotionActor* GetMotionActor() const { return m_pMotionActor.get(); }
    ZorRenderer::SkeletonAnimSet* GetSkeletonAnimSet() const;
    // The duration in seconds of an animation of the object's set, from its registered clip:
    // the same on every peer however far this object has loaded; 0 without the clip.
    float GetClipDuration(uint32_t id) const;

    // Registers a named animation of a file (on the motion actor's set too); false when the
    // name is there already.
    bool LoadAnimation(const char* path, const char* name);
    const std::vector<std::string>& GetAnimationNames() const { return m_animationNames; }
    // Plays an animation of the actor's set (looped), easing in over the first value at the
    // speed of the second; false and nothing played until the actor is bound.
    bool PlayAnimation(uint32_t id, float easeInSeconds, float speed);
    // The same, looped or not, answering the control (null until the actor is bound).
    Skeleton::AnimationControl* PlayAnimationEx(bool loop, uint32_t id, float easeInSeconds, float speed);
    // Turns the link about the up axis; its forward is the turned (0, -1, 0).
    void SetYaw(float radians);
    // A ray against the bounds of the link's nodes, turned with it; misses a link that is
    // hidden or not ready.
    Common::HitResult RayHitBounds(const Common::Ray& ray) const;
    // A ray against the triangles of the first node's geometry read back from the device (it
    // waits for the render thread: rare precise picks only); the first hit in stream order.
    Common::HitResult RayHitTriangles(const Common::Ray& ray) const;
    // A debug shape's colour from its preset, packed alpha, red, green, blue.
    uint32_t GetShapeColorBits() const;
    // The two weapon trails of an attachable object (null otherwise).
    ZorRenderer::CTrailModifier* GetTrail(int index) const { return m_pTrails[index]; }
    // Switches both weapon trails.
    // Both trails record (starting afresh when they were not) or stop.
    void SetTrailActive(bool on);
    bool IsTrailActive() const { return m_bTrailActive; }
    // Set a named shader parameter on every material of the object (nothing for a null object).
    static void SetMaterialVec3(CObject* object, const Common::Vector3& value, const char* name);
    static void SetMaterialFloat(CObject* object, float value, const char* name);
    static void SetMaterialVec4(CObject* object, const Common::Vector4& value, const char* name);
    // The parameter of a name, or null when none was set.
    const SMaterialParameter* FindMaterialParameter(const char* name) const;

    // Render-step bits set and cleared on the nodes whose shader matches a pattern; kept in
    // call order (the nodes come with the model).
    struct SRenderStepChange
    {
        std::string m_pattern;
        uint32_t m_uSet = 0;
        uint32_t m_uClear = 0;
    };
    void SetRenderStepFlags(const char* pattern, uint32_t set, uint32_t clear);
    // The changes made since the object got its look.
    const std::vector<SRenderStepChange>& GetRenderStepChanges() const { return m_renderStepChanges; }
    // The render-step bits the changes of a pattern leave set, from none.
    uint32_t GetRenderStepBits(const char* pattern) const;
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    bool UsesArmyPainter() const { return m_bArmyPainter; }
    void SetArmyPainter(bool painter) { m_bArmyPainter = painter; }
    bool UsesUnifiedShaderAttach() const { return m_bUnifiedShaderAttach; }
    void SetUnifiedShaderAttach(bool attach) { m_bUnifiedShaderAttach = attach; }
    // The object's own material, made on first use with "FORWARD_OPACITY" 0.5 and put on the
    // link's first painter node.
    ZorRenderer::Material* GetOwnMaterial();
    bool HasOwnMaterial() const { return m_pOwnMaterial != nullptr; }
    // The outline: "OUTLINE_WIDTH" 4 when on, step 8 in or out of the painter nodes.
    void SetOutline(bool on);
    // Props drawn in the forward step (2) instead of 3, 5, 6 and 11; never army-painted or
    // attachable objects, nothing when unchanged.
    void SetForward(bool on);
    bool IsForward() const { return m_bForward; }
    // "FORWARD_OPACITY" on the object's materials (the own one made first).
    void SetForwardOpacity(float opacity);
    // "USE_EFFECT_TEX", an integer, on the object's materials.
    void SetUseEffectTex(int32_t index);

    // Attachment: an attachable object hangs on a bone of a parent object. When both are in the
    // world, the parent's child list carries the object's link on the bone ("" or "NO_BONE": on
    // the parent itself) at every draw; otherwise it stands where its parent stood.
    static constexpr uint32_t kOutlineStepBit = 256;
    static constexpr uint32_t kPainterStepBit = 0x400000;
    bool IsAttachable() const { return m_desc.m_bAttachable; }
    void SetAttachable(bool attachable) { m_desc.m_bAttachable = attachable; }
    CObject* GetParent() const { return m_desc.m_pParent; }
    // The bone it hangs on, "" for none.
    const char* GetBone() const { return m_desc.m_szAttachBone; }
    // Parents the object under the bone of the parent (up to 31 characters, none for null); a
    // non-attachable object shows "Trying to attach a non-attachable object" and stays.
    void AttachToBone(CObject* parent, const char* bone);
    // How the child list carries it: offset, turn mode (2: with the bone), the options.
    struct SBonePlacement
    {
        Common::Vector3 m_offset;
        uint32_t m_uMode = 2;
        bool m_bLocalPosition = false;
        bool m_bGlobalScale = false;
    };
    void AttachToBone(CObject* parent, const char* bone, const SBonePlacement& placement);
    // Whether its link hangs on its parent's child list.
    bool IsOnChildList() const { return m_bOnChildList; }
    // Takes the object off its parent (nothing when it hangs on another or none): parent and
    // bone cleared, the outline and painter bits off; with keep placement it stays where it
    // stood on the bone, else it goes back to its own placement. A non-attachable object shows
    // the attach message and stays.
    void DetachFromParent(CObject* parent, bool keepPlacement);
    // The list of links that follow the object's bones, made on first use and added to every
    // node of a world link; null for an attachable object.
    ZorRenderer::CHavokChildListModifier* GetChildListModifier();
    // The child list when one was made.
    ZorRenderer::CHavokChildListModifier* FindChildListModifier() const { return m_pChildList; }
    // Takes the link off the child list ("Can not remove a link from a null attach mod" without one).
    void RemoveFromChildList(const ZorRenderer::Link* link);
    // The texture of the "DIFFUSE" slot ("" until one is set).
    void SetDiffuseTexture(const char* name);
    const std::string& GetDiffuseTexture() const { return m_diffuseTexture; }
    // Shows or hides every node of the object (queued on the render thread when it runs).
    void SetNodesVisible(bool visible);
    bool AreNodesVisible() const { return m_bNodesVisible; }
    // The render-step bits of every node of the object.
    void ChangeNodeRenderStepBits(uint32_t set, uint32_t clear)
    {
        m_uNodeStepBits = (m_uNodeStepBits | set) & ~clear;
    }
    uint32_t GetNodeRenderStepBits() const { return m_uNodeStepBits; }

    // The outline and skin-effect marks the owner keeps so that each render-step bit is set
    // once; painter steps come with a team-coloured model.
    bool IsOutlined() const { return m_bOutlined; }
    void SetOutlined(bool outlined) { m_bOutlined = outlined; }
    bool IsSkinEffectMarked() const { return m_bSkinEffectMarked; }
    void SetSkinEffectMarked(bool marked) { m_bSkinEffectMarked = marked; }
    bool HasPainterSteps() const { return m_bPainterSteps; }
    void SetPainterSteps(bool painter) { m_bPainterSteps = painter; }
    // An activable tile's object has an active look and an inactive one: the painter switch
    // puts its active painter nodes into step 22 or takes them out (off when made).
    bool HasActiveLook() const { return m_bActiveLook; }
    void SetActiveLook(bool activable) { m_bActiveLook = activable; }
    void SetPainterActive(bool on);
    bool IsPainterActive() const { return m_bPainterActive; }
    // The colour overlay shown on the skin: colour, weight and effect texture (-1 for none).
    struct SSkinEffect
    {
        Common::Vector4 m_colour;
        float m_fWeight = 0.0f;
        int16_t m_iTexture = -1;
        bool m_bOn = false;
    };
    // Kept for every object; army-painted, attachable and props-painted ones show it: its
    // colour ("EFFECT_COLOR_WEIGHT" 0 when red, green and blue add up to under 0.01), its
    // effect texture of the skin-effect sheet (0 to 2; -1 none) at the opacity. "wrong index"
    // from 10, "wrong effect texture index" past 2.
    void SetSkinEffect(const Common::Vector4& colour, int16_t texture, float opacity);
    void ClearSkinEffect() { m_skinEffect = {}; }
    const SSkinEffect& GetSkinEffect() const { return m_skinEffect; }
    // Takes over the other object's skin effect, its mark and its render-step changes.
    void CopyEffectsFrom(const CObject& other);
    const Common::Vector3& GetPaintColor() const { return m_desc.m_paintColor; }
    void SetPaintColor(const Common::Vector3& colour) { m_desc.m_paintColor = colour; }
    // The textures of the specular and normal slots ("" until one is set).
    void SetSpecularTexture(const char* name) { m_specularTexture = name ? name : ""; }
    const std::string& GetSpecularTexture() const { return m_specularTexture; }
    void SetNormalTexture(const char* name) { m_normalTexture = name ? name : ""; }
    const std::string& GetNormalTexture() const { return m_normalTexture; }

private:
    explicit CObject(const CObjectDesc& desc);
    // Builds the object: its link, actor, look and radius check.
    void Load(const CObjectDesc& desc);
    // Drops the load queries that are done; false while one is pending.
    bool DropFinishedQueries();
    // The trails' subdivisions from the planes of the link's nodes.
    void SizeTrails();
    void EnterLoadingList();
    void LeaveLoadingList();
    // Gives up the link, the actor and the modifiers.
    void Release();
    // The weapon trails of an attachable object, following the description's trail bones.
    void MakeTrails();
    // Animated and props-painted objects copy the model's nodes into their link.
    bool OwnsNodes() const;
    friend void UpdateLoadingObjects();
    friend size_t CountLoadingObjects();
    // The link from the application's world octree of the description, when there is one.
    void TakeWorldLink();
    // The octree's link no longer waits for its model.
    bool IsLinkReady();
    // Hands the motion actor to the animation manager's removal.
    void ReleaseMotionActor();
    // Checks the description's radius multiplier (logged outside 0.1 to 20). The radius itself
    // is left: links of one model share their draw geometries, whose radius would multiply
    // once per object.
    void CheckRadiusMultiplier();
    void SetMaterialParameter(const char* name, const Common::Vector4& value, int count);
    void RecordMaterialParameter(const std::string& key, const Common::Vector4& value, int count);
    // The look of a model by the description's painter flags.
    void GiveLook();
    void GiveLookByFlags();
    // A debug shape's node in the world bucket, of the preset's colour packed.
    void BuildShape();
    // The own material: the painter parameters, or the team ones only.
    void MakeOwnMaterial(bool painter);
    void AttachOwnMaterial();
    // Outline and painter activity off, the tree billboards' active step out.
    void TurnLookOff();

    CObjectDesc m_desc;
    // The link of its own, filed in no octree: the link while no world octree gives one.
    ZorRenderer::Link m_ownLink;
    ZorRenderer::Link* m_pLink = &m_ownLink;
    // The world and octree whose library gave the link (null for the own link) and the
    // model's load, dropped once done.
    const CWorld* m_pWorld = nullptr;
    ZorRenderer::LOctreeRoot* m_pOctree = nullptr;
    ZorRenderer::spQuery m_modelQuery;
    // The model's file could not be read: loaded without it.
    bool m_bModelFailed = false;
    ZorRenderer::spQuery m_skeletonQuery;
    int32_t m_iOctree = 0;
    uint32_t m_uSerial = 0;
    // The colour of a debug shape, from the preset.
    Common::Vector4 m_shapeColor;
    // The loading list, newest first.
    CObject* m_pPrevLoading = nullptr;
    CObject* m_pNextLoading = nullptr;
    bool m_bInLoadingList = false;
    // One reference each.
    ZorRenderer::CTrailModifier* m_pTrails[2] = {};
    bool m_bActiveLook = false;
    // Handed to the animation manager's removal when the object goes.
    std::unique_ptr<ZorRenderer::CMotionActor> m_pMotionActor;
    uint32_t m_uAnimationKey = 0;
    bool m_bTrailActive = false;
    std::vector<std::string> m_animationNames;
    std::vector<std::string> m_animationFiles;
    std::vector<SMaterialParameter> m_materialParameters;
    std::vector<SRenderStepChange> m_renderStepChanges;
    bool m_bTransparent = false;
    bool m_bArmyPainter = false;
    bool m_bUnifiedShaderAttach = false;
    // One reference held.
    ZorRenderer::Material* m_pOwnMaterial = nullptr;
    bool m_bForward = false;
    bool m_bGivingLook = false;
    std::vector<CObject*> m_children; // attached to this one, not owned
    // The placement of its own, kept while it hangs on a parent.
    Common::FixedVector3 m_ownPosition;
    Common::Quaternion m_ownRotation;
    std::string m_diffuseTexture;
    bool m_bNodesVisible = true;
    uint32_t m_uNodeStepBits = 0;
    bool m_bOutlined = false;
    bool m_bSkinEffectMarked = false;
    bool m_bPainterSteps = false;
    bool m_bPainterActive = false;
    SSkinEffect m_skinEffect;
    std::string m_specularTexture;
    std::string m_normalTexture;
    // One reference held.
    ZorRenderer::CHavokChildListModifier* m_pChildList = nullptr;
    bool m_bOnChildList = false;
    // Off the parent's child list.
    void LeaveParentChildList();
};

// Whether b's distance is below a's (hits sort farthest first).
bool CompareHitDistance(const Common::HitResult& a, const Common::HitResult& b);
// The subdivision count of a trail plane of v vertices drawn with c elements; 19 past 18.
uint32_t TrailSubdivisionCount(uint32_t vertexCount, uint32_t elementCount);

// Updates every render object that is still loading, reading the next one before each update.
void UpdateLoadingObjects();
// How many render objects are still loading.
size_t CountLoadingObjects();
// The render objects whose links the world's octrees hold, in the order they took them.
const std::vector<CObject*>& GetWorldObjects();
} // namespace Gnar::Gfx
