// The game actor: its life, the quit request, the game world and the level, the scenario start
// and lookups, the player slots, and the profile's load and saving.
#include "Src/Actors/Game/ActorGame.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Common/Assert.h"
#include "Common/Clock.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/GameSessionHost.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Level/Level.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar
{
// The query object is made here once and kept for the actor's whole life, while game worlds come
// and go beneath it.
CActorGame::CActorGame() : m_pWorldQuery(std::make_unique<CCommandWorld>(*this)) {}
// The world goes before the level it stands on.
CActorGame::~CActorGame()
{
    // Members are destroyed in reverse order of declaration, and the level is declared after the
    // world. Without this explicit reset the level would go first. After a normal Shutdown both
    // pointers are already null and nothing happens here.
    m_pSession.reset();
    ReleaseLevel();
}

const INetWorldQuery& CActorGame::GetWorldQuery() const
{
    // The constructor fills the pointer and no method resets it, so the reference is valid even
    // while no world exists.
    return *m_pWorldQuery;
}

bool CActorGame::Init()
{
    CStateMachine::Init();
    m_pCamera = std::make_unique<CActorCamera>();
    m_pCamera->Init();
    ResetPlayerSetups();
    m_pProfile = std::make_unique<CProfile>();
    // The result is not looked at: when the stored profile is missing or refused, the game goes on
    // with the profile just created.
    LoadProfileFromCloud(*m_pProfile);
    // The driver gets the table last, because its calls, such as AddPlayer and
    // OnReceiveCampaignInfo, use the slots and the profile prepared above.
    if (CNetManager* net = GetNetManager())
        net->SetPlayerTable(this);
    return true;
}

void CActorGame::Shutdown()
{
    // The states go first, while the camera, the world, the level and the profile that they may
    // use still exist.
    while (GetCurrentState())
        PopState();
    if (m_pCamera)
        m_pCamera->Shutdown();
    ResetPlayerSetups();
    // The world tells the camera it goes: the camera goes after it.
    ReleaseSession();
    m_pCamera.reset();
    ReleaseLevel();
    m_pProfile.reset();
    // The table is withdrawn only if it is still this actor; one that another object has set in
    // the meantime stays in place.
    if (CNetManager* net = GetNetManager(); net && net->GetPlayerTable() == this)
        net->SetPlayerTable(nullptr);
    CStateMachine::Shutdown();
}

void CActorGame::Step(float fStepMs)
{
    if (m_bQuitRequest)
    {
        LogMessage(LOG_POS, "Quit Game request detected: Executing");
        CActorGui* gui = GetGuiActor();
        if (gui && dynamic_cast<CStateGamePlay*>(GetCurrentState()))
            gui->ChangeState(new CStateGuiScenarioEnd(this));
        // The request is used up even when no play state runs or there is no GUI. Otherwise it
        // would linger and end the next game at its first step.
        m_bQuitRequest = false;
    }
    if (m_pCamera)
        m_pCamera->Step(fStepMs);
    CStateMachine::Step(fStepMs);
}

int CActorGame::Update(const float* pFrameMs)
{
    if (m_pCamera)
        m_pCamera->Update(pFrameMs);
    return CStateMachine::Update(pFrameMs);
}

CNetManager* CActorGame::GetNetManager() const
{
    // The choice is made again at each call and nothing is cached, so an application object that
    // appears later is found. The result can be null, hence the checks in the callers. The three
    // getters below work the same way.
    return m_pNet ? m_pNet : CGame::GetInstance().GetCommandManager();
}

CNoticeBoard* CActorGame::GetNoticeBoard() const
{
    return m_pNoticeBoard ? m_pNoticeBoard : CGame::GetInstance().GetNoticeBoard();
}

CActorGui* CActorGame::GetGuiActor() const
{
    return m_pGui ? m_pGui : CGame::GetInstance().GetGuiActor();
}

CReplayManager* CActorGame::GetReplayManager() const
{
    return m_pReplays ? m_pReplays : CGame::GetInstance().GetReplayManager();
}

void CActorGame::HookDriver(NetManagerHooks& hooks)
{
    // Both hooks capture this actor by pointer, so they must not be called once it is destroyed.
    hooks.m_fnSkipLoading = [this] { OnLoadingSkip(); };
    hooks.m_fnStopCutScene = [this] { OnStopCutScene(); };
}

void CActorGame::OnLoadingSkip()
{
    CActorGui* gui = GetGuiActor();
    // The cast tells whether the loading screen is the current GUI state. With another state, or
    // without a GUI, the skip is remembered in m_bLoadingSkipped for the load to find later.
    if (auto* loading = gui ? dynamic_cast<CStateGuiMenuLoad*>(gui->GetCurrentState()) : nullptr)
        loading->Skip();
    else
        SkipLoadingWait();
}

void CActorGame::OnStopCutScene()
{
    if (m_pSession)
        m_pSession->StopMegaCutScene();
}

void CActorGame::GiveCampaignUpgrades(CActorSession& session) const
{
    const CCampaignInfo* campaign = m_pProfile ? m_pProfile->GetCurrentCampaign() : nullptr;
    // Outside a campaign game the player dungeons are left untouched, even if the profile holds a
    // current campaign.
    if (!campaign || !session.IsCampaign())
        return;
    // Player dungeons count from 1 and record entries from 0, so dungeon 3 takes entry 2. The loop
    // stops at the smaller of the player count and the entry count, which keeps the index inside
    // m_aEntries.
    for (int8_t index = 1; index <= session.GetPlayerCount() && index <= CCampaignInfo::kEntryCount; ++index)
    {
        CActorPlayerDungeon* dungeon = session.GetPlayerDungeon(index);
        if (!dungeon)
            continue;
        const CCampaignPlayerEntry& entry = campaign->m_aEntries[index - 1];
        dungeon->SetLordUpgradePoints(entry.m_iUpgradePoints);
        for (const CDataSheet_DungeonLordUpgrade* upgrade : entry.m_kUpgrades)
            dungeon->AddLordUpgrade(upgrade);
    }
}

int32_t CActorGame::GetLoadingWork() const
{
    // A function given through SetLoadingWork replaces the renderer's figure entirely; it is not
    // added to it.
    if (m_fnLoadingWork)
        return m_fnLoadingWork();
    Gfx::CRenderer* renderer = CGame::GetInstance().GetRenderer();
    ZorRenderer::RenderThread* thread = renderer ? renderer->GetRenderThread() : nullptr;
    // Without a render thread nothing can be pending, so a program that runs without a renderer
    // reports 0 and a wait for the loads can end.
    if (!thread)
        return 0;
    return thread->GetLoadingThread().GetRemainingWork() + thread->GetProcessThread().GetRemainingWork();
}

Common::CRandom& CActorGame::GetGameRandom() const
{
    // Only a host given through SetSessionHost counts here. The one CreateSession makes for itself
    // is not asked, and the application's generator is used instead.
    return m_pSessionHost ? m_pSessionHost->GetRandom() : CGame::GetInstance().GetGameRandom();
}

void CActorGame::PostNotice(int notice, int32_t value, int16_t id) const
{
    CNoticeBoard* board = GetNoticeBoard();
    if (!board)
        return;
    // The parameters live on this stack frame, so a receiver may read them during the delivery but
    // must not keep the pointer.
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = id;
    DeliverNotice(notice, *board, &params);
}

CActorController* CActorGame::GetController() const
{
    return m_pSession ? m_pSession->GetController() : nullptr;
}

CActorSession* CActorGame::CreateSession()
{
    if (m_pSession)
    {
        Common::ShowAssert("Session already created");
        // The old world must be gone before a new own host is stored below: the assignment to
        // m_pOwnSessionHost deletes the previous host, which the old world would still be calling.
        ReleaseSession();
    }
    ISessionHost* host = m_pSessionHost;
    if (!host)
    {
        auto own = std::make_unique<CGameSessionHost>(CGame::GetInstance(), *this);
        // The host gets a bare pointer to the camera, which the actor goes on owning. This is one
        // more reason why Shutdown releases the world before it deletes the camera.
        own->SetCamera(m_pCamera.get());
        m_pOwnSessionHost = std::move(own);
        host = m_pOwnSessionHost.get();
    }
    m_pSession = std::make_unique<CActorSession>(*host);
    // The script host that runs now runs the world's scripts: its functions reach this world.
    m_pBindingContext = std::make_unique<CLuaBindingContext>(*this);
    // The context is attached once m_pSession is set, so a script function that reaches for the
    // world through this actor finds the new one.
    m_pBindingContext->Attach(CLuaManager::GetInstance());
    return m_pSession.get();
}

void CActorGame::ReleaseSession()
{
    if (!m_pSession)
        return;
    // The world shuts down while it is still reachable through GetSession, and the binding context
    // is deleted after it, so the context outlives the world. The own host stays until the next
    // CreateSession replaces it or the actor is destroyed.
    m_pSession->Shutdown();
    m_pSession.reset();
    m_pBindingContext.reset();
}

CLevel* CActorGame::CreateLevel()
{
    if (m_pLevel)
    {
        Common::ShowAssert("Level already created");
        ReleaseLevel();
    }
    m_pLevel = std::make_unique<CLevel>();
    // The services are set before the level becomes current, so code that finds it through
    // CLevel::GetCurrent sees it with its services.
    m_pLevel->SetServices(m_pLevelServices);
    CLevel::SetCurrent(m_pLevel.get());
    return m_pLevel.get();
}

void CActorGame::ReleaseLevel()
{
    if (!m_pLevel)
        return;
    // The level is cleared while it is still the current one, so code that runs during the unload
    // can still find it through CLevel::GetCurrent.
    m_pLevel->Clear();
    // The current level is a bare pointer that would dangle after the reset below. Another level
    // that has become current meanwhile is left alone.
    if (CLevel::GetCurrent() == m_pLevel.get())
        CLevel::SetCurrent(nullptr);
    m_pLevel.reset();
}

void CActorGame::QueueStartScenarioCommand(const CDataSheet_Scenario* scenario, int32_t difficulty,
                                           uint8_t campaign)
{
    CNetManager* net = GetNetManager();
    if (!scenario || !net)
        return;
    CNetCommandStartScenarioData data;
    // The scenario travels as a checksum of its name. FindScenarioByCrc must use the same start
    // value, 0xFFFFFFFF, or no peer would find the sheet.
    data.m_uScenarioId = Common::Crc32String(scenario->GetName(), 0xFFFFFFFFu);
    // Only the low 32 bits of the clock are kept: a reading of 0x100000005 ms gives the seed 5.
    // The seed travels in the command, so the peers do not each read their own clock.
    data.m_uSeed = static_cast<uint32_t>(m_fnClock ? m_fnClock() : Common::GetTimeMs());
    data.m_uRecordReplay = 1;
    data.m_iDifficulty = difficulty;
    data.m_uCampaign = campaign;
    net->AddPendingCommand(new CNetCommandStartScenario(data));
}

CDataSheet_Scenario* CActorGame::FindScenarioByCrc(uint32_t checksum)
{
    DataSheetManager* sheets = DataSheetManager::GetActive();
    if (!sheets)
        return nullptr;
    Common::TArray<CDataSheet_Scenario*> scenarios;
    sheets->CollectScenarioSheets(scenarios);
    for (int i = 0; i < scenarios.Count(); ++i)
        if (Common::Crc32String(scenarios[i]->GetName(), 0xFFFFFFFFu) == checksum)
            return scenarios[i];
    return nullptr;
}

CDataSheet_Room* CActorGame::GetRoomSheetByType(int32_t roomType)
{
    // The qualifier is needed: without it the name would resolve to this member function, which
    // hides the free function of the same name.
    return Gnar::GetRoomSheetByType(DataSheetManager::GetActive(), roomType);
}

void CActorGame::BuyLordUpgrade(uint8_t playerIndex, int32_t upgradeSheetId)
{
    // An unknown id gives null, which skips both the dungeon's purchase and the record's below.
    CDataSheet_DungeonLordUpgrade* upgrade =
        GetSheetById<CDataSheet_DungeonLordUpgrade>(DataSheetManager::GetActive(), upgradeSheetId);
    // The index comes from a peer: only a player dungeon of the running game is looked up.
    CActorPlayerDungeon* dungeon =
        m_pSession && playerIndex >= 1 && playerIndex <= m_pSession->GetPlayerCount()
            ? m_pSession->GetPlayerDungeon(static_cast<int8_t>(playerIndex))
            : nullptr;
    if (upgrade && dungeon)
        dungeon->BuyLordUpgrade(*upgrade);
    // Player dungeon k keeps its campaign part in entry k - 1.
    CCampaignInfo* campaign = m_pProfile ? m_pProfile->GetCurrentCampaign() : nullptr;
    // The subtraction is done in int, so index 0 becomes -1 and fails the range check instead of
    // wrapping round to 255.
    const int entry = static_cast<int>(playerIndex) - 1;
    if (upgrade && campaign && entry >= 0 && entry < CCampaignInfo::kEntryCount)
    {
        CCampaignPlayerEntry& record = campaign->m_aEntries[entry];
        if (record.m_iUpgradePoints > 0)
        {
            --record.m_iUpgradePoints;
            record.m_kUpgrades.Add(upgrade);
        }
    }
    // The notice goes out whether or not anything was bought, so a receiver cannot take it as
    // proof of a purchase.
    PostNotice(NoticeLordUpgradeBought, upgradeSheetId, static_cast<int16_t>(playerIndex));
}

// The player slots.

PlayerSetup CActorGame::FreeSetup(int slot)
{
    // A free record names its own slot, so that the table sent to the members leaves each free
    // record where it was and never over slot 0.
    PlayerSetup setup;
    setup.m_uTeamColour = PlayerSetup::kNoColour;
    setup.m_uSlot = static_cast<uint8_t>(slot);
    return setup;
}

void CActorGame::ResetPlayerSetups()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_kPlayerSetups[static_cast<size_t>(slot)] = FreeSetup(slot);
}

const PlayerSetup& CActorGame::GetPlayerSetup(int slot) const
{
    if (slot >= 0 && slot < kSlotCount)
        return m_kPlayerSetups[static_cast<size_t>(slot)];
    Common::ShowAssert("TArray Index out of range");
    static PlayerSetup s_none;
    // The function returns a reference, so a bad slot needs an object that outlives the call. All
    // such calls share this one, which is set back to its defaults each time.
    s_none = PlayerSetup();
    return s_none;
}

int CActorGame::FindSlotOfMember(int32_t memberId) const
{
    // Id 0 stands for no member. Searching for it would return an empty slot as if somebody held
    // it.
    if (memberId == 0)
        return -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_kPlayerSetups[static_cast<size_t>(slot)].m_iMemberId == memberId)
            return slot;
    return -1;
}

void CActorGame::StoreSetup(int slot, const PlayerSetup& setup)
{
    // The index is not checked here: both callers make sure that it lies between 0 and 3.
    m_kPlayerSetups[static_cast<size_t>(slot)] = setup;
    if (CCampaignInfo* campaign = m_pProfile ? m_pProfile->GetCurrentCampaign() : nullptr)
        campaign->m_aEntries[slot].m_iColorIndex = setup.m_uLordColour;
    PostNotice(NoticePlayerTableChanged, 0, 0);
}

bool CActorGame::UpdatePlayer(const PlayerSetup& setup)
{
    // The member id takes precedence over the slot byte: a record for a member who sits in slot 1
    // lands there even if its byte says 2. A record with id 0 matches nobody and goes by its byte,
    // which is how a free record can clear a slot.
    int slot = FindSlotOfMember(setup.m_iMemberId);
    if (slot < 0)
        slot = setup.m_uSlot;
    if (slot >= kSlotCount)
    {
        LogMessage(LOG_POS, "Player setup for slot %d refused: there are %d slots", slot, kSlotCount);
        return false;
    }
    StoreSetup(slot, setup);
    return true;
}

bool CActorGame::ReceivePlayerSetup(const PlayerSetup& setup, int32_t senderId, bool senderIsHost)
{
    // The host speaks for the whole table, so its records may fill, change or clear any slot.
    if (senderIsHost)
        return UpdatePlayer(setup);
    // The slot is looked up by the sender, not by the record, so a member that has no slot yet
    // cannot claim one by sending a setup.
    const int slot = FindSlotOfMember(senderId);
    if (slot < 0 || setup.m_iMemberId != senderId || setup.m_uSlot >= kSlotCount)
    {
        LogMessage(LOG_POS, "Player setup from member %d refused: a member may change only its own slot",
                   senderId);
        return false;
    }
    // The record goes into the sender's slot as found above, not into the one its slot byte names.
    StoreSetup(slot, setup);
    return true;
}

void CActorGame::TakeFreeSlot(int slot, int32_t memberId)
{
    // The slot must be free and within 0 to 3, as AddPlayer ensures. Fields that are not assigned
    // below, such as the style, keep the free record's values.
    PlayerSetup& setup = m_kPlayerSetups[static_cast<size_t>(slot)];
    setup.m_iMemberId = memberId;
    setup.m_uTaken = 0;
    // Each member starts in a team of its own, counted from 1: slot 2 begins in team 3.
    setup.m_uTeam = static_cast<uint8_t>(slot + 1);
    setup.m_uReady = 0;
    setup.m_uSlot = static_cast<uint8_t>(slot);

    // The wanted team colour and the lord colour: the campaign record's entry of the slot, but
    // the host's own profile for slot 0.
    bool wanted = false;
    int32_t teamColour = 0;
    int32_t lordColour = 0;
    if (const CCampaignInfo* campaign = m_pProfile ? m_pProfile->GetCurrentCampaign() : nullptr)
    {
        const CCampaignPlayerEntry& entry = campaign->m_aEntries[slot];
        // A negative value in the entry means that no colour is recorded: the team colour is then
        // chosen freely, and the lord colour below stays 0.
        if (entry.m_iProfileValue >= 0)
        {
            wanted = true;
            teamColour = entry.m_iProfileValue;
        }
        if (entry.m_iColorIndex >= 0)
            lordColour = entry.m_iColorIndex;
    }
    if (slot == 0 && m_pProfile)
    {
        wanted = true;
        teamColour = m_pProfile->GetTeamColorIndex();
        lordColour = m_pProfile->GetLordColorIndex();
        // The picks can be filled in for slot 0 alone, as this machine holds only its own player's
        // profile. The other members send theirs from OnReceiveCampaignInfo.
        FillLocalPicks(setup);
    }

    // The team colour stays distinct among the members before it: a wanted colour already held
    // is dropped for the counter, which steps over the colours held in slot order.
    uint8_t counter = 0;
    for (int earlier = 0; earlier < slot; ++earlier)
    {
        const PlayerSetup& other = m_kPlayerSetups[static_cast<size_t>(earlier)];
        if (other.m_iMemberId == 0)
            continue;
        if (other.m_uTeamColour == counter)
            ++counter;
        if (wanted && other.m_uTeamColour == teamColour)
            wanted = false;
    }
    setup.m_uTeamColour = wanted ? static_cast<uint8_t>(teamColour) : counter;
    setup.m_uLordColour = static_cast<uint8_t>(lordColour);
    // The player count is a setting of the whole match repeated in each slot, so a newcomer copies
    // it from slot 0.
    setup.m_uPlayerCount = m_kPlayerSetups[0].m_uPlayerCount;
}

void CActorGame::AddPlayer(int32_t memberId)
{
    CNetManager* net = GetNetManager();
    if (!net || !net->IsHostMode())
        Common::ShowAssert("Only Host can Add player");
    // A member that already has a slot gets no second one, but the table and the campaign record
    // are still sent again below.
    if (FindSlotOfMember(memberId) < 0)
    {
        // When all four slots are taken the loop ends without a change, and the member receives
        // the table without being in it.
        for (int slot = 0; slot < kSlotCount; ++slot)
        {
            if (m_kPlayerSetups[static_cast<size_t>(slot)].IsFree())
            {
                TakeFreeSlot(slot, memberId);
                break;
            }
        }
    }
    // The slots must go out before the campaign record: on receiving the record, the new member
    // looks for its own slot in the table, and without one it could not put its colours and picks
    // in.
    SendPlayerSetups();
    std::vector<uint8_t> campaign;
    if (net && WriteCampaignInfo(campaign))
        net->SendCampaignInfo(campaign.data(), static_cast<int32_t>(campaign.size()), 0, memberId);
}

void CActorGame::SendPlayerSetups()
{
    CNetManager* net = GetNetManager();
    if (!net)
        return;
    // Free slots are sent as well, so that the peers also clear a slot that has become empty.
    for (const PlayerSetup& setup : m_kPlayerSetups)
        net->SendPlayerSetup(setup);
}

bool CActorGame::WriteCampaignInfo(std::vector<uint8_t>& bytes) const
{
    CCampaignInfo* campaign = m_pProfile ? m_pProfile->GetCurrentCampaign() : nullptr;
    if (!campaign)
        return false;
    std::vector<uint8_t> buffer(kCampaignBufferSize);
    ZorRenderer::IOSTreamExistingMemory stream(buffer.data(), kCampaignBufferSize, false, false);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(*campaign, &stream))
    {
        LogMessage(LOG_POS, "Campaign record not sent: it does not fit in %u bytes", kCampaignBufferSize);
        return false;
    }
    // The buffer starts at its full 524288 bytes and is cut to what was written, so only the
    // record itself is sent. The caller's vector is replaced only now, which leaves it untouched
    // on failure.
    buffer.resize(static_cast<size_t>(stream.GetPosition()));
    bytes = std::move(buffer);
    return true;
}

void CActorGame::RemovePlayer(int32_t memberId)
{
    const int slot = FindSlotOfMember(memberId);
    if (slot >= 0)
    {
        // The taken slots after it move down one by one; each slot moved from is cleared.
        m_kPlayerSetups[static_cast<size_t>(slot)] = FreeSetup(slot);
        for (int next = slot + 1; next < kSlotCount; ++next)
        {
            if (m_kPlayerSetups[static_cast<size_t>(next)].IsFree())
                continue;
            m_kPlayerSetups[static_cast<size_t>(next - 1)] = m_kPlayerSetups[static_cast<size_t>(next)];
            m_kPlayerSetups[static_cast<size_t>(next)] = FreeSetup(next);
        }
    }
    PostNotice(NoticePlayerTableChanged, 0, 0);
}

void CActorGame::SetPlayerCount(uint8_t count)
{
    CNetManager* net = GetNetManager();
    for (PlayerSetup& setup : m_kPlayerSetups)
    {
        // The comparison is signed. With a count of 2, teams 3 and 4 become 2, while a team byte
        // of 255 reads as -1 and is left alone.
        if (static_cast<int8_t>(setup.m_uTeam) > static_cast<int8_t>(count))
            setup.m_uTeam = count;
        setup.m_uPlayerCount = count;
        if (net)
            net->SendPlayerSetup(setup);
    }
}

void CActorGame::OnReceiveCampaignInfo(const uint8_t* data, int32_t length, int32_t /*value*/)
{
    CNetManager* net = GetNetManager();
    // A slot is found only when there is a driver, so the code past the slot check below can use
    // net without testing it again.
    const int slot = net ? FindSlotOfMember(net->GetLocalMemberId()) : -1;
    uint8_t lordColour = PlayerSetup::kNoColour;
    uint8_t teamColour = PlayerSetup::kNoColour;
    if (slot >= 0)
    {
        lordColour = m_kPlayerSetups[static_cast<size_t>(slot)].m_uLordColour;
        teamColour = m_kPlayerSetups[static_cast<size_t>(slot)].m_uTeamColour;
    }
    else
        Common::ShowAssert("OnReceiveCampaignInfo: Player not found");
    if (!m_pProfile)
        return;
    // A negative length would turn into a huge unsigned one in the cast, so such a record is not
    // handed on.
    if (length >= 0)
        m_pProfile->ReceiveCampaignInfo(data, static_cast<uint32_t>(length));
    if (slot < 0)
        return;

    // The joining player keeps its own colours: its slot and its entry of the record take them.
    // So do its picks, which every peer builds its tech tree from.
    const int32_t ownLord = m_pProfile->GetLordColorIndex();
    const int32_t ownTeam = m_pProfile->GetTeamColorIndex();
    PlayerSetup& setup = m_kPlayerSetups[static_cast<size_t>(slot)];
    const PlayerSetup before = setup;
    FillLocalPicks(setup);
    const bool samePicks =
        std::equal(std::begin(before.m_aiPicks), std::end(before.m_aiPicks), std::begin(setup.m_aiPicks));
    // When the colours already match, the slot is sent only if the picks have changed, which
    // avoids a needless packet.
    if (lordColour == ownLord && teamColour == ownTeam)
    {
        if (!samePicks)
            net->SendPlayerSetup(setup);
        return;
    }
    // The campaign is fetched after the received record has been handed to the profile, so the
    // colours go into the new record and not into the one it replaces.
    if (CCampaignInfo* campaign = m_pProfile->GetCurrentCampaign())
    {
        campaign->m_aEntries[slot].m_iColorIndex = ownLord;
        campaign->m_aEntries[slot].m_iProfileValue = ownTeam;
    }
    setup.m_uLordColour = static_cast<uint8_t>(ownLord);
    setup.m_uTeamColour = static_cast<uint8_t>(ownTeam);
    net->SendPlayerSetup(setup);
}

void CActorGame::FillLocalPicks(PlayerSetup& setup) const
{
    const PackageCharacterList* picks = m_pProfile ? &m_pProfile->GetPackageCharacters() : nullptr;
    DataSheetManager* sheets = DataSheetManager::GetActive();
    const int32_t clan = setup.m_uStyle;
    // Each clan has two neighbouring entries in the list, and the odd one comes first: clan 2
    // gives entries 5 and 4. The peers receive the picks in this order, so it must stay the same.
    const int32_t entries[PlayerSetup::kPickCount] = {clan * 2 + 1, clan * 2};
    for (int i = 0; i < PlayerSetup::kPickCount; ++i)
    {
        const CDataSheet_PackageCharacter* pick =
            picks && entries[i] < picks->Count() ? (*picks)[entries[i]] : nullptr;
        // An entry past the end of the list, an empty one, or a missing sheet manager gives 0, and
        // the line below also turns a negative id into 0.
        const int32_t id = pick && sheets ? sheets->SheetNameToId(pick->GetName()) : 0;
        setup.m_aiPicks[i] = id > 0 ? id : 0;
    }
}

// The profile.

void CActorGame::SetProfile(std::unique_ptr<CProfile> profile)
{
    m_pProfile = std::move(profile);
}

bool CActorGame::LoadProfileFromCloud(CProfile& profile)
{
    return LoadProfileFromCloud(profile, CSteamAPI::GetInstance());
}

bool CActorGame::LoadProfileFromCloud(CProfile& profile, CSteamAPI& steam)
{
    const int32_t size = steam.GetCloudProfileSize();
    // A size of 0 means that nothing is stored, which is no failure: the profile keeps its present
    // contents.
    if (size == 0)
        return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The length is checked before anything is parsed, so a short read does not touch the profile.
    if (steam.ReadCloudProfile(bytes.data(), size) != size)
        return false;
    return profile.ReadFrom(bytes.data(), static_cast<uint32_t>(size));
}

bool CActorGame::SaveProfileToCloud()
{
    return m_pProfile &&
           SaveProfileToCloud(*m_pProfile, CConfig::GetInstance().m_szUserFolder, CSteamAPI::GetInstance());
}

bool CActorGame::SaveProfileToCloud(const CProfile& profile, const std::string& userFolder, CSteamAPI& steam)
{
    // One pass into memory serves both copies; the local file is replaced whole or not at all.
    const std::string bytes = profile.WriteToBytes();
    // The empty check comes first, so a profile that could not be written out does not replace the
    // existing file with an empty one.
    if (bytes.empty() || !Common::WriteFileReplacing(userFolder + "/" + CSteamAPI::kProfileName, bytes))
    {
        LogMessage(LOG_POS, "Profile could not be written to %s: nothing saved", userFolder.c_str());
        return false;
    }
    // On failure here the local file has already been replaced, so false does not mean that
    // nothing was saved.
    if (!steam.WriteCloudProfile(bytes.data(), static_cast<int32_t>(bytes.size())))
        return false;
    LogMessage(LOG_POS, "Game saved to cloud!");
    return true;
}
} // namespace Gnar
