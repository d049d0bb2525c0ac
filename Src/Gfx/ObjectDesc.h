// CObjectDesc: what a render object is made from: its model or debug shape, its skeleton, where
// it stands and in which octree, its look, and how it hangs on a parent's bones.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class PropertyModifier;
class Shader;
struct InputElementDesc;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CObject;

struct CObjectDesc
{
    static constexpr int kPathSize = 256;
    static constexpr int kNameSize = 256;
    static constexpr int kBoneNameSize = 32;

    // A model, or one of the debug shapes that stand in for one.
    enum EKind : int32_t
    {
        KIND_MODEL = 0,
        KIND_BOX = 1,
        KIND_CYLINDER = 2,
        KIND_CIRCLE = 3,
        KIND_BOUNDS_BOX = 4,
        KIND_WIRE_SPHERE = 5,
        KIND_LIT_SPHERE = 6,
    };
    // Whether the bounds were given (only the copy reads it).
    enum EBoundsMode : int32_t
    {
        BOUNDS_NONE = 0,
        BOUNDS_GIVEN = 1,
        BOUNDS_DEFAULT = 2,
    };

    // The defaults, named (up to 255 characters; "" for null).
    explicit CObjectDesc(const char* name = "undefined");
    // Every field; bounds only with a mode other than none or default, which copies as given.
    CObjectDesc(const CObjectDesc& other);
    CObjectDesc& operator=(const CObjectDesc& other);

    char m_szModelFile[kPathSize] = {};
    char m_szName[kNameSize] = {};
    // With the animated flag the object gets a motion actor of this skeleton.
    char m_szSkeletonFile[kPathSize] = {};
    Common::FixedVector3 m_position;
    int32_t m_iKind = KIND_MODEL;
    // Colour of a debug shape, 0 to 6.
    int32_t m_iColorPreset = 0;
    float m_fShapeRadius = 0.5f;
    // On the model's bounding radius; sound between 0.1 and 20.
    float m_fRadiusMultiplier = 1.0f;
    // Minimum then maximum corner, for the bounds box shape.
    float m_afBounds[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    int32_t m_iBoundsMode = BOUNDS_NONE;
    bool m_bAnimated = false;
    // Off: the nodes an attach copies into the parent are hidden.
    bool m_bVisibleWhenAttached = true;
    bool m_bArmyPainter = false;
    // Debug shapes draw with it instead of their own (not owned).
    ZorRenderer::Shader* m_pShaderOverride = nullptr;
    // With the radius flag, an attached node's radius is at least the parent's first node's
    // times this.
    float m_fRadiusFactor = 1.5f;
    // The circle shape's parameters (not owned).
    const ZorRenderer::InputElementDesc* m_pShapeLayout = nullptr;
    int32_t m_iShapeLayoutCount = 0;
    // Team or paint colour.
    Common::Vector3 m_paintColor;
    // Hangs on another object's skeleton and carries the weapon trails.
    bool m_bAttachable = false;
    // The props look; the model's nodes are then the link's own.
    bool m_bPropsPainter = false;
    bool m_bTeamPainter = false;
    // While attached the parent's actor updates the bones of the part's skeleton.
    bool m_bBoneUpdate = false;
    bool m_bRadiusFlag = false;
    // Attached to right after loading (not owned).
    CObject* m_pParent = nullptr;
    // The bones the two weapon trails follow.
    char m_szTrailBone1[kBoneNameSize] = {};
    char m_szTrailBone2[kBoneNameSize] = {};
    // The parent's bone the attached nodes follow; "" for none.
    char m_szAttachBone[kBoneNameSize] = {};
    bool m_bNamePrefix = false;
    char m_szNamePrefix[kBoneNameSize] = {};
    int32_t m_iOctree = 0;
    // Null-terminated, added to a debug shape's property (not owned).
    ZorRenderer::PropertyModifier** m_ppExtraModifiers = nullptr;

    // The first or second trail bone: at most 31 characters, always terminated ("" for null).
    void SetAttachBone1(const char* bone) { SetBone(m_szTrailBone1, bone); }
    void SetAttachBone2(const char* bone) { SetBone(m_szTrailBone2, bone); }
    static void SetBone(char (&field)[kBoneNameSize], const char* bone)
    {
        std::snprintf(field, sizeof(field), "%s", bone ? bone : "");
    }
};
} // namespace Gnar::Gfx
