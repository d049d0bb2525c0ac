// Screen: the GUI's screen size, from which its projection follows.
#pragma once

namespace ZorGui
{
class Screen
{
public:
    void SetSize(int width, int height)
    {
        m_iWidth = width;
        m_iHeight = height;
    }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
};
} // namespace ZorGui
