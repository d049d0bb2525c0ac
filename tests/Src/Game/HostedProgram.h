// The program as a player starts it, for a test: the application object started on a clock the
// test drives, its lobby's network session hosted on a free port of 127.0.0.1 and driven by the
// same clock. Each frame is a little longer than a step, so each runs one step.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Game/Game.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionZorNet.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"

namespace GameTest
{
class CHostedProgram
{
public:
    CHostedProgram() = default;
    CHostedProgram(const CHostedProgram&) = delete;
    CHostedProgram& operator=(const CHostedProgram&) = delete;
    ~CHostedProgram() { Stop(); }

    // Starts the program with the script host and hosts its session; false when either failed.
    bool Start(Gnar::CLuaManager* lua)
    {
        Gnar::CGame& game = Gnar::CGame::GetInstance();
        auto now = m_pNow;
        game.SetClock([now] { return uint64_t(*now); });
        if (!game.Init(320, 200, nullptr, false, false, lua))
            return false;
        m_bStarted = true;
        Gnar::CNetSessionZorNet* session = GetSession();
        if (!session)
            return false;
        session->GetFacade().GetNode().SetThreaded(false);
        session->GetFacade().GetNode().SetClock([now] { return *now; });
        session->GetFacade().GetNode().SetLocalAddresses({"127.0.0.1"});
        return session->Host(0);
    }
    void Stop()
    {
        if (m_bStarted)
            Gnar::CGame::GetInstance().Shutdown();
        m_bStarted = false;
    }

    Gnar::CNetSessionZorNet* GetSession() const
    {
        Gnar::CNetCommandManager* commands = Gnar::CGame::GetInstance().GetCommandManager();
        return commands ? dynamic_cast<Gnar::CNetSessionZorNet*>(commands->GetSession()) : nullptr;
    }
    const std::shared_ptr<uint32_t>& GetClock() const { return m_pNow; }

    void Frame()
    {
        *m_pNow += 51;
        Gnar::CGame::GetInstance().Frame();
    }

private:
    std::shared_ptr<uint32_t> m_pNow = std::make_shared<uint32_t>(1000);
    bool m_bStarted = false;
};
} // namespace GameTest
