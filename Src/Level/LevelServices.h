// CLevelServices: what the nodes of a level use of the running game: the graphics world their
// lights and effects join, and the game sound their sound nodes play through. The game gives the
// level it creates its own; a level of a tool or a fuzz target has none, and its nodes then do
// what they do without a world or a sound.
#pragma once

namespace Gnar
{
namespace Gfx
{
class CWorld;
}
class CGameSound;

class CLevelServices
{
public:
    virtual ~CLevelServices() = default;

    // Either may be null, and either may come or go while the level lives.
    virtual Gfx::CWorld* GetWorld() const = 0;
    virtual CGameSound* GetSound() const = 0;
};
} // namespace Gnar
