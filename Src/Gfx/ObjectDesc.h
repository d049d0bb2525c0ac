// CObjectDesc: what a render object is made from: its model and first animation file, where
// it stands, its octree, the options of its tileset entry and how it attaches to a parent.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"

namespace Gnar::Gfx
{
class CObject;

struct CObjectDesc
{
    static constexpr int kNameSize = 64;
    static constexpr int kPathSize = 256;

    char m_szName[kNameSize] = "undefined";
    char m_szModelFile[kPathSize] = {};
    char m_szAnimationFile[kPathSize] = {};
    bool m_bAnimated = false;
    Common::FixedVector3 m_position;
    int32_t m_iOctree = 0;
    bool m_bActivable = false;
    bool m_bTeamColour = false;
    float m_fRadiusMultiplier = 1.0f;
    // Attachable models take effect parameters and both attachment flags, not the further option.
    bool m_bEffectParameters = false;
    bool m_bAttachPoints = false;
    bool m_bAttachEffects = false;
    bool m_bAttachOption = false;
    // An object that hangs on another's bone (a weapon, a held prop) is attachable; the parent it
    // is made on, the bones it takes (up to 31 characters each) and the paint colour it wears.
    static constexpr int kBoneNameSize = 32;
    bool m_bAttachable = false;
    uint32_t m_uMotionFlags = 0;
    CObject* m_pParent = nullptr;
    char m_szBones[2][kBoneNameSize] = {};
    char m_szExtraBone[kBoneNameSize] = {};
    Common::Vector3 m_paintColour;

    // The first or second attachment bone: at most 31 characters, always terminated (none for null).
    void SetAttachBone1(const char* bone) { SetBone(m_szBones[0], bone); }
    void SetAttachBone2(const char* bone) { SetBone(m_szBones[1], bone); }

private:
    static void SetBone(char (&field)[kBoneNameSize], const char* bone)
    {
        std::snprintf(field, sizeof(field), "%s", bone ? bone : "");
    }
};
} // namespace Gnar::Gfx
