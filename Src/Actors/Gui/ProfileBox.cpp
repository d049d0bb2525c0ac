// The profile box's preview character.
#include "Src/Actors/Gui/ProfileBox.h"

#include "Src/Gfx/Object.h"

namespace Gnar
{
CProfileBox::CProfileBox() = default;
CProfileBox::~CProfileBox() = default;

void CProfileBox::SetPreviewCharacter(std::unique_ptr<Gfx::CObject> character)
{
    m_pPreviewCharacter = std::move(character);
}
} // namespace Gnar
