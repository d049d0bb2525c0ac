// Reverb: one reverb instance of the mixer, built from its properties: an early reflection
// tap after ReflectionsDelay, and a late tail after ReverbDelay from parallel comb filters
// (decay set by DecayTime, high frequencies damped by DecayHFRatio) through two all-pass
// stages (spread by Diffusion), with a stereo spread between the left and right combs.
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class Reverb
{
public:
    void SetProperties(const REVERB_PROPERTIES& properties, int rate);
    const REVERB_PROPERTIES& GetProperties() const { return m_properties; }
    bool IsActive() const { return m_bActive; }

    // Adds the reverb of the mono input to the interleaved stereo output.
    void Process(const float* input, float* stereoOut, int frames);

private:
    struct DelayLine
    {
        std::vector<float> buffer;
        size_t position = 0;
        float Read() const { return buffer.empty() ? 0.0f : buffer[position]; }
        void Write(float value)
        {
            if (buffer.empty())
                return;
            buffer[position] = value;
            position = (position + 1) % buffer.size();
        }
    };
    struct Comb
    {
        DelayLine line;
        float feedback = 0.0f;
        float damping = 0.0f;
        float filtered = 0.0f;
        float Step(float input);
    };
    struct AllPass
    {
        DelayLine line;
        float gain = 0.5f;
        float Step(float input);
    };

    static constexpr int kCombs = 4;

    REVERB_PROPERTIES m_properties;
    bool m_bActive = false;
    float m_reflectionsGain = 0.0f;
    float m_lateGain = 0.0f;
    float m_inputFiltered = 0.0f;
    float m_inputHighCut = 1.0f;
    DelayLine m_reflections;
    DelayLine m_preDelay;
    Comb m_combs[2][kCombs];
    AllPass m_allPasses[2][2];
};
} // namespace Audio
