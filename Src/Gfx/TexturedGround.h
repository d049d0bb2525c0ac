// CTexturedGround: a ground drawn with texture sets, each twelve paths of 256 bytes (diffuse,
// specular and normal of its four surfaces: dug floor, walls, rock tops, plain ground); the
// set in use is chosen by number. Sets 0 and 1 are built in and always hold the game's own
// paths, whatever a payload stored in them; sets from 2 on keep what the payload gave.
#pragma once

#include <cstdint>
#include <string>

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
    // Makes sure sets 0 and 1 exist and fills them with the built-in paths.
    void SetBuiltInSets();
    // The built-in path of set 0 or 1 at a position of the entry order (each path ends with
    // the texture loader's conversion option).
    static std::string GetBuiltInPath(int32_t set, int32_t path);

    const Common::TArray<STextureSet>& GetTextureSets() const { return m_aSets; }
    Common::TArray<STextureSet>& GetTextureSets() { return m_aSets; }
    // The set last applied; -1 before any.
    int32_t GetAppliedSet() const { return m_iAppliedSet; }

protected:
    void ForgetRead() override;
    // The built-in sets replace what the payload stored in sets 0 and 1.
    void FinishRead() override { SetBuiltInSets(); }

private:
    Common::TArray<STextureSet> m_aSets;
    int32_t m_iAppliedSet = -1;
};
} // namespace Gnar::Gfx
