// TimeModifier: the game-time command.
#include "ZorRenderer/TimeModifier.h"

#include <algorithm>
#include <cstring>

namespace ZorRenderer
{
// Only the layout is dealt with here; the time itself is worked out later, when the registered
// WriteGameTime runs. The result is false even after the command was registered.
bool TimeModifier::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (block)
        CreateCommandLayout<TimeModifier>(block->layout, &TimeModifier::WriteGameTime, 0, "GAMETIME", 4, 0);
    return false;
}

void TimeModifier::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make("GAMETIME", 114, 1, 0));
}

void TimeModifier::WriteGameTime(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                                 uint32_t)
{
    // For frame 5, the first call adds the delta, and a second call finds 5 > 5 false and writes
    // the same sum.
    if (uint32_t(context.frame) > m_lastFrame)
    {
        m_lastFrame = uint32_t(context.frame);
        m_gameTime += context.frameDelta;
    }
    // A destination smaller than the float gets only its leading bytes.
    std::memcpy(destination, &m_gameTime, std::min<uint32_t>(size, sizeof(m_gameTime)));
}
} // namespace ZorRenderer
