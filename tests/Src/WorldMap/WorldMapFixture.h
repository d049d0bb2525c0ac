// A fixture for world-map tests: the sample world (two players of "SmallDungeon.scenario") with
// its world map, surfaces that miss chosen cells, and the map's saved record in memory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Session/SessionFixture.h"
#include "Src/WorldMap/WorldMap.h"

namespace WorldMapTest
{
using Cell = std::pair<int32_t, int32_t>;

// The grid cell a point lies in.
inline Cell CellOf(const Common::Vector3& position)
{
    return {int32_t(std::floor((position.x + 50.0f) / 20.0f)),
            int32_t(std::floor((50.0f - position.y) / 20.0f))};
}

// A surface 3 units above the plane z = 0, missing the rays cast into the given cells.
class CHoledSurface : public Gnar::IWorldMapSurface
{
public:
    static constexpr float kHeight = 3.0f;
    explicit CHoledSurface(std::set<Cell> holes = {}) : m_holes(std::move(holes)) {}
    bool RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                 float& distance) const override
    {
        ++m_iRays;
        if (direction.z >= 0.0f || m_holes.count(CellOf(origin)) != 0)
            return false;
        distance = origin.z - kHeight;
        return true;
    }
    mutable int m_iRays = 0;

private:
    std::set<Cell> m_holes;
};

// The map's record as a save writes it; empty when writing failed.
inline std::string WriteMap(Gnar::CWorldMap& map)
{
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(map, &out))
        return {};
    out.SwitchToReading();
    std::string bytes(size_t(out.GetSize()), '\0');
    out.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

inline bool ReadMap(Gnar::CWorldMap& map, Gnar::CActorSession& owner, std::string bytes)
{
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    manager.SetOwner(&owner);
    return manager.SerializeRoot(map, &in);
}

inline int32_t I32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[offset + size_t(i)]);
    return int32_t(value);
}

inline float F32At(const std::string& bytes, size_t offset)
{
    const uint32_t word = uint32_t(I32At(bytes, offset));
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

class CWorldMapTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    Gnar::CWorldMap& Map() { return *World().GetWorldMap(); }
    // A layout of players, raids of kind 3 (sheet ids 100, 101, ...) and a raid level, with
    // the filler sheet ids 40, 50 and 60.
    static Gnar::CWorldMap::SLayout Layout(int32_t players, int32_t raids, int32_t raidLevel)
    {
        Gnar::CWorldMap::SLayout layout;
        layout.m_iPlayerCount = players;
        layout.m_iRaidLevel = raidLevel;
        for (int32_t i = 0; i < raids; ++i)
            layout.m_aRaids.Add({3, 1, 100 + i});
        layout.m_aiFillerSheetIds[0] = 40;
        layout.m_aiFillerSheetIds[1] = 50;
        layout.m_aiFillerSheetIds[2] = 60;
        return layout;
    }
    // Lays the layout out on a surface with holes, from the seed.
    void Generate(const Gnar::CWorldMap::SLayout& layout, uint32_t seed, std::set<Cell> holes = {})
    {
        Map().SetSurface(std::make_unique<CHoledSurface>(std::move(holes)));
        m_random.Seed(seed);
        Map().GeneratePoints(layout, m_random);
    }
    Common::CRandom m_random;
};
} // namespace WorldMapTest
