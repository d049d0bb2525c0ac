// CLuaBindingContext: what the script functions of one script host reach: the game actor and
// through it its running world, the shared generator, the lockstep driver, the local player's
// dungeon and the OK message box. Each game actor makes one for its world and hands it to the
// script host that runs the world's scripts, so worlds side by side (peers in one test) never
// reach each other's.
#pragma once

#include <cstdint>

namespace Common
{
class CRandom;
}

namespace Gnar
{
class CActorGame;
class CActorSession;
class CLuaManager;
class CMsgBoxOk;
class CNetManager;

class CLuaBindingContext
{
public:
    explicit CLuaBindingContext(CActorGame& game) : m_pGame(&game) {}
    // A world of its own, without a game actor: no driver and no message box.
    explicit CLuaBindingContext(CActorSession& world) : m_pWorld(&world) {}
    ~CLuaBindingContext();
    CLuaBindingContext(const CLuaBindingContext&) = delete;
    CLuaBindingContext& operator=(const CLuaBindingContext&) = delete;

    // Hands the context to the script host (none: lets the one it had go).
    void Attach(CLuaManager* host);
    CLuaManager* GetHost() const { return m_pHost; }
    // Told by a script host that goes away first.
    void OnHostGone() { m_pHost = nullptr; }

    // The game actor, or null for a world of its own.
    CActorGame* GetGameActor() const { return m_pGame; }
    // The running world, or null.
    CActorSession* GetWorld() const;
    // The shared generator.
    Common::CRandom& GetRandom() const;
    CNetManager* GetDriver() const;
    // The local player's dungeon index, -1 without a world.
    int8_t GetLocalDungeon() const;
    // The GUI actor's OK box, or null without a GUI actor.
    CMsgBoxOk* GetMessageBox() const;
    // Whether this peer hosts the lockstep session (a peer without a session plays alone).
    bool IsLockstepHost() const;

private:
    CActorGame* m_pGame = nullptr;
    CActorSession* m_pWorld = nullptr;
    CLuaManager* m_pHost = nullptr;
};
} // namespace Gnar
