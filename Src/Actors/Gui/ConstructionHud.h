// CConstructionHud: the construction screen of the in-game interface. This small form shows the
// local player's build-restriction decal while the player builds and hides it again when the
// player leaves construction; its panels come with the in-game interface.
#pragma once

namespace Gnar
{
class CActorSession;

class CConstructionHud
{
public:
    // The player enters construction: the restriction decal shows (nothing without a world).
    void Enter(CActorSession* session) { ShowDecal(session, true); }
    // The player leaves construction: the decal hides.
    void Leave(CActorSession* session) { ShowDecal(session, false); }

private:
    static void ShowDecal(CActorSession* session, bool shown);
};
} // namespace Gnar
