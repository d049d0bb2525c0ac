// Fuzz target of a raid zone's saved body: the dungeon base, the raid's and the raid dungeon's
// names in 64 bytes each and the world-map point. Whatever the bytes hold, the names stay within
// their fields, unknown names find no sheet, and the zone writes itself again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "FuzzSupport.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/PlayerSetup.h"

namespace
{
// A world without sheets, levels, scripts or presentation.
class CBareHost : public Gnar::ISessionHost
{
public:
    Common::CRandom& GetRandom() override { return m_random; }
    Gnar::NetSyncCrcs& GetSums() override { return m_sums; }
    Gnar::DataSheetManager* GetSheets() override { return nullptr; }
    Gnar::CLevel* GetLevel() override { return nullptr; }
    bool IsReplayPlaying() override { return false; }
    int32_t GetReplayPlayerCount() override { return 0; }
    int32_t GetMemberCount() override { return 0; }
    int32_t GetLocalMemberId() override { return -1; }
    void RecordMemberDungeon(int32_t, uint8_t) override {}
    const Gnar::PlayerSetup& GetPlayerSetup(int) override { return m_setup; }
    int32_t GetCampaignValue(int32_t) override { return -1; }
    bool HasScriptCoroutines() override { return false; }
    void ResetScriptCoroutines() override {}
    bool LoadScriptFile(const char*) override { return false; }
    void CallScript(const char*, Gnar::CLuaParams*) override {}
    bool IsLoadingSave() override { return false; }
    bool ReadSave(Gnar::CActorSession&) override { return false; }
    Gnar::Gfx::CWorld* GetGraphicsWorld() override { return nullptr; }
    Gnar::CActorCamera* GetCamera() override { return nullptr; }
    void DeliverNotice(int, const Gnar::NoticeParams&) override {}
    void SetSoundGroupVolume(int, float) override {}
    void StopSoundCategory(int) override {}
    void SetSpeedFactor(int, float) override {}
    void SetCutSceneFlag(bool) override {}
    void ClearInGameTexts() override {}
    void ClearPanelDisplayFlags() override {}
    void SetAmbientColour(const Common::Vector3&) override {}

private:
    Common::CRandom m_random;
    Gnar::NetSyncCrcs m_sums;
    Gnar::PlayerSetup m_setup;
};

CBareHost& Host()
{
    static CBareHost s_host;
    return s_host;
}

Gnar::CActorSession& World()
{
    static Gnar::CActorSession s_world(Host());
    return s_world;
}

std::string Written(Gnar::CActorRaidZone& zone)
{
    ZorRenderer::IOSTreamMemory memory;
    memory.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    manager.SerializeRoot(zone, &memory);
    memory.SwitchToReading();
    std::string bytes(size_t(memory.GetSize()), '\0');
    if (!bytes.empty())
        memory.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CActorRaidZone zone(World());
    zone.Init(nullptr, 3, nullptr, 6);
    seeds.Add("bare", Written(zone));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string copy(reinterpret_cast<const char*>(data), size);
    ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
    ZorRenderer::SerializationManager manager;
    Gnar::CActorRaidZone zone(World());
    manager.SerializeRoot(zone, &stream);
    // Without sheets no name can be found, whatever was read.
    if (zone.GetRaid() || zone.GetRaidDungeon())
        __builtin_trap();
    Written(zone);
    return 0;
}
