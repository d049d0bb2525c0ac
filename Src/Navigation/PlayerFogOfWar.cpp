// CPlayerFogOfWar: circle storage, the explored stamp and the two point tests.
#include "Src/Navigation/PlayerFogOfWar.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Common/Assert.h"
#include "Src/Navigation/NavigationWorld.h"

namespace Gnar
{
namespace
{
// Holds one team's vision circles and a plane of explored bytes over a rectangle. A rebuild calls
// ClearCircles, then AddCircle for the circles, then FinishRebuild, which merges newly appeared
// circles into the plane by keeping the smaller byte. IsOutOfSight asks the current circles, while
// IsInFog asks the plane, which remembers earlier rebuilds.
constexpr int32_t kPlaneBytes = CPlayerFogOfWar::kPlaneSide * CPlayerFogOfWar::kPlaneSide;

// Row or column of a position normalised to the rectangle; the far edge (1) belongs to the
// last one, and a rectangle of no size gives 0.
int32_t PlaneIndex(float t)
{
    // The negated test also catches NaN, which 0 / 0 gives for a rectangle of no width, so NaN
    // never reaches the integer cast.
    if (!(t > 0.0f))
        return 0;
    if (!(t < 1.0f))
        return CPlayerFogOfWar::kPlaneSide - 1;
    // With 128 cells per side, 0.5 gives 64 and 0.999 gives 127.
    return std::min(int32_t(float(CPlayerFogOfWar::kPlaneSide) * t), CPlayerFogOfWar::kPlaneSide - 1);
}

// The order of the circles the last stamp held.
bool CircleBefore(const SFogCircle& a, const SFogCircle& b)
{
    // Comparing all three values makes two circles equal only when position and radius both match,
    // so a moved or resized circle counts as new.
    if (a.m_fX != b.m_fX)
        return a.m_fX < b.m_fX;
    if (a.m_fY != b.m_fY)
        return a.m_fY < b.m_fY;
    return a.m_fRadius < b.m_fRadius;
}

bool IsFogCreated()
{
    INavigationWorld* world = GetNavigationWorld();
    return world && world->IsFogOfWarCreated();
}
} // namespace

CPlayerFogOfWar::CPlayerFogOfWar(int8_t team, float minX, float minY, float maxX, float maxY)
    : m_fMinX(minX), m_fMinY(minY), m_fMaxX(maxX), m_fMaxY(maxY), m_iTeam(team),
      m_pExplored(std::make_unique<uint8_t[]>(kPlaneBytes))
{
    std::memset(m_pExplored.get(), kFog, kPlaneBytes);
}

void CPlayerFogOfWar::ClearCircles()
{
    m_iCircleCount = 0;
    m_overflow.Reset();
}

void CPlayerFogOfWar::MoveInlineToOverflow(const SFogCircle* circles)
{
    m_overflow.Reserve(m_overflow.Count() + kInlineCircles);
    for (int32_t i = 0; i < kInlineCircles; ++i)
        m_overflow.Append() = circles[i];
}

void CPlayerFogOfWar::AddCircle(float x, float y, float radius)
{
    if (GetCircleTotal() >= kSuspiciousCircles)
        Common::ShowAssert("WTF : suspicious high number of units in fow");
    const SFogCircle circle{x, y, radius};
    if (m_iCircleCount < kInlineCircles)
    {
        m_aInline[m_iCircleCount++] = circle;
        return;
    }
    if (m_iCircleCount == kInlineCircles)
    {
        MoveInlineToOverflow(m_aInline);
        // From the 129th circle on, the count stays at 129 as a mark that the overflow holds
        // everything; the real number is then the overflow's own count.
        m_iCircleCount = kInlineCircles + 1;
    }
    m_overflow.Append() = circle;
}

int32_t CPlayerFogOfWar::GetCircleTotal() const
{
    return m_iCircleCount > kInlineCircles ? m_overflow.Count() : m_iCircleCount;
}

const SFogCircle* CPlayerFogOfWar::GetCircles() const
{
    return m_iCircleCount > kInlineCircles ? m_overflow.Data() : m_aInline;
}

void CPlayerFogOfWar::FinishRebuild()
{
    m_bChanged = true;
    const int32_t count = GetCircleTotal();
    // m_kStamped is kept on this path, as its circles are still part of the plane.
    if (count <= 0 || m_iVisionOff != 0)
        return;
    std::vector<SFogCircle> current(GetCircles(), GetCircles() + count);
    std::sort(current.begin(), current.end(), CircleBefore);
    std::vector<SFogCircle> fresh;
    // Both inputs must be sorted by CircleBefore. If the last stamp held A and B and the rebuild
    // has B and C, only C is fresh.
    std::set_difference(current.begin(), current.end(), m_kStamped.begin(), m_kStamped.end(),
                        std::back_inserter(fresh), CircleBefore);
    // Done even when nothing is fresh, and only after the comparison above has read both lists.
    m_kStamped = std::move(current);
    if (fresh.empty())
        return;
    uint8_t seen[kPlaneBytes];
    std::memset(seen, kFog, sizeof(seen));
    StampFogCircles(m_fMinX, m_fMinY, m_fMaxX, m_fMaxY, fresh.data(), static_cast<int32_t>(fresh.size()),
                    seen, kPlaneSide, kPlaneSide, kPlaneSide, kExploredStamp);
    // The fresh circles were stamped on a plane of pure fog, so taking the minimum can explore a
    // byte further but never bring fog back.
    for (int32_t i = 0; i < kPlaneBytes; ++i)
        m_pExplored[i] = std::min(m_pExplored[i], seen[i]);
}

bool CPlayerFogOfWar::IsInRectangle(float x, float y) const
{
    return !(x < m_fMinX || x > m_fMaxX || y < m_fMinY || y > m_fMaxY);
}

bool CPlayerFogOfWar::IsOutOfSight(float x, float y) const
{
    if (!IsFogCreated() || !IsInRectangle(x, y))
        return false;
    const int32_t count = GetCircleTotal();
    const SFogCircle* circles = GetCircles();
    for (int32_t i = 0; i < count; ++i)
    {
        const float dx = circles[i].m_fX - x;
        const float dy = circles[i].m_fY - y;
        // Comparing squares avoids a square root. With radius 5 and an offset of 3 and 4, 25 > 25
        // is false, so the point on the rim stays unseen.
        if (circles[i].m_fRadius * circles[i].m_fRadius > dy * dy + dx * dx)
            return false;
    }
    return true;
}

bool CPlayerFogOfWar::IsInFog(float x, float y) const
{
    if (!IsFogCreated() || !IsInRectangle(x, y))
        return false;
    const float u = (x - m_fMinX) / (m_fMaxX - m_fMinX);
    const float v = (y - m_fMinY) / (m_fMaxY - m_fMinY);
    // The plane is stored row by row: u = 0.5 and v = 0.25 give column 64 and row 32, which is
    // byte 32 * 128 + 64 = 4160.
    return m_pExplored[PlaneIndex(v) * kPlaneSide + PlaneIndex(u)] == kFog;
}
} // namespace Gnar
