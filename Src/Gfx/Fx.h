// CFx: one running effect: its placement, id, owner, render object (made from the effect
// file), state, scale, position and rotation.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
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
};
} // namespace Gnar::Gfx
