// CCamera: the main camera. So far only its per-frame update of the position visitor, which
// counts the frames; the engine camera comes with the game graphics.
#pragma once

namespace Gnar::Gfx
{
class CCamera
{
public:
    void UpdatePositionVisitor() { ++m_iUpdates; }
    int GetUpdates() const { return m_iUpdates; }

private:
    int m_iUpdates = 0;
};
} // namespace Gnar::Gfx
