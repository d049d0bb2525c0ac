// The GUI actor's own save record: its HUD toggles.
#include "Src/Actors/Gui/ActorGui.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
void CActorGui::SerializeToggles(ZorRenderer::Serializer& s, bool (&toggles)[kHudToggles])
{
    for (bool& toggle : toggles)
        s.SerializeBool(&toggle);
}

void CActorGui::SerializeRecord(ZorRenderer::Serializer& s)
{
    SerializeToggles(s, m_abHudToggles);
}

void CActorGui::SerializeDetached(ZorRenderer::Serializer& s)
{
    bool toggles[kHudToggles] = {};
    SerializeToggles(s, toggles);
}
} // namespace Gnar
