// CGameSound: the game's front to sound, with the entry points the main loop calls: start from
// the configuration, the frame's update with the raw frame time, and the shut-down. Sound
// output, groups and the GUI sound player come with the sound manager.
#pragma once

namespace Gnar
{
class CConfig;

class CGameSound
{
public:
    // Takes the sound settings of the configuration; true.
    bool Init(const CConfig& config);
    // The frame's update with the raw (unscaled) frame time in milliseconds.
    void Update(float rawMs);
    void Shutdown();

    bool IsStarted() const { return m_bStarted; }
    float GetLastUpdateMs() const { return m_fLastUpdateMs; }
    // The raw milliseconds of every update since start.
    double GetTotalUpdateMs() const { return m_dTotalUpdateMs; }

private:
    bool m_bStarted = false;
    float m_fLastUpdateMs = 0.0f;
    double m_dTotalUpdateMs = 0.0;
};
} // namespace Gnar
