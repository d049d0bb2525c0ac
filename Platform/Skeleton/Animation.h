// Skeleton::Animation: one clip of the animation kit: its duration, its tracks of uniformly
// spaced frames (every track has a transform at every frame) and its annotations, the named
// marks of its timeline. AnimationBinding ties a clip's tracks to a skeleton's bones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Skeleton/Transform.h"

namespace Skeleton
{
struct Annotation
{
    uint16_t m_uTrack = 0;
    float m_fTime = 0.0f; // seconds from the clip's start
    std::string m_text;
};

class Animation
{
public:
    // A clip without tracks (one frame), as game code gives one for its timeline alone.
    Animation(float durationSeconds, std::vector<Annotation> annotations)
        : m_fDuration(durationSeconds), m_annotations(std::move(annotations))
    {
    }
    // A clip of frameCount frames of trackCount tracks; keys holds frame after frame, each
    // with its trackCount transforms.
    Animation(float durationSeconds, uint32_t frameCount, uint16_t trackCount, std::vector<Transform> keys,
              std::vector<Annotation> annotations);

    float GetDuration() const { return m_fDuration; }
    uint32_t GetFrameCount() const { return m_uFrameCount; }
    uint16_t GetTrackCount() const { return m_uTrackCount; }
    const Transform& GetKey(uint32_t frame, uint16_t track) const
    {
        return m_keys[static_cast<size_t>(frame) * m_uTrackCount + track];
    }
    // In the clip's order.
    const std::vector<Annotation>& GetAnnotations() const { return m_annotations; }

    // Every track at the time (clamped to the clip), between the two frames around it.
    void SampleTracks(float seconds, std::vector<Transform>& tracks) const;

private:
    float m_fDuration;
    uint32_t m_uFrameCount = 1;
    uint16_t m_uTrackCount = 0;
    std::vector<Transform> m_keys;
    std::vector<Annotation> m_annotations;
};

class AnimationBinding
{
public:
    // Track i of the clip moves bone trackToBone[i]; the clip is not owned.
    AnimationBinding(const Animation* animation, std::vector<uint16_t> trackToBone)
        : m_pAnimation(animation), m_trackToBone(std::move(trackToBone))
    {
    }

    const Animation* GetAnimation() const { return m_pAnimation; }
    const std::vector<uint16_t>& GetTrackToBone() const { return m_trackToBone; }

private:
    const Animation* m_pAnimation;
    std::vector<uint16_t> m_trackToBone;
};
} // namespace Skeleton
