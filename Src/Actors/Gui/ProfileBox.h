// CProfileBox: the profile box of the front-end menus, held by the GUI actor. So far it keeps the
// character shown in its preview scene (null when none is shown), which the scripts of the menus
// ask for; its pages, cards and lord model come with the game GUI.
#pragma once

#include <memory>

namespace Gnar
{
namespace Gfx
{
class CObject;
}

class CProfileBox
{
public:
    CProfileBox();
    ~CProfileBox();
    CProfileBox(const CProfileBox&) = delete;
    CProfileBox& operator=(const CProfileBox&) = delete;

    // The render object of the previewed character, or null.
    Gfx::CObject* GetPreviewCharacter() const { return m_pPreviewCharacter.get(); }
    // The box takes the preview over (null: nothing is shown).
    void SetPreviewCharacter(std::unique_ptr<Gfx::CObject> character);

private:
    std::unique_ptr<Gfx::CObject> m_pPreviewCharacter;
};
} // namespace Gnar
