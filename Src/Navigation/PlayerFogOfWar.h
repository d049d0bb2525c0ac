// CPlayerFogOfWar: one team's fog of war over the central zone: the covered rectangle, the
// vision circles its units and fog-of-war points cast, rebuilt every step, and the explored
// plane stamped from them in the step, so the lockstep rules ask the same fog on every peer.
// A stamp only ever lowers a byte to what its nearest circle gives it, so a rebuild stamps only
// the circles that the last stamp did not hold: the plane comes out as if it stamped them all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Src/Navigation/FogCircleArray.h"
#include "Src/Navigation/FogStamp.h"

namespace Gnar
{
class CPlayerFogOfWar
{
public:
    static constexpr int32_t kInlineCircles = 128;
    // Adding a circle to this many or more is suspicious (it is still added).
    static constexpr int32_t kSuspiciousCircles = 512;
    // The explored plane: kPlaneSide rows of kPlaneSide bytes, 255 fog, 0 fully explored.
    static constexpr int32_t kPlaneSide = 128;
    static constexpr uint8_t kFog = 255;

    CPlayerFogOfWar(int8_t team, float minX, float minY, float maxX, float maxY);
    CPlayerFogOfWar(const CPlayerFogOfWar&) = delete;
    CPlayerFogOfWar& operator=(const CPlayerFogOfWar&) = delete;

    // Start of a rebuild: no circles (the overflow keeps its memory).
    void ClearCircles();
    // Adds a circle: inline while there are at most 128, then all in the overflow; "WTF :
    // suspicious high number of units in fow" first when 512 or more are stored.
    void AddCircle(float x, float y, float radius);
    // Reserves room for 128 more overflow circles and appends the given 128 in order.
    void MoveInlineToOverflow(const SFogCircle* circles);
    // End of a rebuild: stamps the explored plane from the circles (when vision is on) and
    // marks the record changed. Circles the last stamp held already are left out of it.
    void FinishRebuild();

    // True when the point lies in the rectangle (edges inside) and no circle sees it (a point
    // on a rim is not seen); false while the central zone has no fog.
    bool IsOutOfSight(float x, float y) const;
    // True when the point lies in the rectangle and its explored byte is still fog; false
    // while the central zone has no fog.
    bool IsInFog(float x, float y) const;

    // Circles of the current rebuild, from the inline slots or the overflow.
    int32_t GetCircleTotal() const;
    const SFogCircle* GetCircles() const;
    int32_t GetCircleCount() const { return m_iCircleCount; }
    const CFogCircleArray& GetOverflow() const { return m_overflow; }
    const uint8_t* GetExploredPlane() const { return m_pExplored.get(); }
    // The plane as a save restores it: the next rebuild stamps every circle again.
    uint8_t* GetExploredPlane()
    {
        m_kStamped.clear();
        return m_pExplored.get();
    }
    int8_t GetTeam() const { return m_iTeam; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }
    // Non-zero: the player's vision is not stamped.
    int32_t GetVisionOff() const { return m_iVisionOff; }
    void SetVisionOff(int32_t off) { m_iVisionOff = off; }

private:
    bool IsInRectangle(float x, float y) const;

    int32_t m_iVisionOff = 0;
    bool m_bChanged = true;
    float m_fMinX, m_fMinY, m_fMaxX, m_fMaxY;
    SFogCircle m_aInline[kInlineCircles];
    CFogCircleArray m_overflow;
    int32_t m_iCircleCount = 0; // above 128: every circle is in the overflow
    int8_t m_iTeam;
    std::unique_ptr<uint8_t[]> m_pExplored;
    // The circles of the last stamp, sorted.
    std::vector<SFogCircle> m_kStamped;
};
} // namespace Gnar
