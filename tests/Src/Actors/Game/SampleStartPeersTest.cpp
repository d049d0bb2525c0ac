// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample levels, each on its own
// script host over the compiled sample scripts and its own sound service on the null output; the
// test only runs frames. The scenario's start forms a squad of two warriors in each player
// dungeon, which walk to their places and hold the formation, and lays a loot bag that a worker
// carries to its drop-off, where its Material is stored at the same step on both peers. The start
// plays the cave's music; each dungeon's lord greets its player, and a built room sounds done on
// its cell, for the player who owns it only. Both peers keep equal sums at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Audio/Channel.h"
#include "Platform/Audio/Output.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Config/Config.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Game/GameSound.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Sound/SoundManagerFMOD.h"
#include "Src/Sound/SoundWorldLink.h"
#include "Support/AssertCapture.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr const char* kKitchen = "kitchen.room";
constexpr int kDungeons = 2;
constexpr int kWarriors = 2;
constexpr int32_t kBagMaterial = 50;
// The sample sounds the start plays, as the sample sound tool writes them.
constexpr const char* kSoundFiles[] = {"sounds/misc/build_done.wav", "sounds/ambient/cave.ogg",
                                       "sounds/voice/welcome.wav"};

// What sound asks of the game, answered from one peer's game world: the peer hears its own
// dungeon and the central zone, not the other player's dungeon.
class CPeerSoundWorld : public CSoundWorldLink
{
public:
    explicit CPeerSoundWorld(CGamePeer& peer) : m_rPeer(peer) {}

    bool IsOctreeDisplayed(int) const override { return true; }
    bool IsWaitingForPeers() const override { return false; }
    bool HasGameWorld() const override { return World() != nullptr; }
    int GetDungeonOctree(int index) const override
    {
        const CActorDungeon* dungeon = index >= 0 && index < World()->GetDungeons().Count()
                                           ? World()->GetDungeon(int8_t(index))
                                           : nullptr;
        return dungeon ? dungeon->GetOctreeIndex() : -1;
    }
    int GetLocalPlayerIndex() const override { return World()->GetLocalDungeonIndex(); }
    int GetPlayerCount() const override { return World()->GetPlayerCount(); }
    bool IsNoCentralReverb() const override { return false; }
    bool IsCutSceneActive() const override { return World()->GetActiveCutSceneZone() != nullptr; }
    void SetCurrentMusic(uint32_t, bool) override {}

private:
    CActorSession* World() const { return m_rPeer.m_kActor.GetSession(); }
    CGamePeer& m_rPeer;
};

// A sound a peer's mixer played: the step, the channel group's octree, the position and the
// position it follows (none for a sound that stays where it plays).
struct SHeard
{
    size_t m_iStep = 0;
    int m_iOctree = -1;
    Audio::VECTOR m_kAt{};
    const Common::FixedVector3* m_pFollowed = nullptr;
};

// One peer's run, step by step: whether each dungeon's squad stood in formation, each dungeon's
// Material, the loot bags stored, and the built rooms' sounds and lords' greetings its mixer
// played.
struct SPeerRun
{
    std::vector<std::vector<bool>> m_kInFormation{size_t(kDungeons + 1)};
    std::vector<std::vector<int32_t>> m_kMaterial{size_t(kDungeons + 1)};
    std::vector<std::string> m_kStored;
    std::vector<SHeard> m_kBuildDone;
    std::vector<SHeard> m_kWelcome;
};

class SampleStartPeersTest : public CSampleGameFixture
{
protected:
    SampleStartPeersTest() : CSampleGameFixture(ELevels::Sample)
    {
        for (const char* file : kSoundFiles)
        {
            const std::filesystem::path to = m_folder.DataPath(file);
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(std::string(VORLUND_BINARY_DIR) + "/data/" + file, to,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The kitchen's build time, shortened to keep the match short.
        auto* kitchen = GetSheet<CDataSheet_Room>(&m_manager, kKitchen);
        EXPECT_NE(kitchen, nullptr);
        if (kitchen)
            kitchen->BuildTime = 2.0f;
    }

    // Every peer stands on the sample levels with its own sound service; the scenario's start
    // gives each player dungeon what it has (no walkers come beside it).
    void Prepare(CGameMesh& mesh)
    {
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            peer.m_kHost.m_bOnGameLevel = true;
            peer.m_kHost.m_bGiveWalkers = false;
            m_links.push_back(std::make_unique<CPeerSoundWorld>(peer));
            peer.m_pSound = std::make_unique<CGameSound>(Audio::NullOutputFactory(), m_links.back().get());
            peer.m_pSound->Init(m_config, &m_manager);
            peer.m_fnOnStep = [this, &peer, &run = m_runs[i]](CActorSession& world)
            { Note(peer, run, world); };
        }
    }

    static std::string Value(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    // The squad the start formed in the dungeon, -1 for none.
    static int16_t StartSquad(CGamePeer& peer, int dungeon)
    {
        const std::string entry = "StartingSquads[" + std::to_string(dungeon) + "]";
        return int16_t(
            std::stoi(Value(peer, "StartingSquads and " + entry + " and " + entry + ".squad or -1")));
    }

    void Note(CGamePeer& peer, SPeerRun& run, CActorSession& world)
    {
        if (world.GetPlayerCount() < kDungeons)
            return;
        const size_t step = peer.m_kStepSums.size();
        for (int d = 1; d <= kDungeons; ++d)
        {
            const CActorSquad* squad = world.GetSquad(StartSquad(peer, d));
            run.m_kInFormation[size_t(d)].push_back(squad && squad->IsInFormation());
            run.m_kMaterial[size_t(d)].push_back(
                world.GetPlayerDungeon(int8_t(d))->GetEconomy().GetMaterial());
        }
        const std::string stored = Value(peer, "LootBagsStored and #LootBagsStored or 0");
        if (run.m_kStored.empty() || run.m_kStored.back().substr(0, run.m_kStored.back().find('@')) != stored)
            run.m_kStored.push_back(stored + "@" + std::to_string(step));
        auto* mixer = dynamic_cast<CSoundManagerFMOD*>(
            peer.m_pSound ? peer.m_pSound->GetSoundManager()
                          : CGame::GetInstance().GetSound()->GetSoundManager());
        Hear(mixer, world, step, "build_done", run.m_kBuildDone);
        Hear(mixer, world, step, "voice_welcome", run.m_kWelcome);
    }

    // Adds each play of the sound that the mixer plays now and the list does not hold yet: a new
    // place, or a new position followed.
    static void Hear(CSoundManagerFMOD* mixer, CActorSession& world, size_t step, const char* name,
                     std::vector<SHeard>& heardSoFar)
    {
        const uint32_t id = CGameSound::GetSoundId(name);
        for (int channel = 0; mixer && channel < CSoundManagerFMOD::kChannelCount; ++channel)
        {
            const CSoundManagerFMOD::CChannelSlot* slot = mixer->GetSlot(channel);
            if (!slot || slot->state == CSoundManagerFMOD::STATE_FREE || slot->soundId != id)
                continue;
            SHeard heard{step, -1, {}, slot->pFollowed};
            slot->pChannel->get3DAttributes(&heard.m_kAt, nullptr);
            Audio::ChannelGroup* group = nullptr;
            slot->pChannel->getChannelGroup(&group);
            for (int d = 0; d <= kDungeons; ++d)
                if (mixer->FindChannelGroup(world.GetDungeon(int8_t(d))->GetOctreeIndex()) == group)
                    heard.m_iOctree = world.GetDungeon(int8_t(d))->GetOctreeIndex();
            const bool known = std::any_of(heardSoFar.begin(), heardSoFar.end(),
                                           [&](const SHeard& h)
                                           {
                                               return heard.m_pFollowed ? h.m_pFollowed == heard.m_pFollowed
                                                                        : h.m_kAt.x == heard.m_kAt.x &&
                                                                              h.m_kAt.y == heard.m_kAt.y;
                                           });
            if (!known)
                heardSoFar.push_back(heard);
        }
    }

    void Play(CGameMesh& mesh)
    {
        ASSERT_TRUE(mesh.Connect());
        ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
        ASSERT_EQ(mesh.Host().m_kActor.GetSession()->GetLocalDungeonIndex(), 1);
        ASSERT_EQ(mesh[1].m_kActor.GetSession()->GetLocalDungeonIndex(), 2);
    }

    CConfig m_config;
    std::vector<std::unique_ptr<CPeerSoundWorld>> m_links;
    std::vector<SPeerRun> m_runs;
};

TEST_F(SampleStartPeersTest, TheSquadsFormAndHoldAndTheLootBagIsCarriedAndStoredAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    // Steps a pushed warrior may take to get back to its place.
    constexpr size_t kRegainSteps = 200;
    // No hero raid comes to break the formation.
    for (size_t i = 0; i < mesh.Size(); ++i)
        ASSERT_EQ(luaL_dostring(mesh[i].m_kLua.GetState(), "HeroRaidsOn = false"), 0);
    ASSERT_NO_FATAL_FAILURE(Play(mesh));

    // Each start formed a squad of two warriors in its dungeon, the same on both peers.
    for (int d = 1; d <= kDungeons; ++d)
    {
        SCOPED_TRACE("dungeon " + std::to_string(d));
        const std::string warriors = "table.concat(StartingSquads[" + std::to_string(d) + "].warriors, ',')";
        EXPECT_EQ(Value(mesh[0], warriors), Value(mesh[1], warriors));
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorSession& world = *mesh[i].m_kActor.GetSession();
            const CActorSquad* squad = world.GetSquad(StartSquad(mesh[i], d));
            ASSERT_NE(squad, nullptr);
            EXPECT_EQ(squad->GetParentDungeon(), d);
            EXPECT_EQ(squad->GetAliveCount(), kWarriors);
            EXPECT_EQ(Value(mesh[i], "#StartingSquads[" + std::to_string(d) + "].warriors"),
                      std::to_string(kWarriors));
            EXPECT_EQ(world.GetPlayerDungeon(int8_t(d))->GetEconomy().GetSquadId(0), squad->GetSquadId());
            EXPECT_EQ(world.GetCharacterById(squad->GetLeader())->GetSheet()->GetName(),
                      std::string("Warrior.character"));
        }
    }

    // The warriors walk to their places: both squads stand in formation, at the same step on both
    // peers, and keep it while their guard runs.
    auto formed = [&](size_t peer)
    {
        for (int d = 1; d <= kDungeons; ++d)
            if (m_runs[peer].m_kInFormation[size_t(d)].empty() ||
                !m_runs[peer].m_kInFormation[size_t(d)].back())
                return false;
        return true;
    };
    ASSERT_TRUE(mesh.RunUntil([&] { return formed(0) && formed(1); }, 1500));
    // The bag is carried and its Material stored in both dungeons.
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return Value(mesh[0], "#LootBagsStored") == std::to_string(kDungeons) &&
                   Value(mesh[1], "#LootBagsStored") == std::to_string(kDungeons);
        },
        3000));
    mesh.RunUntil([] { return false; }, 100);
    const size_t steps = std::min(m_runs[0].m_kMaterial[1].size(), m_runs[1].m_kMaterial[1].size());
    for (int d = 1; d <= kDungeons; ++d)
    {
        SCOPED_TRACE("dungeon " + std::to_string(d));
        std::vector<bool> first = m_runs[0].m_kInFormation[size_t(d)];
        std::vector<bool> second = m_runs[1].m_kInFormation[size_t(d)];
        first.resize(steps);
        second.resize(steps);
        EXPECT_EQ(first, second);
        const auto at = std::find(first.begin(), first.end(), true);
        ASSERT_NE(at, first.end());
        EXPECT_GT(at - first.begin(), 0) << "the warriors came from the squad cell to their places";
        // Units walking by may push a warrior off its place: it walks back within a few seconds.
        size_t broken = 0;
        size_t longest = 0;
        for (auto in = at; in != first.end(); ++in)
        {
            broken = *in ? 0 : broken + 1;
            longest = std::max(longest, broken);
        }
        EXPECT_LE(longest, kRegainSteps) << "the formation is held or regained";
        // The squad's watch handed its two values back to the guard: in formation, two alive.
        for (size_t i = 0; i < mesh.Size(); ++i)
            EXPECT_EQ(Value(mesh[i], "table.concat(SquadWatches[" + std::to_string(StartSquad(mesh[i], d)) +
                                         "], ',')"),
                      "1," + std::to_string(kWarriors));
        // The Material grew by the bag's at one step, the same on both peers.
        std::vector<int32_t> material = m_runs[0].m_kMaterial[size_t(d)];
        std::vector<int32_t> other = m_runs[1].m_kMaterial[size_t(d)];
        material.resize(steps);
        other.resize(steps);
        EXPECT_EQ(material, other);
        const auto grew = std::adjacent_find(material.begin(), material.end(),
                                             [](int32_t a, int32_t b) { return b == a + kBagMaterial; });
        EXPECT_NE(grew, material.end()) << "the bag's Material is stored at one step";
    }
    EXPECT_EQ(m_runs[0].m_kStored, m_runs[1].m_kStored) << "stored at the same steps";
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        for (int d = 1; d <= kDungeons; ++d)
        {
            const std::string entry = "LootBagsStored[" + std::to_string(d) + "]";
            EXPECT_EQ(Value(mesh[i], entry + "[3]"), std::to_string(kBagMaterial));
            // Carried by a worker of the start, which let it go and is idle again; the order is gone.
            const std::string worker = Value(mesh[i], entry + "[4]");
            const std::string workers = "," +
                                        Value(mesh[i], "table.concat(StartingWorkerIds[" +
                                                           Value(mesh[i], entry + "[1]") + "], ',')") +
                                        ",";
            EXPECT_NE(workers.find("," + worker + ","), std::string::npos) << worker << " of " << workers;
            EXPECT_EQ(world.GetPlayerDungeon(int8_t(d))->GetTransportRequests().Count(), 0);
        }
        EXPECT_EQ(Value(mesh[i], "#TransportsDone"), std::to_string(kDungeons));
        // Each bag heard what its carrier asked, in order, after being asked whether it lies free.
        EXPECT_EQ(
            Value(mesh[i],
                  "(function() local t = {} for _, a in ipairs(LootBags[StartingBags[1]].heard) do "
                  "if a ~= 0 and t[#t] ~= a then t[#t + 1] = a end end return table.concat(t, ',') end)()"),
            "1,2,4,6");
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_EQ(Lines("not available yet"), 0u);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(SampleStartPeersTest, TheStartsMusicPlaysTheLordsGreetAndABuiltRoomSoundsDoneOnlyForItsOwner)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    ASSERT_NO_FATAL_FAILURE(Play(mesh));
    const uint32_t cave = CGameSound::GetSoundId("ambient_cave");
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_EQ(mesh[i].m_kActor.GetSession()->GetCurrentMusic(), cave);
        auto* mixer = dynamic_cast<CSoundManagerFMOD*>(mesh[i].m_pSound->GetSoundManager());
        ASSERT_NE(mixer, nullptr);
        const int music = mixer->GetMusicChannel(false);
        ASSERT_GE(music, 0);
        EXPECT_EQ(mixer->GetChannelSoundId(music), cave);
    }

    // Each player dungeon has its lord from the start, the same unit on both peers; after the
    // first step it greets its player: the peer of that player hears the voice on its own lord,
    // the other peer does not hear it.
    ASSERT_TRUE(
        mesh.RunUntil([&] { return !m_runs[0].m_kWelcome.empty() && !m_runs[1].m_kWelcome.empty(); }, 100));
    for (int d = 1; d <= kDungeons; ++d)
    {
        SCOPED_TRACE("dungeon " + std::to_string(d));
        const uint16_t avatar = mesh[0].m_kActor.GetSession()->GetPlayerDungeon(int8_t(d))->GetAvatarId();
        ASSERT_NE(avatar, 0);
        EXPECT_EQ(Value(mesh[0], "StartingAvatars[" + std::to_string(d) + "]"), std::to_string(avatar));
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorSession& world = *mesh[i].m_kActor.GetSession();
            EXPECT_EQ(world.GetPlayerDungeon(int8_t(d))->GetAvatarId(), avatar);
            const CActorCharacter* lord = world.GetCharacterById(avatar);
            ASSERT_NE(lord, nullptr);
            EXPECT_EQ(lord->GetSheet()->GetName(), std::string("Avatar.character"));
            EXPECT_EQ(lord->GetParentDungeon(), d);
        }
    }
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        const int own = world.GetLocalDungeonIndex();
        ASSERT_EQ(m_runs[i].m_kWelcome.size(), 1u) << "its own lord only";
        const SHeard& heard = m_runs[i].m_kWelcome[0];
        EXPECT_EQ(heard.m_iOctree, world.GetDungeon(int8_t(own))->GetOctreeIndex());
        EXPECT_EQ(heard.m_pFollowed,
                  &world.GetCharacterById(world.GetPlayerDungeon(int8_t(own))->GetAvatarId())
                       ->GetRenderLink()
                       .GetPosition());
    }
    EXPECT_EQ(m_runs[0].m_kWelcome[0].m_iStep, m_runs[1].m_kWelcome[0].m_iStep) << "both greet at one step";

    // Each dungeon's kitchen is built: the peer of its player hears it done on the room's first
    // Activation cell, the other peer does not hear it.
    auto built = [&](size_t peer, int dungeon)
    {
        Common::TArray<CActorRoom*> rooms;
        mesh[peer].m_kActor.GetSession()->GetDungeon(int8_t(dungeon))->GetRoomsOfType(RoomKitchen, rooms);
        return rooms.Count() == 1 ? rooms[0] : nullptr;
    };
    ASSERT_TRUE(
        mesh.RunUntil([&] { return built(0, 1) && built(0, 2) && built(1, 1) && built(1, 2); }, 3000));
    mesh.RunUntil([] { return false; }, 5);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorSession& world = *mesh[i].m_kActor.GetSession();
        const int own = world.GetLocalDungeonIndex();
        const CActorRoom& kitchen = *built(i, own);
        const CNavMap& grid = *world.GetDungeon(int8_t(own))->GetGrid();
        const int32_t cell = kitchen.GetInterestCell(InterestActivation, 0);
        ASSERT_NE(cell, 0);
        const Common::Vector3 at = grid.GetCellPosition(grid.GetCells()[cell]).ToVector3();
        ASSERT_EQ(m_runs[i].m_kBuildDone.size(), 1u) << "its own kitchen only";
        const SHeard& heard = m_runs[i].m_kBuildDone[0];
        EXPECT_EQ(heard.m_iOctree, world.GetDungeon(int8_t(own))->GetOctreeIndex());
        EXPECT_FLOAT_EQ(heard.m_kAt.x, at.x);
        EXPECT_FLOAT_EQ(heard.m_kAt.y, at.y);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_EQ(Lines("not available yet"), 0u);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

// Each player's lord of a skirmish starts with the values of its first level in the general
// configuration (the sheet's own health is not the lord's) and its first level-up raises them.
TEST_F(SampleStartPeersTest, TheLordStartsWithItsFirstLevelsValuesAndItsFirstLevelUpRaisesThem)
{
    CGameMesh mesh(m_manager, 2, ESession::Loopback);
    Prepare(mesh);
    ASSERT_NO_FATAL_FAILURE(Play(mesh));
    ASSERT_TRUE(mesh.RunBothTo(mesh.StepsBothRan() + 5, 200));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    struct SLevelValues
    {
        int32_t m_iHealth, m_iDamage, m_iDamageTaken;
    };
    // { Health 500 Damage 20 Armor 10 } and { Health 600 Damage 24 Armor 12 }.
    constexpr SLevelValues kLevels[] = {{500, 20, 90}, {600, 24, 88}};
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        ASSERT_FALSE(world.IsCampaign());
        for (int d = 1; d <= kDungeons; ++d)
        {
            SCOPED_TRACE("peer " + std::to_string(i) + ", dungeon " + std::to_string(d));
            CActorCharacter* lord = world.GetCharacterById(world.GetPlayerDungeon(int8_t(d))->GetAvatarId());
            ASSERT_NE(lord, nullptr);
            for (int level = 0; level < 2; ++level)
            {
                if (level == 1)
                    EXPECT_EQ(lord->GainXP(500, false), d == world.GetLocalDungeonIndex());
                EXPECT_EQ(lord->GetLevel(), level);
                EXPECT_EQ(lord->GetMaxHealth(), kLevels[level].m_iHealth);
                EXPECT_EQ(lord->GetHealth(), kLevels[level].m_iHealth);
                for (int32_t type = EDamageType::Physical; type <= EDamageType::Magical; ++type)
                {
                    EXPECT_EQ(lord->GetCombatStats()->GetDamage(type), kLevels[level].m_iDamage) << type;
                    EXPECT_EQ(lord->GetCombatStats()->GetDamageTakenPercent(type),
                              kLevels[level].m_iDamageTaken)
                        << type;
                }
            }
        }
    }
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
