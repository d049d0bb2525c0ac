// Replays: the header and turn records, recording, reading and playback, the purge of old
// replays and the Replay folder's read-me.
#include "Src/Replay/ReplayManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/System/FileSystem/DirectoryListing.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Src/Config/Config.h"
#include "Src/Game/CampaignInfo.h"

namespace Gnar
{
namespace
{
// Records a match as a header followed by one record per turn, and plays it back by handing those
// records to a driver. StartRecording writes the header, RecordTurn appends turns, and
// StopRecording adds the end record without which ReadReplay rejects the file. StartPlayback reads
// and checks the whole file first, then UpdatePlayback releases turns as the session advances. The
// mode keeps the two activities apart, and the date in the file name decides which replays
// PurgeOldReplays deletes.
constexpr const char* kReadMeName = "ReadMe.txt";
constexpr int kMaxPlayers = 4;
} // namespace

CReplayHeader::~CReplayHeader()
{
    // A header read from a file owns its campaign. While recording, the campaign belongs to the
    // game and is only borrowed, so deleting it here would destroy a live object.
    if (m_bOwnsCampaign)
        delete m_pCampaign;
}

void CReplayHeader::Serialize(ZorRenderer::Serializer serializer)
{
    serializer.SerializeByte(&m_uPlayerCount);
    serializer.GetManager().TransferBytes(m_aPlayerSetups, kReplaySetupBytes);
    serializer.SerializeByte(&m_uCampaign);
    if (serializer.HasFailed())
        return;
    // Checked on reading only: a flag such as 2 marks damaged data, and going on would read a
    // campaign that was never written.
    if (serializer.IsReading() && m_uCampaign > 1)
    {
        serializer.Fail("a campaign flag other than 0 or 1");
        return;
    }
    if (m_uCampaign == 0)
    {
        if (serializer.IsReading())
            m_pCampaign = nullptr;
        return;
    }
    if (serializer.IsReading())
    {
        serializer.SerializeOwnedPointer(&m_pCampaign);
        // From here the header's destructor frees the campaign, also when the rest of the file
        // turns out to be damaged.
        m_bOwnsCampaign = true;
    }
    else
        serializer.SerializePointer(&m_pCampaign);
}

// Writes or reads one turn: its number, the sum count, the sums, the command length and the
// commands. Each stage stops on failure, so a damaged value doesn't steer the reads after it.
void CReplayTurn::Serialize(ZorRenderer::Serializer serializer)
{
    serializer.SerializeInteger(&m_iTurn);
    // A negative number, as in the end record, has nothing after it: neither sums nor commands.
    if (serializer.HasFailed() || m_iTurn < 0)
        return;
    uint32_t count = kReplaySumCount;
    serializer.SerializeUInt(&count);
    if (serializer.IsReading() && !serializer.HasFailed() && count != kReplaySumCount)
    {
        serializer.Fail("a turn record of other than nine sums");
        return;
    }
    for (int32_t& sum : m_aiSums)
        serializer.SerializeInteger(&sum);
    serializer.SerializeUInt(&m_uLength);
    if (serializer.HasFailed() || m_uLength == 0)
        return;
    if (serializer.IsReading())
    {
        // The length comes from the file, so it is checked before memory of that size is
        // allocated.
        if (!serializer.GetManager().CheckCount(m_uLength, 1, 1))
            return;
        m_pOwned.reset(new uint8_t[m_uLength]);
        // Both pointers name the same buffer after a read, so playback can use m_pBytes just as a
        // recording does with borrowed bytes.
        m_pBytes = m_pOwned.get();
        m_bOwnsBuffer = 1;
        serializer.GetManager().TransferBytes(m_pOwned.get(), m_uLength);
        return;
    }
    // Reached only when writing. The cast is needed because the same transfer function also fills
    // buffers when reading.
    serializer.GetManager().TransferBytes(const_cast<uint8_t*>(m_pBytes), m_uLength);
}

CReplayManager::CReplayManager() = default;

CReplayManager::~CReplayManager()
{
    // Closes the stream without an end record, so a recording cut off this way is refused by
    // ReadReplay. Call StopRecording first to get a playable file.
    if (IsRecording())
        m_kStream.Close();
}

const std::string& CReplayManager::GetReplayFolder() const
{
    // Static so that the returned reference outlives the call. Each call that falls back to the
    // configuration assigns it anew, so a reference kept from earlier sees the new folder.
    static std::string s_configured;
    if (!m_folder.empty())
        return m_folder;
    s_configured = CConfig::GetInstance().m_szReplayFolder;
    return s_configured;
}

bool CReplayManager::StartRecording(uint8_t campaign)
{
    if (IsPlaying())
    {
        Common::ShowAssert("Cannot start replay recording as we are currently playing a replay.");
        return false;
    }
    m_pSerializationManager = std::make_unique<ZorRenderer::SerializationManager>();
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char path[512] = {};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The zero padding matters:
    // IsReplayName expects fixed positions, and PurgeOldReplays relies on names sorting by date,
    // where 03 comes before 10 but a bare 3 would not.
    std::snprintf(path, sizeof(path), "%s/Replay_%u_%02u_%02u_%02u_%02u_%02u.rpy", GetReplayFolder().c_str(),
                  unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1), unsigned(local.tm_mday),
                  unsigned(local.tm_hour), unsigned(local.tm_min), unsigned(local.tm_sec));
    if (!m_kStream.OpenWrite(path))
    {
        Common::ShowAssert("Error opening replay file for recording.");
        return false;
    }
    m_recordingPath = path;
    m_eMode = Mode_Recording;
    // An earlier playback may have left a campaign that the header owns; it is freed before the
    // pointer is replaced below.
    if (m_kHeader.m_bOwnsCampaign)
        delete m_kHeader.m_pCampaign;
    // The campaign set below is borrowed from the driver, so the header must not delete it.
    m_kHeader.m_bOwnsCampaign = false;
    // Without a driver, or for bytes it doesn't fill, the header then holds zeros rather than the
    // slots of an earlier replay.
    std::memset(m_kHeader.m_aPlayerSetups, 0, sizeof(m_kHeader.m_aPlayerSetups));
    m_kHeader.m_uPlayerCount = m_pDriver ? m_pDriver->GetPlayerCount() : 0;
    if (m_pDriver)
        m_pDriver->GetPlayerSetups(m_kHeader.m_aPlayerSetups);
    m_kHeader.m_uCampaign = campaign;
    m_kHeader.m_pCampaign = campaign && m_pDriver ? m_pDriver->GetCurrentCampaign() : nullptr;
    if (campaign && !m_kHeader.m_pCampaign)
        m_kHeader.m_uCampaign = 0; // no record to keep: recorded as a game without campaign
    return m_pSerializationManager->SerializeRoot(m_kHeader, &m_kStream);
}

bool CReplayManager::WriteTurn(CReplayTurn& turn)
{
    return m_pSerializationManager->SerializeRoot(turn, &m_kStream);
}

void CReplayManager::RecordTurn(const CReplayTurnRecord* record, int32_t turn)
{
    if (!IsRecording())
        Common::ShowAssert("Record commands though we are not in a recording state? oO");
    if (!record)
        Common::ShowAssert("Buffer to record is NULL.");
    if (!m_pSerializationManager)
        Common::ShowAssert("Serialization manager is NULL.");
    // The asserts above report each problem separately; this test is what keeps the write from
    // running without a record, a recording or a manager.
    if (!IsRecording() || !record || !m_pSerializationManager)
        return;
    CReplayTurn recorded;
    recorded.m_iTurn = turn;
    std::memcpy(recorded.m_aiSums, record->m_aiSums, sizeof(recorded.m_aiSums));
    // Borrowed from the caller for the length of this call; WriteTurn puts the bytes into the
    // stream before returning.
    recorded.m_pBytes = record->m_pBytes;
    // Missing bytes force the length to 0, so Serialize writes no commands and never follows the
    // null pointer.
    recorded.m_uLength = record->m_pBytes ? record->m_uLength : 0;
    WriteTurn(recorded);
}

bool CReplayManager::StopRecording()
{
    if (!IsRecording())
    {
        Common::ShowAssert("Cannot stop replay recording as we are NOT recording");
        return false;
    }
    // The end record must be written before the stream is closed. Its negative turn number tells
    // ReadReplay that the file is complete.
    CReplayTurn end;
    end.m_iTurn = CReplayTurn::kEndTurn;
    WriteTurn(end);
    m_kStream.Close();
    m_eMode = Mode_Idle;
    return true;
}

// Checks and decodes a replay held in memory. Success requires reaching the end record; on failure
// the error text is set, but the turns read so far stay in the list, so callers must go by the
// result.
bool CReplayManager::ReadReplay(const uint8_t* bytes, size_t size, CReplayHeader& header,
                                std::vector<CReplayTurn>& turns, std::string& error)
{
    turns.clear();
    // The smallest header: the player count, the four setups and the campaign flag.
    constexpr size_t kShortestHeader = 1 + kReplaySetupBytes + 1;
    if (!bytes || size < kShortestHeader)
    {
        error = "the file is too short to be a replay";
        return false;
    }
    // Tested before the size is narrowed to 32 bits for the stream below.
    if (size > kMaxReplayBytes)
    {
        error = "the file is larger than a replay can be";
        return false;
    }
    ZorRenderer::IOSTreamExistingMemory stream(const_cast<uint8_t*>(bytes), uint32_t(size), false, true);
    // One manager reads the header and all the turns, just as one manager wrote them during the
    // recording.
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(header, &stream))
    {
        error = "the header is damaged";
        return false;
    }
    if (header.m_uPlayerCount > kMaxPlayers)
    {
        error = "the header names more than four players";
        return false;
    }
    for (;;)
    {
        // Running out of bytes between two records means the recording was never finished; running
        // out inside one is reported as a damaged turn.
        if (stream.GetPosition() >= size)
        {
            error = "the file ends without its end record";
            return false;
        }
        CReplayTurn turn;
        if (!manager.SerializeRoot(turn, &stream))
        {
            error = "a turn record is damaged";
            return false;
        }
        if (turn.m_iTurn == CReplayTurn::kEndTurn)
            return true;
        // Negative turn numbers other than the end mark are skipped and reading goes on.
        if (turn.m_iTurn >= 0)
            turns.push_back(turn);
    }
}

bool CReplayManager::ReadReplayFile(const char* path, CReplayHeader& header, std::vector<CReplayTurn>& turns,
                                    std::string& error)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
    {
        error = "the file cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t piece[65536];
    size_t read = 0;
    // Reading stops once the limit is passed, so a huge file costs at most one 64 KiB piece above
    // it. ReadReplay then refuses the result by its size.
    while ((read = std::fread(piece, 1, sizeof(piece), file)) > 0 && bytes.size() <= kMaxReplayBytes)
        bytes.insert(bytes.end(), piece, piece + read);
    // The error state has to be asked for before fclose, after which the file pointer is invalid.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "the file cannot be read";
        return false;
    }
    return ReadReplay(bytes.data(), bytes.size(), header, turns, error);
}

bool CReplayManager::StartPlayback(const char* path)
{
    if (m_eMode != Mode_Idle || !m_pDriver)
    {
        LogMessage(LOG_POS, "Replay %s not played: the replays are busy or have no driver", path ? path : "");
        return false;
    }
    // The file is read into a separate header, so a refused replay leaves the current header and
    // turns untouched.
    auto header = std::make_unique<CReplayHeader>();
    std::vector<CReplayTurn> turns;
    std::string error;
    if (!ReadReplayFile(path, *header, turns, error))
    {
        LogMessage(LOG_POS, "Replay %s refused: %s", path ? path : "", error.c_str());
        return false;
    }
    // The campaign of an earlier replay is freed before its pointer is overwritten.
    if (m_kHeader.m_bOwnsCampaign)
        delete m_kHeader.m_pCampaign;
    m_kHeader.m_uPlayerCount = header->m_uPlayerCount;
    std::memcpy(m_kHeader.m_aPlayerSetups, header->m_aPlayerSetups, sizeof(m_kHeader.m_aPlayerSetups));
    m_kHeader.m_uCampaign = header->m_uCampaign;
    m_kHeader.m_pCampaign = header->m_pCampaign;
    m_kHeader.m_bOwnsCampaign = header->m_bOwnsCampaign;
    // The campaign now belongs to m_kHeader. Without clearing the flag, the temporary header would
    // delete it at the end of this function and leave a dangling pointer.
    header->m_bOwnsCampaign = false;
    m_kPlayback = std::move(turns);
    m_uNextPlayback = 0;
    // Set before the session is hosted, so whoever asks IsPlaying during the hosting already gets
    // true.
    m_eMode = Mode_Playing;
    // The setups go first because HostLocalSession applies them again once hosting has reset the
    // slots.
    m_pDriver->SetPlayerSetups(m_kHeader.m_aPlayerSetups, m_kHeader.m_uPlayerCount);
    if (!m_pDriver->HostLocalSession())
    {
        LogMessage(LOG_POS, "Replay %s not played: no local session", path);
        m_eMode = Mode_Idle;
        return false;
    }
    return true;
}

void CReplayManager::UpdatePlayback()
{
    if (!IsPlaying() || !m_pDriver || !m_pDriver->IsSessionLive())
        return;
    // A turn goes to the driver before the host's own message of that turn can arrive, so the
    // driver keeps the recorded one and drops its own as a duplicate.
    while (m_uNextPlayback < m_kPlayback.size() &&
           m_kPlayback[m_uNextPlayback].m_iTurn <= m_pDriver->GetCurrentTurn() + 1)
    {
        // Advancing the index here hands each record over once. With the driver at turn 10,
        // records up to turn 11 go out in this call and turn 12 waits.
        const CReplayTurn& turn = m_kPlayback[m_uNextPlayback++];
        m_pDriver->ReceiveTurnMessage(turn.m_iTurn, turn.m_aiSums, turn.m_pBytes, turn.m_uLength);
    }
}

bool CReplayManager::StopPlayback()
{
    if (!IsPlaying())
    {
        Common::ShowAssert("Cannot stop replay as we are NOT playing one");
        return false;
    }
    m_eMode = Mode_Idle;
    // The position in the list isn't reset here; StartPlayback sets it to 0 for the next replay.
    m_kPlayback.clear();
    return true;
}

// Decides which files PurgeOldReplays may delete, so it is strict: fixed length, prefix, digits
// and underscores at set positions, and the extension. Checking the length first keeps the fixed
// indices inside the name.
bool CReplayManager::IsReplayName(const char* name)
{
    if (!name || std::strlen(name) != kReplayNameLength || std::strncmp(name, "Replay_", 7) != 0)
        return false;
    for (int at : {7, 8, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 24, 25})
        if (!std::isdigit(static_cast<unsigned char>(name[at])))
            return false;
    for (int at : {11, 14, 17, 20, 23})
        if (name[at] != '_')
            return false;
    // The characters before the extension are already known to hold no dot, so the first match can
    // only be at the end; null means a different extension.
    const char* extension = std::strstr(name, ".rpy");
    return extension == name + kReplayNameLength - 4;
}

void CReplayManager::PurgeOldReplays()
{
    const std::string& folder = GetReplayFolder();
    std::unique_ptr<Common::DirectoryListing> listing = Common::OpenDirectoryListing(folder.c_str());
    if (!listing)
        return;
    // The set sorts the names, and with a fixed width and the year first, text order is date
    // order, so begin() is the oldest replay.
    std::set<std::string> replays;
    while (const char* name = Common::NextDirectoryEntry(*listing))
        if (IsReplayName(name))
            replays.insert(folder + "/" + name);
    while (replays.size() > kKeptReplays)
    {
        std::remove(replays.begin()->c_str());
        // The name leaves the set even if the file could not be removed, so the loop ends in any
        // case.
        replays.erase(replays.begin());
    }
}

bool CReplayManager::WriteReadMe()
{
    const std::string& folder = GetReplayFolder();
    std::unique_ptr<Common::DirectoryListing> listing = Common::OpenDirectoryListing(folder.c_str());
    if (folder.empty() || !listing)
        return false;
    const std::string path = folder + "/" + kReadMeName;
    // An existing read-me counts as success and is never rewritten, so edits made to it survive.
    if (Common::FileExists(path.c_str()))
        return true;
    const std::string rule(80, '-');
    char keep[128] = {};
    // Built before the list of lines, which keeps pointers to this buffer and to the rule string;
    // both must live until the text is joined.
    std::snprintf(keep, sizeof(keep),
                  "Upon launch, the game will keep the %u most recent replay files (and delete the",
                  kKeptReplays);
    const char* const lines[] = {
        rule.c_str(),
        "",
        keep,
        "other files) whose name matches the following pattern:",
        "Replay_YYYY_MM_DD_HH_MM_SS.rpy.",
        "",
        "Note: YYYY_MM_DD_HH_MM_SS is year on 4 digits, then month, day, hour, minutes,",
        "seconds, each on 2 digits.",
        "",
        "The \"most recent\" part is determined by the date contained in the file name,",
        "not the actual creation date or modification date of the file.",
        "",
        "Files whose name does not match the pattern are not affected by the process",
        "(so, renamed replay files and files with another extension are not deleted).",
        "",
        rule.c_str(),
    };
    std::string text;
    // Every line, the last included, ends with a carriage return and a line feed.
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    if (!Common::WriteFileReplacing(path, text))
    {
        Common::ShowAssert("Error opening replay file for recording.");
        return false;
    }
    return true;
}
} // namespace Gnar
