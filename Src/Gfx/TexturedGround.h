// CTexturedGround: a ground drawn with texture sets, each twelve paths of 256 bytes (diffuse,
// specular and normal of its four surfaces); the set in use is chosen by number.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Gfx/Ground.h"

namespace Gnar::Gfx
{
class CTexturedGround : public CGround
{
public:
    static constexpr int kPaths = 12;
    static constexpr int kPathSize = 256;
    struct STextureSet
    {
        char m_aszPaths[kPaths][kPathSize] = {};
    };

    bool IsTextured() const override { return true; }
    // u32 set count, each set's paths as 256 bytes each, then the ground's payload. Sets are
    // read one by one, so a count larger than the stream holds fails at the stream's end.
    void Serialize(ZorRenderer::Serializer s) override;
    // Uses set n, or set 0 when n is not below the set count.
    void ApplyTextureSet(int32_t n);

    const Common::TArray<STextureSet>& GetTextureSets() const { return m_aSets; }
    Common::TArray<STextureSet>& GetTextureSets() { return m_aSets; }
    // The set last applied; -1 before any.
    int32_t GetAppliedSet() const { return m_iAppliedSet; }

protected:
    void ForgetRead() override;

private:
    Common::TArray<STextureSet> m_aSets;
    int32_t m_iAppliedSet = -1;
};
} // namespace Gnar::Gfx
