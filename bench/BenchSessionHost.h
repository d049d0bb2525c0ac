// The least host a game world needs in the benchmarks: a generator, sums, members 1 to n in the
// first player slots and a graphics world; nothing else answers.
#pragma once

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Session/QuietSessionHost.h"
#include "Src/Gfx/World.h"
#include "Src/Net/PlayerSetup.h"

class CBenchSessionHost : public Gnar::CQuietSessionHost
{
public:
    explicit CBenchSessionHost(int players) : m_iPlayers(players)
    {
        m_random.Seed(5489);
        for (int i = 0; i < players && i < kSlots; ++i)
            m_setups[i].m_iMemberId = i + 1;
    }
    int32_t GetMemberCount() override { return m_iPlayers; }
    int32_t GetLocalMemberId() override { return 1; }
    bool LoadScriptFile(const char*) override { return true; }
    Gnar::Gfx::CWorld* GetGraphicsWorld() override { return &m_world; }
    Gnar::CActorCamera* GetCamera() override { return &m_camera; }

private:
    int m_iPlayers;
    Gnar::Gfx::CWorld m_world;
    Gnar::CActorCamera m_camera;
};
