// CMotionActor: the animation component of a shown model: its named clips (file and events,
// each event a time in seconds and a name) and the control of the clip that plays. Animation
// files are not read in this build, so a clip holds the events given to it, and a playing
// control advances its time by the frames it is given.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Gnar::Gfx
{
struct SAnimationEvent
{
    float m_fTime = 0.0f; // seconds from the clip's start
    std::string m_name;
};

// A playing clip: its time, loop flag and blend time.
class CAnimationControl
{
public:
    CAnimationControl(int clip, bool loop, float blendSeconds)
        : m_iClip(clip), m_bLoop(loop), m_fBlend(blendSeconds)
    {
    }

    int GetClip() const { return m_iClip; }
    bool IsLooping() const { return m_bLoop; }
    float GetBlendTime() const { return m_fBlend; }
    // The clip's current time in seconds.
    float GetTime() const { return m_fTime; }
    void SetTime(float seconds) { m_fTime = seconds; }
    void Advance(float seconds) { m_fTime += seconds; }

private:
    int m_iClip;
    bool m_bLoop;
    float m_fBlend;
    float m_fTime = 0.0f;
};

class CMotionActor
{
public:
    // Registers a clip; its index (the next one).
    int LoadAnimation(const char* file, const char* name);
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }
    // The clip of a name; -1 when there is none.
    int FindClip(const char* name) const;
    // Adds an event to a clip (nothing for an index outside the clips).
    void AddEvent(int clip, float seconds, const char* name);
    // The events of a clip in the order given; empty outside the clips.
    const std::vector<SAnimationEvent>& GetEvents(int clip) const;

    // Starts a clip from its beginning; null outside the clips. The previous control ends.
    CAnimationControl* Play(int clip, bool loop, float blendSeconds);
    void Stop() { m_pControl.reset(); }
    CAnimationControl* GetControl() const { return m_pControl.get(); }
    // Advances the playing clip (seconds).
    void Update(float seconds);

private:
    struct SClip
    {
        std::string m_file;
        std::string m_name;
        std::vector<SAnimationEvent> m_events;
    };

    std::vector<SClip> m_clips;
    std::unique_ptr<CAnimationControl> m_pControl;
};
} // namespace Gnar::Gfx
