// Skeleton::Animation: one clip of the animation kit: its duration and its annotations, the
// named marks of its timeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    Animation(float durationSeconds, std::vector<Annotation> annotations)
        : m_fDuration(durationSeconds), m_annotations(std::move(annotations))
    {
    }

    float GetDuration() const { return m_fDuration; }
    // In the clip's order.
    const std::vector<Annotation>& GetAnnotations() const { return m_annotations; }

private:
    float m_fDuration;
    std::vector<Annotation> m_annotations;
};
} // namespace Skeleton
