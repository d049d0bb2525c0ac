// CStateGameLoad: the game state that prepares a new or saved game while the peers wait for one
// another: it starts the game world once the loaders are idle, tells the peers it is ready, and
// changes to play once every peer is ready and the loading screen lets go.
#pragma once

#include <cstdint>

#include "Src/Game/State.h"

namespace Gnar
{
class CActorGame;
class CDataSheet_Scenario;

class CStateGameLoad : public CState
{
public:
    CStateGameLoad(const CDataSheet_Scenario* scenario, int32_t difficulty, bool campaign);

    bool Init() override;
    void Enter(CState* pPrevious) override;
    void Leave(CState* pNext) override;
    void Step(float fStepMs) override;
    int Update(const float* pFrameMs) override;

    bool IsReadySent() const { return m_bReadySent; }
    bool IsWorldStarted() const { return m_bWorldStarted; }
    int32_t GetPendingWork() const { return m_iPendingWork; }

private:
    CActorGame* Game() const;

    bool m_bReadySent = false;
    const CDataSheet_Scenario* m_pScenario;
    int32_t m_iDifficulty;
    bool m_bCampaign;
    int32_t m_iPendingWork = 0;
    bool m_bWorldStarted = false;
};
} // namespace Gnar
