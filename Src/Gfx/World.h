// CWorld: the graphics world. So far it keeps the game time it is handed each frame for the
// shaders' time global; octrees, buckets and effects come with the game graphics.
#pragma once

namespace Gnar::Gfx
{
class CWorld
{
public:
    void Init() {}
    // Sets the shader global of time (seconds).
    void SetTime(float seconds) { m_fTime = seconds; }
    float GetTime() const { return m_fTime; }
    void Update(float) {}
    void PostUpdate(float) {}
    void Release() {}

private:
    float m_fTime = 0.0f;
};
} // namespace Gnar::Gfx
