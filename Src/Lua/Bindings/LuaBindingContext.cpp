// CLuaBindingContext: the game actor's services as its script host's functions reach them.
#include "Src/Lua/Bindings/LuaBindingContext.h"

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
// Detaching first keeps the host from holding a pointer to a destroyed context.
CLuaBindingContext::~CLuaBindingContext()
{
    Attach(nullptr);
}

void CLuaBindingContext::Attach(CLuaManager* host)
{
    if (m_pHost == host)
        return;
    // The old host is cleared only if it still points here, so a context it was given since then
    // stays in place.
    if (m_pHost && m_pHost->GetBindingContext() == this)
        m_pHost->SetBindingContext(nullptr);
    m_pHost = host;
    if (m_pHost)
        m_pHost->SetBindingContext(this);
}

// With a game actor the session is asked for on each call, so the answer follows the actor's
// current session. Don't keep the pointer across a session change.
CActorSession* CLuaBindingContext::GetWorld() const
{
    return m_pGame ? m_pGame->GetSession() : m_pWorld;
}

Common::CRandom& CLuaBindingContext::GetRandom() const
{
    // Answers a reference and has no null path: without a game actor it relies on the world given
    // to the constructor.
    return m_pGame ? m_pGame->GetGameRandom() : m_pWorld->GetHost().GetRandom();
}

CNetManager* CLuaBindingContext::GetDriver() const
{
    return m_pGame ? m_pGame->GetNetManager() : nullptr;
}

int8_t CLuaBindingContext::GetLocalDungeon() const
{
    const CActorSession* world = GetWorld();
    return world ? world->GetLocalDungeonIndex() : int8_t(-1);
}

CMsgBoxOk* CLuaBindingContext::GetMessageBox() const
{
    CActorGui* gui = m_pGame ? m_pGame->GetGuiActor() : nullptr;
    return gui ? &gui->GetMsgBoxOk() : nullptr;
}

bool CLuaBindingContext::IsLockstepHost() const
{
    const CNetManager* driver = GetDriver();
    // The order matters: a missing driver or session answers true before host mode is asked.
    return !driver || !driver->GetSession() || driver->IsHostMode();
}
} // namespace Gnar
