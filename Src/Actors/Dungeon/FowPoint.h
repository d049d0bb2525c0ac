// CFowPoint: a vision source a script places in the central zone: it lifts one team's fog of
// war in a circle (centre and radius in fixed point, FixedVector3's scale).
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CFowPoint
{
public:
    CFowPoint() = default;
    CFowPoint(int8_t team, int64_t x, int64_t y, int64_t radius)
        : m_iTeam(team), m_iX(x), m_iY(y), m_iRadius(radius)
    {
    }

    // team, then x, y and radius as int64.
    void Serialize(ZorRenderer::Serializer s);

    int8_t GetTeam() const { return m_iTeam; }
    int64_t GetX() const { return m_iX; }
    int64_t GetY() const { return m_iY; }
    int64_t GetRadius() const { return m_iRadius; }

private:
    int8_t m_iTeam = 0;
    int64_t m_iX = 0;
    int64_t m_iY = 0;
    int64_t m_iRadius = 0;
};
} // namespace Gnar
