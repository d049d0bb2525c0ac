// CFx: one running effect: its placement, id, owner, render object (made from the effect
// file), state, scale, position and rotation, its visibility, colour and radius.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Src/Gfx/FxDesc.h"
#include "Src/Gfx/Object.h"

namespace Gnar::Gfx
{
struct CFx
{
    enum EState : int32_t
    {
        STATE_PLAYING = 1,
        STATE_ENDED = 2,
        STATE_FADING = 3,
        STATE_REMOVE = 4,
    };

    ZorRenderer::Link& GetLink() { return m_pObject->GetLink(); }

    CFxDesc m_desc;
    int32_t m_iId = -1;
    uint16_t m_uOwner = 0;
    std::unique_ptr<CObject> m_pObject;
    int32_t m_iState = STATE_PLAYING;
    float m_fScale = 1.0f;
    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    bool m_bPermanent = true;
    bool m_bLocal = true;
    bool m_bVisible = true;
    // What the scripts set: the particles' colour and the link's radius (0: the model's own).
    Common::Vector3 m_colour{1.0f, 1.0f, 1.0f};
    float m_fRadius = 0.0f;
    // The time its fade-out takes, once it fades.
    float m_fFadeOut = 0.0f;
};
} // namespace Gnar::Gfx
