// A fixture for commands as every peer executes them in their turn: a game actor on the session
// fixture's test host, the game's own world set up from the sample scenario for one player, and
// the command manager that reads a turn's bytes into it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Session/SessionFixture.h"

namespace SessionTest
{
class CCommandWorldTest : public CSessionTest
{
protected:
    // Makes the game's world on the test host and gives the command manager its player table.
    void StartCommandWorld()
    {
        m_actor.SetSessionHost(&m_host);
        m_pWorld = m_actor.CreateSession();
        m_host.Attach(*m_pWorld);
        ASSERT_NE(Scenario(), nullptr);
        m_pWorld->Init(Scenario(), 1, false);
        m_net.SetPlayerTable(&m_actor);
    }
    void TearDown() override { m_net.SetPlayerTable(nullptr); }

    // Executes the commands as one turn's bytes.
    void Run(std::initializer_list<const Gnar::CNetCommandBase*> commands)
    {
        std::vector<uint8_t> bytes;
        for (const Gnar::CNetCommandBase* command : commands)
            command->Write(bytes);
        ASSERT_TRUE(m_net.ExecuteBuffer(bytes.data(), bytes.size()));
    }

    Gnar::CActorGame m_actor;
    Gnar::CNetCommandManager m_net;
    Gnar::CActorSession* m_pWorld = nullptr;
};
} // namespace SessionTest
