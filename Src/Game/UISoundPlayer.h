// CUISoundPlayer: the GUI toolkit's sound player of the game; it plays interface sounds by
// name through the game's sound entry points while it has an owner.
#pragma once

#include "ZorGui/SoundPlayer.h"

namespace Gnar
{
class CGameSound;

class CUISoundPlayer : public ZorGui::SoundPlayer
{
public:
    void SetOwner(CGameSound* owner) { m_pOwner = owner; }
    CGameSound* GetOwner() const { return m_pOwner; }
    // The interface sound of that name; always 1 (taken).
    uint8_t Play(const char* name) override;

private:
    CGameSound* m_pOwner = nullptr;
};
} // namespace Gnar
