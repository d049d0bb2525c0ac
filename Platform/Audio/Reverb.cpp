// The mixer's reverb instances.
#include "Platform/Audio/Reverb.h"

#include <algorithm>
#include <cmath>

namespace Audio
{
namespace
{
// Comb and all-pass lengths at 44.1 kHz, left side; the right side is 23 samples longer.
constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
// Both tables hold sample counts at 44.1 kHz and have to be scaled before use at another rate.
constexpr int kAllPassLengths[2] = {556, 441};
constexpr int kStereoSpread = 23;

// The length is rounded to whole samples and kept at one or more, so a delay of zero still gives a
// line that can be read and written. For example, 0.02 s at 48000 Hz gives 960 samples.
std::vector<float> MakeLine(double seconds, int rate)
{
    const size_t length = size_t(std::max(1.0, std::round(seconds * rate)));
    return std::vector<float>(length, 0.0f);
}
} // namespace

float Reverb::Comb::Step(float input)
{
    // Reading before writing returns the sample stored one full line length ago, because Write
    // overwrites that slot and moves on.
    const float output = line.Read();
    // A one-pole low-pass sits inside the feedback loop, so high frequencies fade faster on each
    // pass while the returned output stays unfiltered.
    filtered = output * (1.0f - damping) + filtered * damping;
    line.Write(input + filtered * feedback);
    return output;
}

float Reverb::AllPass::Step(float input)
{
    const float delayed = line.Read();
    // With a gain of 0 this is a plain delay; a larger gain turns each sample into a fading series
    // of echoes.
    const float output = delayed - gain * input;
    line.Write(input + gain * delayed);
    return output;
}

void Reverb::SetProperties(const REVERB_PROPERTIES& properties, int rate)
{
    m_properties = properties;
    // Room alone decides whether the instance runs.
    m_bActive = MillibelsToGain(properties.Room) > 0.0f;
    m_reflectionsGain = MillibelsToGain(properties.Room + properties.Reflections);
    // The combs are summed in parallel, so their shared gain is divided by their number.
    m_lateGain = MillibelsToGain(properties.Room + properties.Reverb) / float(kCombs);
    // At 1 the input passes unfiltered; the floor of 0.05 keeps the filter from blocking it
    // entirely.
    m_inputHighCut = std::clamp(MillibelsToGain(properties.RoomHF), 0.05f, 1.0f);
    m_inputFiltered = 0.0f;

    const double scale = double(rate) / 44100.0;
    const double decay = std::clamp(double(properties.DecayTime), 0.1, 20.0);
    const float damping = std::clamp(1.0f - properties.DecayHFRatio, 0.0f, 0.9f);
    m_reflections.buffer = MakeLine(std::clamp(double(properties.ReflectionsDelay), 0.0, 0.3), rate);
    m_reflections.position = 0;
    m_preDelay.buffer = MakeLine(std::clamp(double(properties.ReverbDelay), 0.0, 0.1), rate);
    m_preDelay.position = 0;
    const float diffusion = std::clamp(properties.Diffusion / 100.0f, 0.0f, 1.0f) * 0.6f;
    for (int side = 0; side < 2; ++side)
    {
        for (int i = 0; i < kCombs; ++i)
        {
            Comb& comb = m_combs[side][i];
            // The length stays fractional for the feedback below, and only MakeLine rounds it. At
            // 44.1 kHz with a 1 s decay, 1116 samples give a feedback of about 0.84.
            const double length = (kCombLengths[i] + side * kStereoSpread) * scale;
            comb.line.buffer = MakeLine(length / rate, rate);
            comb.line.position = 0;
            // -60 dB after the decay time.
            comb.feedback = float(std::pow(10.0, -3.0 * length / (decay * rate)));
            comb.damping = damping;
            comb.filtered = 0.0f;
        }
        for (int i = 0; i < 2; ++i)
        {
            AllPass& pass = m_allPasses[side][i];
            pass.line.buffer = MakeLine((kAllPassLengths[i] + side * kStereoSpread) * scale / rate, rate);
            pass.line.position = 0;
            pass.gain = diffusion;
        }
    }
}

void Reverb::Process(const float* input, float* stereoOut, int frames)
{
    if (!m_bActive)
        return;
    for (int f = 0; f < frames; ++f)
    {
        m_inputFiltered += m_inputHighCut * (input[f] - m_inputFiltered);
        const float early = m_reflections.Read();
        m_reflections.Write(m_inputFiltered);
        const float late = m_preDelay.Read();
        // The pre-delay is fed from the reflection tap, so the late tail starts after both delays
        // added together.
        m_preDelay.Write(early);
        for (int side = 0; side < 2; ++side)
        {
            float sum = 0.0f;
            for (Comb& comb : m_combs[side])
                sum += comb.Step(late);
            for (AllPass& pass : m_allPasses[side])
                sum = pass.Step(sum);
            stereoOut[f * 2 + side] += early * m_reflectionsGain + sum * m_lateGain;
        }
    }
}
} // namespace Audio
