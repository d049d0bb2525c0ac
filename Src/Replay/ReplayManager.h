// CReplayManager: records the lockstep stream of a game into a replay file ("Replay_" + local
// time stamp + ".rpy" in the Replay folder): the players, the campaign record of a campaign
// game, and every turn that carried commands with its nine sums. It keeps the Replay folder to
// the ten newest replays, writes the folder's read-me, and plays a replay back by handing its
// turn records to the lockstep driver as received turn messages. Replay files are outside
// input: a file is read and checked whole before anything of it is used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamDiskNoPackage.h"

namespace ZorRenderer
{
class SerializationManager;
class Serializer;
} // namespace ZorRenderer

namespace Gnar
{
class CCampaignInfo;

constexpr int kReplaySumCount = 9;
constexpr int kReplaySetupBytes = 4 * 60;

// The header of a replay: player count, the four 52-byte player setups as they are, the
// campaign flag and, for a campaign game, the campaign record.
struct CReplayHeader
{
    CReplayHeader() = default;
    ~CReplayHeader();
    CReplayHeader(const CReplayHeader&) = delete;
    CReplayHeader& operator=(const CReplayHeader&) = delete;

    void Serialize(ZorRenderer::Serializer serializer);

    uint8_t m_uPlayerCount = 0;
    uint8_t m_aPlayerSetups[kReplaySetupBytes] = {};
    uint8_t m_uCampaign = 0;
    CCampaignInfo* m_pCampaign = nullptr;
    bool m_bOwnsCampaign = false; // true for a record read from a file
};

// One recorded turn. While recording it points at the driver's command bytes; a read turn owns
// its bytes.
struct CReplayTurn
{
    static constexpr int32_t kEndTurn = 999999999;

    void Serialize(ZorRenderer::Serializer serializer);

    int32_t m_iTurn = 0;
    int32_t m_aiSums[kReplaySumCount] = {};
    uint8_t m_bOwnsBuffer = 0;
    const uint8_t* m_pBytes = nullptr;
    uint32_t m_uLength = 0;
    std::shared_ptr<uint8_t[]> m_pOwned;
};

// What the driver hands over of a turn it closes: its nine sums and its command bytes.
struct CReplayTurnRecord
{
    int32_t m_aiSums[kReplaySumCount] = {};
    const uint8_t* m_pBytes = nullptr;
    uint32_t m_uLength = 0;
};

// The lockstep driver and game actor as the replays see them (the lockstep driver implements it).
class IReplayDriver
{
public:
    virtual ~IReplayDriver() = default;
    // Recording: the entries of the driver's player table and the game actor's four setups.
    virtual uint8_t GetPlayerCount() const = 0;
    virtual void GetPlayerSetups(uint8_t (&setups)[kReplaySetupBytes]) const = 0;
    // The profile's current campaign record (recorded in a campaign game).
    virtual CCampaignInfo* GetCurrentCampaign() const = 0;
    // Playback: the game actor takes the recorded setups and player count.
    virtual void SetPlayerSetups(const uint8_t (&setups)[kReplaySetupBytes], uint8_t playerCount) = 0;
    // Hosts a session alone, as single-player games do; false when it cannot.
    virtual bool HostLocalSession() = 0;
    virtual bool IsSessionLive() const = 0;
    virtual int32_t GetCurrentTurn() const = 0;
    // A turn message as the session would deliver it.
    virtual void ReceiveTurnMessage(int32_t turn, const int32_t (&sums)[kReplaySumCount],
                                    const uint8_t* bytes, uint32_t length) = 0;
};

class CReplayManager
{
public:
    enum EMode : int32_t
    {
        Mode_Idle = 0,
        Mode_Playing = 1,
        Mode_Recording = 2,
    };
    static constexpr unsigned kKeptReplays = 10;
    static constexpr size_t kReplayNameLength = 30;
    // Larger files are refused unread.
    static constexpr uint64_t kMaxReplayBytes = uint64_t(64) << 20;

    CReplayManager();
    ~CReplayManager();
    CReplayManager(const CReplayManager&) = delete;
    CReplayManager& operator=(const CReplayManager&) = delete;

    // The Replay folder (the configuration's unless a test sets one) and the driver.
    void SetReplayFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& GetReplayFolder() const;
    void SetDriver(IReplayDriver* driver) { m_pDriver = driver; }

    bool StartRecording(uint8_t campaign);
    void RecordTurn(const CReplayTurnRecord* record, int32_t turn);
    bool StopRecording();
    // Reads and checks the whole file, then starts playing it: false (with a log line) when the
    // file is refused or no local session can be hosted.
    bool StartPlayback(const char* path);
    // Hands the driver every recorded turn up to the one after its current turn (once live).
    void UpdatePlayback();
    bool StopPlayback();
    void PurgeOldReplays();
    bool WriteReadMe();

    EMode GetMode() const { return m_eMode; }
    bool IsRecording() const { return m_eMode == Mode_Recording; }
    bool IsPlaying() const { return m_eMode == Mode_Playing; }
    const CReplayHeader& GetHeader() const { return m_kHeader; }
    const std::string& GetRecordingPath() const { return m_recordingPath; }

    // Reads a replay file whole; false with the reason when it is damaged.
    static bool ReadReplay(const uint8_t* bytes, size_t size, CReplayHeader& header,
                           std::vector<CReplayTurn>& turns, std::string& error);
    static bool ReadReplayFile(const char* path, CReplayHeader& header, std::vector<CReplayTurn>& turns,
                               std::string& error);
    // True for "Replay_YYYY_MM_DD_HH_MM_SS.rpy".
    static bool IsReplayName(const char* name);

private:
    bool WriteTurn(CReplayTurn& turn);

    std::unique_ptr<ZorRenderer::SerializationManager> m_pSerializationManager;
    ZorRenderer::IOSTreamDiskNoPackage m_kStream;
    CReplayHeader m_kHeader;
    EMode m_eMode = Mode_Idle;
    std::string m_folder;
    std::string m_recordingPath;
    IReplayDriver* m_pDriver = nullptr;
    std::vector<CReplayTurn> m_kPlayback;
    size_t m_uNextPlayback = 0;
};
} // namespace Gnar
