// CGameSoundWorld: what sound asks of the running game, answered from the application
// object: the graphics world's displayed octrees, the game actor's waiting flag and, while a
// game runs, its dungeons' octrees, the local player, the scenario's reverb flag, the active
// cut-scene and the music it remembers.
#pragma once

#include <cstdint>

#include "Src/Sound/SoundWorldLink.h"

namespace Gnar
{
class CActorSession;
class CGame;

class CGameSoundWorld : public CSoundWorldLink
{
public:
    explicit CGameSoundWorld(const CGame& game) : m_game(game) {}

    // Without a graphics world every octree counts as displayed.
    bool IsOctreeDisplayed(int octree) const override;
    bool IsWaitingForPeers() const override;
    bool HasGameWorld() const override { return Session() != nullptr; }
    // -1 for an index that is no dungeon.
    int GetDungeonOctree(int dungeonIndex) const override;
    int GetLocalPlayerIndex() const override;
    int GetPlayerCount() const override;
    bool IsNoCentralReverb() const override;
    bool IsCutSceneActive() const override;
    void SetCurrentMusic(uint32_t soundId, bool event) override;

private:
    CActorSession* Session() const;

    const CGame& m_game;
};
} // namespace Gnar
