// CReplayManager: replay recording and playback. So far an idle object; the replay folder's
// read-me, the purge of old replays, recording and playback come with the replays.
#pragma once

namespace Gnar
{
class CReplayManager
{
public:
    bool IsRecording() const { return false; }
    bool IsPlaying() const { return false; }
};
} // namespace Gnar
