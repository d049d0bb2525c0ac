// Sampling a clip's tracks.
#include "Platform/Skeleton/Animation.h"

#include <cmath>

namespace Skeleton
{
// Blends the two frames around a time into one transform per track, over a flat key array that the
// constructor sizes to at least one frame of every track, so that SampleTracks can index it
// unchecked.
Animation::Animation(float durationSeconds, uint32_t frameCount, uint16_t trackCount,
                     std::vector<Transform> keys, std::vector<Annotation> annotations)
    : m_fDuration(durationSeconds), m_uFrameCount(frameCount == 0 ? 1 : frameCount),
      m_uTrackCount(trackCount), m_keys(std::move(keys)), m_annotations(std::move(annotations))
{
    // Keys the count does not cover are identity placements.
    m_keys.resize(static_cast<size_t>(m_uFrameCount) * m_uTrackCount);
}

void Animation::SampleTracks(float seconds, std::vector<Transform>& tracks) const
{
    tracks.resize(m_uTrackCount);
    if (m_uTrackCount == 0)
        return;
    uint32_t frame = 0;
    float fraction = 0.0f;
    if (m_uFrameCount > 1 && m_fDuration > 0.0f)
    {
        const float last = static_cast<float>(m_uFrameCount - 1);
        float position = seconds / m_fDuration * last;
        // A position that is NaN or has overflowed to infinity falls back to the first frame.
        position = std::isfinite(position) ? std::fmin(std::fmax(position, 0.0f), last) : 0.0f;
        frame = static_cast<uint32_t>(position);
        // At the clip's end the frame steps back one, so that frame + 1 still exists: 31 frames
        // over 1 s, sampled at 1 s, give position 30, frame 29 and fraction 1.
        if (frame >= m_uFrameCount - 1)
            frame = m_uFrameCount - 2;
        fraction = position - static_cast<float>(frame);
    }
    for (uint16_t track = 0; track < m_uTrackCount; ++track)
    {
        const Transform& from = GetKey(frame, track);
        tracks[track] = m_uFrameCount > 1 ? Interpolate(from, GetKey(frame + 1, track), fraction) : from;
    }
}
} // namespace Skeleton
