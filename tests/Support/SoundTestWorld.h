// A game world for sound tests: the displayed octrees, the waiting flag, dungeon octrees, the
// local player, the scenario and cut-scene flags, and the music it was told of.
#pragma once

#include <set>
#include <vector>

#include "Src/Sound/SoundWorldLink.h"

namespace TestSupport
{
class CSoundTestWorld : public Gnar::CSoundWorldLink
{
public:
    bool IsOctreeDisplayed(int octree) const override { return displayed.count(octree) != 0; }
    bool IsWaitingForPeers() const override { return waiting; }
    bool HasGameWorld() const override { return gameWorld; }
    int GetDungeonOctree(int dungeonIndex) const override
    {
        return dungeonIndex >= 0 && dungeonIndex < int(dungeonOctrees.size())
                   ? dungeonOctrees[size_t(dungeonIndex)]
                   : -1;
    }
    int GetLocalPlayerIndex() const override { return localPlayer; }
    int GetPlayerCount() const override { return int(dungeonOctrees.size()) - 1; }
    bool IsNoCentralReverb() const override { return noCentralReverb; }
    bool IsCutSceneActive() const override { return cutScene; }
    void SetCurrentMusic(uint32_t soundId, bool event) override { (event ? eventMusic : music) = soundId; }

    std::set<int> displayed{0, 1, 2, 3, 4};
    bool waiting = false;
    bool gameWorld = false;
    std::vector<int> dungeonOctrees{0, 1, 2, 3}; // the central zone, then players 1..3
    int localPlayer = 255;
    bool noCentralReverb = false;
    bool cutScene = false;
    uint32_t music = 0;
    uint32_t eventMusic = 0;
};
} // namespace TestSupport
