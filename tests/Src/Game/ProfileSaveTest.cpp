// Saving the profile to the user folder and to cloud storage, loading it back from the cloud,
// and failed writes that must leave the old files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Online/OnlineSettings.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Profile.h"
#include "Src/Game/ProfileTestSupport.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;

namespace
{
// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened reads
// as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ProfileSaveTest : public ProfileSheets::CProfileSheetsTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base must be called for its own
        // preparation to happen.
        ProfileSheets::CProfileSheetsTest::SetUp();
        Platform::OnlineSettings settings;
        settings.userId = 77;
        ASSERT_TRUE(m_steam.Startup(settings, m_user.Path().string()));
    }

    std::string Local() const { return m_user / "Profile.gnr"; }
    // Cloud storage is a "Cloud" folder inside the user folder given to Startup, so tests can read
    // and block its files directly.
    std::string Cloud(const char* name) const { return (m_user.Path() / "Cloud" / name).string(); }

    // Declared before m_steam, so the folder is removed only after the object working in it has
    // been destroyed.
    TestSupport::CTempFolder m_user;
    CSteamAPI m_steam;
};

TEST_F(ProfileSaveTest, ASavedProfileGoesToTheUserFolderAndTheCloudAndLoadsBack)
{
    CProfile profile;
    profile.SetTeamColorIndex(3);
    profile.UnlockCard(Card("TierTwoB.packagecard"));
    profile.RecordDistinct(31, 9);
    ASSERT_TRUE(CActorGame::SaveProfileToCloud(profile, m_user.Path().string(), m_steam));
    EXPECT_TRUE(m_log.Contains("Game saved to cloud!"));

    // Serializing the unchanged profile again must give the same bytes that were saved, so this
    // string serves as the expected content of both files.
    const std::string bytes = profile.WriteToBytes();
    EXPECT_EQ(ReadFile(Local()), bytes);
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr")), bytes);
    const int32_t sum = ComputeProfileChecksum(bytes.data(), int32_t(bytes.size()));
    const std::string crc = ReadFile(Cloud("Profile.gnr.crc"));
    ASSERT_EQ(crc.size(), 4u);
    // The checksum file holds four bytes, lowest first: 01 02 00 00 would mean 513. The casts to
    // uint8_t stop a byte of 0x80 or more from being sign-extended.
    EXPECT_EQ(uint32_t(uint8_t(crc[0])) | uint32_t(uint8_t(crc[1])) << 8 | uint32_t(uint8_t(crc[2])) << 16 |
                  uint32_t(uint8_t(crc[3])) << 24,
              uint32_t(sum));

    CProfile loaded;
    ASSERT_TRUE(CActorGame::LoadProfileFromCloud(loaded, m_steam));
    EXPECT_EQ(loaded.GetTeamColorIndex(), 3);
    ASSERT_EQ(loaded.GetUnlockedCards().Count(), 1);
    EXPECT_EQ(loaded.GetSelection()[3], Card("TierTwoB.packagecard"));
    // Comparing the whole output also covers saved data not checked one by one above.
    EXPECT_EQ(loaded.WriteToBytes(), bytes);
}

TEST_F(ProfileSaveTest, NoCloudProfileLoadsNothingAndADamagedOneLeavesTheProfile)
{
    CProfile profile;
    profile.SetTeamColorIndex(2);
    // A missing cloud profile counts as success, so a true result does not mean that anything was
    // loaded.
    EXPECT_TRUE(CActorGame::LoadProfileFromCloud(profile, m_steam)); // nothing there
    EXPECT_EQ(profile.GetTeamColorIndex(), 2);

    // A cut profile whose checksum file agrees with it is refused.
    CProfile saved;
    saved.SetTeamColorIndex(4);
    const std::string junk = saved.WriteToBytes().substr(0, 600);
    // Writing through the cloud call gives the cut data a matching checksum, so the refusal has to
    // come from reading the profile itself.
    ASSERT_TRUE(m_steam.WriteCloudProfile(junk.data(), int32_t(junk.size())));
    EXPECT_FALSE(CActorGame::LoadProfileFromCloud(profile, m_steam));
    // Still 2, not the 4 of the cut profile: a failed load leaves no partly read values behind.
    EXPECT_EQ(profile.GetTeamColorIndex(), 2);
}

TEST_F(ProfileSaveTest, AFailedWriteKeepsTheOldFilesByteForByte)
{
    CProfile old;
    old.SetTeamColorIndex(1);
    ASSERT_TRUE(CActorGame::SaveProfileToCloud(old, m_user.Path().string(), m_steam));
    const std::string localBefore = ReadFile(Local());
    const std::string cloudBefore = ReadFile(Cloud("Profile.gnr"));
    const std::string crcBefore = ReadFile(Cloud("Profile.gnr.crc"));
    CProfile changed;
    // The new profile must differ from the old one, or an unwanted overwrite would go unnoticed.
    changed.SetTeamColorIndex(4);
    changed.RecordDistinct(1, 2);

    // A user folder that cannot hold files: nothing is written, the cloud neither.
    const std::string notAFolder = m_user / "plain_file";
    // The temporary stream closes at the end of the statement, leaving a plain file where the save
    // expects a folder.
    std::ofstream(notAFolder) << "x";
    // The successful save above already logged the message that must be absent below.
    m_log.Clear();
    EXPECT_FALSE(CActorGame::SaveProfileToCloud(changed, notAFolder, m_steam));
    EXPECT_FALSE(m_log.Contains("Game saved to cloud!"));
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr")), cloudBefore);
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr.crc")), crcBefore);

    // The local file cannot be replaced (its new file's place is taken by a folder).
    std::filesystem::create_directory(Local() + ".new");
    // New content goes to a ".new" file before it replaces the old one, so a folder of that name
    // makes the write fail while the old file is untouched. The cloud must not be changed after a
    // local failure.
    EXPECT_FALSE(CActorGame::SaveProfileToCloud(changed, m_user.Path().string(), m_steam));
    EXPECT_EQ(ReadFile(Local()), localBefore);
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr")), cloudBefore);
    // Clears the obstacle so that the next save gets past the local file and fails at the cloud.
    std::filesystem::remove(Local() + ".new");

    // The cloud profile cannot be written after its checksum file could: both old files stay.
    std::filesystem::create_directory(Cloud("Profile.gnr") + ".new");
    EXPECT_FALSE(CActorGame::SaveProfileToCloud(changed, m_user.Path().string(), m_steam));
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr")), cloudBefore);
    EXPECT_EQ(ReadFile(Cloud("Profile.gnr.crc")), crcBefore);
    // The new checksum file had already been written when the profile failed, so it must be
    // cleaned up and not put in place.
    EXPECT_FALSE(std::filesystem::exists(Cloud("Profile.gnr.crc") + ".new"));
    CProfile loaded;
    // The old profile and checksum still match each other, as the load succeeds and gives colour
    // 1, not 4.
    ASSERT_TRUE(CActorGame::LoadProfileFromCloud(loaded, m_steam));
    EXPECT_EQ(loaded.GetTeamColorIndex(), 1);
}
} // namespace
