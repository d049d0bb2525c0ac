// CSoundWorldLink: what sound asks of the running game: which octrees the graphics world
// displays, whether the game actor waits for its peers, and of the game world (when one
// exists) its dungeons' octrees, the local player, the cut-scene and reverb flags, and where
// the current music is remembered. Without a link, every octree is displayed, nothing waits
// and there is no game world.
#pragma once

#include <cstdint>

namespace Gnar
{
class CSoundWorldLink
{
public:
    virtual ~CSoundWorldLink() = default;

    // True when the octree is in the graphics world's displayed set.
    virtual bool IsOctreeDisplayed(int octree) const = 0;
    // True while the game-load state waits for every peer.
    virtual bool IsWaitingForPeers() const = 0;

    // True while a game world exists; the calls below are only made then.
    virtual bool HasGameWorld() const = 0;
    // The octree of the dungeon at an index (0 the central zone, 1.. the players').
    virtual int GetDungeonOctree(int dungeonIndex) const = 0;
    // The local player's dungeon index, or a value that designates no dungeon (255).
    virtual int GetLocalPlayerIndex() const = 0;
    // The number of player dungeons (1 .. count).
    virtual int GetPlayerCount() const = 0;
    // The running scenario's flag that keeps effects in the central zone dry.
    virtual bool IsNoCentralReverb() const = 0;
    // True while a cut-scene zone is active in the game world.
    virtual bool IsCutSceneActive() const = 0;
    // Remembers the music last started, as event music or as the current music.
    virtual void SetCurrentMusic(uint32_t soundId, bool event) = 0;
};
} // namespace Gnar
