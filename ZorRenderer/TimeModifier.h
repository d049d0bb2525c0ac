// TimeModifier: feeds the shader the game time ("GAMETIME", one float) accumulated from the
// frames' elapsed seconds, advanced once per frame however many properties apply it.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class TimeModifier : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::TimeModifier")

    // Registers the "GAMETIME" command for the block's layout.
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // "GAMETIME": format 114, value 0, quantity 1.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // The frame: its constant changes every frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }

    float GetGameTime() const { return m_gameTime; }
    uint32_t GetLastFrame() const { return m_lastFrame; }

private:
    // A frame later than the last one adds its elapsed seconds; then the time is written.
    void WriteGameTime(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                       uint32_t userValue);

    uint32_t m_lastFrame = 0;
    float m_gameTime = 0.0f;
};
} // namespace ZorRenderer
