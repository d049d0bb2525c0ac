// The game's sound entry points: the driver from the configured device, the category volumes
// in their order, the sound groups of the sample sheets in their order with their load types,
// the GUI sound player, the filter of other players' dungeons, and music remembered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Common/Crc32.h"
#include "Src/Config/Config.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/UISoundPlayer.h"
#include "Src/Sound/SoundManagerFMOD.h"
#include "Support/AudioTestOutput.h"
#include "Support/MockSoundManager.h"
#include "Support/SoundTestWorld.h"
#include "ZorGui/SoundPlayer.h"
#include "ZorGui/System.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;
using Common::FixedVector3;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using TestSupport::CMockSoundManager;

namespace
{
// The tests drive CGameSound against a fake audio output or a mocked sound manager and check what
// it passes on: the chosen driver, volumes, loaded sounds and play calls. Names reach the manager
// as hashes, so expectations are written with the same hash. The fixture supplies a temporary data
// folder and user folder with a configuration, and sheets are written and loaded only by the tests
// that need them. Where a world is needed, a test world supplies the local player and the
// dungeons' octrees.
uint32_t Id(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}

// Points the data home at a folder while it lives.
class CDataHomeGuard
{
public:
    explicit CDataHomeGuard(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_old = old;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~CDataHomeGuard()
    {
        // An empty saved value means the variable was not set, so it is removed again; one that
        // was set but empty is removed too.
        if (m_old.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", m_old.c_str(), 1);
    }
    // A copy would restore the variable a second time, and at the wrong moment.
    CDataHomeGuard(const CDataHomeGuard&) = delete;
    CDataHomeGuard& operator=(const CDataHomeGuard&) = delete;

private:
    std::string m_old;
};

// The sample sheets in a data folder, the configuration template and a user folder.
class GameSoundTest : public ::testing::Test
{
protected:
    // The guard only stores the path in the environment, so the folder itself may be created
    // afterwards, in the body. It uses m_folder, which must therefore be declared before it.
    GameSoundTest() : m_home(m_folder.DataPath("../home"))
    {
        std::filesystem::create_directories(m_folder.DataPath("../home"));
        std::filesystem::copy_file(VORLUND_SOURCE_DIR "/data/config.xml", m_folder.DataPath("config.xml"));
        // Built last and on the heap, because a plain member would be constructed before the body
        // has created the user folder and copied the template.
        m_config = std::make_unique<CConfig>(Platform::DisplayInfo{});
    }

    void LoadSampleSheets()
    {
        std::vector<SheetTool::SourceSheet> sources;
        std::string error;
        ASSERT_TRUE(SheetTool::ParseSheetFiles(SheetTest::SampleSheetSources(), sources, error)) << error;
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
        ASSERT_TRUE(built.errors.empty());
        // Both the table of contents and the contents must be on disk before the manager is
        // initialised from the folder.
        m_folder.Write(*built.tableOfContents);
        m_folder.Write(*built.contents);
        m_manager.Init(&m_language);
    }

    SheetTest::CWorkFolder m_folder;
    CDataHomeGuard m_home;
    std::unique_ptr<CConfig> m_config;
    LanguageContext m_language;
    DataSheetManager m_manager;
};

TEST_F(GameSoundTest, TheConfiguredDeviceSelectsTheDriver)
{
    auto record = std::make_shared<TestSupport::CFakeAudioOutput::Record>();
    // Three drivers make 0 to 2 the valid driver numbers.
    record->drivers = {"first", "second", "third"};
    const struct
    {
        // Devices 0 and 1 both give driver 0 and are kept. From 2 on, the driver is the device
        // minus 2, so 4 gives driver 2, the last one. Device 5 would need driver 3, so it falls
        // back to driver 0 and is stored as 0, as are negative devices.
        int device, driver, stored;
    } cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 3}, {4, 2, 4}, {5, 0, 0}, {40, 0, 0}};
    for (const auto& c : cases)
    {
        CGameSound sound(TestSupport::CFakeAudioOutput::Factory(record));
        m_config->m_iSoundDevice = c.device;
        // Init succeeds without sheets as well.
        EXPECT_TRUE(sound.Init(*m_config, nullptr));
        EXPECT_EQ(sound.GetSoundManager()->GetDriver(), c.driver) << c.device;
        // Init writes the corrected device back into the configuration it was given.
        EXPECT_EQ(m_config->m_iSoundDevice, c.stored) << c.device;
        sound.Shutdown();
    }
}

TEST_F(GameSoundTest, InitSetsVolumesInCategoryOrderAndRegistersTheGroupsInOrder)
{
    LoadSampleSheets();
    // Different values let a volume sent to the wrong category fail; the two voice volumes share
    // 0.4, so for them only the order of the categories, 4 before 3, is checked.
    m_config->m_fMusicVolume = 0.1f;
    m_config->m_fAmbientVolume = 0.2f;
    m_config->m_fEffectsVolume = 0.3f;
    m_config->m_fVoiceVolume = 0.4f;
    m_config->m_fSecondVoiceVolume = 0.4f;
    m_config->m_fInterfaceVolume = 0.5f;
    m_config->m_fMasterVolume = 0.6f;
    auto owned = std::make_unique<TestSupport::CNiceMockSoundManager>();
    // Ownership moves into the sound object below, so this reference is the way to set
    // expectations later; it is valid while that object lives.
    CMockSoundManager& manager = *owned;
    ON_CALL(manager, GetDriverCount()).WillByDefault(Return(1));
    {
        // Every expectation set inside this block must be met in the order written; those set
        // after the block are not part of the sequence.
        InSequence order;
        EXPECT_CALL(manager, Init()).WillOnce(Return(true));
        EXPECT_CALL(manager, SetDriver(0));
        EXPECT_CALL(manager, SetCategoryVolume(0, 0.1f));
        EXPECT_CALL(manager, SetCategoryVolume(1, 0.2f));
        EXPECT_CALL(manager, SetCategoryVolume(2, 0.3f));
        EXPECT_CALL(manager, SetCategoryVolume(4, 0.4f));
        EXPECT_CALL(manager, SetCategoryVolume(3, 0.4f));
        EXPECT_CALL(manager, SetCategoryVolume(5, 0.5f));
        EXPECT_CALL(manager, SetCategoryVolume(6, 0.6f));
        const struct
        {
            const char* name;
            const char* file;
            int type;
            bool loop;
            uint32_t start, end;
        } sounds[] = {
            {"ui_click", "sounds/ui/click.wav", 5, false, 0, 0},
            {"ui_open", "sounds/ui/open.wav", 5, false, 0, 0},
            {"music_menu", "sounds/music/menu.ogg", 0, true, 2000, 95000},
            {"claws_hit1", "sounds/weapons/claws_hit1.wav", 2, false, 0, 0},
            {"claws_hit2", "sounds/weapons/claws_hit2.wav", 2, false, 0, 0},
            {"sword_hit1", "sounds/weapons/sword_hit1.wav", 2, false, 0, 0},
            {"sword_swing1", "sounds/weapons/sword_swing1.wav", 2, false, 0, 0},
            {"sword_critical", "sounds/weapons/sword_critical.wav", 2, false, 0, 0},
            {"bow_hit1", "sounds/weapons/bow_hit1.wav", 2, false, 0, 0},
            {"bow_release", "sounds/weapons/bow_release.wav", 2, false, 0, 0},
            {"build_done", "sounds/misc/build_done.wav", 2, false, 0, 0},
            {"destruct_small", "sounds/misc/destruct_small.wav", 2, false, 0, 0},
            {"snd_unit_levelup", "sounds/misc/unit_levelup.wav", 2, false, 0, 0},
            {"voice_welcome", "sounds/voice/welcome.wav", 4, false, 0, 0},
            {"dialog_dungeon.welcome", "sounds/voice/dialog_welcome.wav", 4, false, 0, 0},
            {"ambient_cave", "sounds/ambient/cave.ogg", 1, false, 0, 60000},
            {"snd_ambiant_metalgrid", "sounds/ambient/metalgrid.wav", 1, false, 0, 0},
            {"snd_ambiant_skeleton_scream", "sounds/ambient/skeleton_scream.wav", 1, false, 0, 0},
        };
        // The dungeon lord's voice lines follow the welcome in the voice group, each variant a file.
        const struct
        {
            const char* prefix;
            int variants;
        } lordLines[] = {{"dl_move_", 4},   {"dl_click_self_", 4}, {"dl_grab_", 5}, {"dl_activate_", 3},
                         {"dl_spells_", 5}, {"dl_teleport_", 4},   {"dl_kill_", 5}, {"dl_rezz_", 3}};
        for (const auto& s : sounds)
        {
            EXPECT_CALL(manager,
                        LoadSound(Id(s.name), ::testing::StrEq(s.file), s.type, s.loop, s.start, s.end));
            // The lord's lines are expected right after the welcome and before the dialog sound,
            // so they have to be inserted at this point of the sequence. They add 33 sounds to the
            // 18 of the table, 51 in all.
            if (std::string(s.name) != "voice_welcome")
                continue;
            for (const auto& line : lordLines)
                for (int variant = 1; variant <= line.variants; ++variant)
                {
                    char name[32];
                    // The variant is padded to two digits: variant 1 of "dl_move_" becomes
                    // "dl_move_01", with the file "sounds/voice/dl_move_01.wav".
                    std::snprintf(name, sizeof(name), "%s%02d", line.prefix, variant);
                    const std::string file = std::string("sounds/voice/") + name + ".wav";
                    EXPECT_CALL(manager, LoadSound(Id(name), ::testing::StrEq(file), 4, false, 0u, 0u));
                }
        }
    }
    // The player is installed in the GUI system.
    ZorGui::System gui(nullptr, nullptr);
    CGameSound sound(std::move(owned), nullptr);
    EXPECT_TRUE(sound.Init(*m_config, &m_manager));
    // Init is not handed the GUI system yet installs the player in it, so the system must exist
    // before Init runs.
    EXPECT_EQ(gui.GetSoundPlayer(), sound.GetUISoundPlayer());
    EXPECT_EQ(sound.GetUISoundPlayer()->GetOwner(), &sound);

    // The GUI plays its sounds through the interface category.
    EXPECT_CALL(manager, PlayGuiSound(Id("ui_click")));
    EXPECT_EQ(gui.PlaySound("ui_click"), 1);
    EXPECT_CALL(manager, Update(16.5f));
    sound.Update(16.5f);
    EXPECT_CALL(manager, Shutdown());
    sound.Shutdown();
    // Shutdown takes the player out of the GUI and clears its owner, but the player object itself
    // stays and can still be called.
    EXPECT_EQ(gui.GetSoundPlayer(), nullptr);
    EXPECT_EQ(gui.PlaySound("ui_click"), 0) << "no player installed";
    EXPECT_EQ(sound.GetUISoundPlayer()->GetOwner(), nullptr);
    EXPECT_EQ(sound.GetUISoundPlayer()->Play("ui_click"), 1); // nothing to play through, still taken
}

TEST_F(GameSoundTest, ThreeDimensionalSoundsInAnotherPlayersDungeonAreNotPlayed)
{
    TestSupport::CSoundTestWorld world;
    world.gameWorld = true;
    world.localPlayer = 1;
    // The index is the player number, so the local player 1 owns octree 11, while 12 and 13 belong
    // to players 2 and 3.
    world.dungeonOctrees = {5, 11, 12, 13}; // the central zone, then players 1..3
    auto owned = std::make_unique<TestSupport::CNiceMockSoundManager>();
    CMockSoundManager& manager = *owned;
    // Each play call returns its own number, so a result shows both that the call got through and
    // which manager method answered; a filtered call gives -1.
    ON_CALL(manager, Play3DSound).WillByDefault(Return(3));
    ON_CALL(manager, PlayAttached3DSound).WillByDefault(Return(4));
    ON_CALL(manager, Play3DVoice).WillByDefault(Return(5));
    CGameSound sound(std::move(owned), &world);
    const FixedVector3 at;
    const struct
    {
        int octree;
        // Only another player's octree is filtered: the own dungeon 11, the central zone 5 and
        // octree 42, which belongs to nobody in the list, all play.
        bool plays;
    } cases[] = {{12, false}, {13, false}, {11, true}, {5, true}, {42, true}};
    // The expectations are verified and cleared at the end of each turn, so every octree is judged
    // by itself; the default return values set above stay in force.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.octree);
        EXPECT_CALL(manager, Play3DSound(Id("hit"), c.octree, _, true, 1.0f, 0.0f, 300.0f, 3000.0f, 2))
            .Times(c.plays ? 1 : 0);
        // The position is matched by address, so the manager must receive the caller's own pointer
        // and not one to a copy.
        EXPECT_CALL(manager,
                    PlayAttached3DSound(Id("hit"), c.octree, &at, false, 1.0f, 0.0f, 300.0f, 3000.0f, 2))
            .Times(c.plays ? 1 : 0);
        EXPECT_CALL(manager, Play3DVoice(Id("hi"), _, c.octree, &at, 1.0f, 300.0f, 3000.0f))
            .Times(c.plays ? 1 : 0);
        EXPECT_EQ(sound.Play3DSound("hit", c.octree, at, true, 1.0f, 0.0f, 300.0f, 3000.0f, 2),
                  c.plays ? 3 : -1);
        // The last argument is left out here, and the manager is still expected to receive 2 for
        // it.
        EXPECT_EQ(sound.PlayAttached3DSoundByName("hit", c.octree, &at, false, 1.0f, 0.0f, 300.0f, 3000.0f),
                  c.plays ? 4 : -1);
        EXPECT_EQ(sound.Play3DVoice("hi", nullptr, c.octree, &at, 1.0f, 300.0f, 3000.0f), c.plays ? 5 : -1);
        ::testing::Mock::VerifyAndClearExpectations(&manager);
    }
    // Without a local dungeon nothing is filtered.
    world.localPlayer = 255;
    // Octree 12 was filtered above; with 255 as local player the same call reaches the manager.
    EXPECT_CALL(manager, Play3DSound(_, 12, _, _, _, _, _, _, _)).WillOnce(Return(3));
    EXPECT_EQ(sound.Play3DSound("hit", 12, at, true, 1.0f, 0.0f, 300.0f, 3000.0f, 2), 3);

    // Music is remembered in the game world, by its kind.
    EXPECT_CALL(manager, PlayMusic(Id("battle"), true, true, 2.0f));
    sound.PlayMusic("battle", true, true, 2.0f);
    // Called with these flags, the music is stored as event music, and the world's other music id
    // stays 0.
    EXPECT_EQ(world.eventMusic, Id("battle"));
    EXPECT_EQ(world.music, 0u);
    // A null name is not hashed and gives the id 0.
    EXPECT_EQ(CGameSound::GetSoundId(nullptr), 0u);
    EXPECT_EQ(CGameSound::GetSoundId(""), 0xFFFFFFFFu);
}

TEST_F(GameSoundTest, AWeaponSetWithoutItsOwnFileRegistersOnlyItsLists)
{
    using SheetTest::CRecord;
    // Appends one sound entry, a name, a file and two zero numbers, and returns the record so that
    // further fields can be chained in sequence.
    const auto sound = [](CRecord& record, const char* name, const char* file) -> CRecord&
    { return record.Text(name).Text(file).Int(0).Int(0); };
    CRecord weapon(SheetClass_WeaponSounds);
    sound(weapon.Int(1).Int(1), "a_hit", "sounds/a_hit.wav");
    sound(weapon.Int(1), "a_main", ""); // present, with an empty file
    sound(weapon.Int(1).Int(1), "a_swing", "sounds/a_swing.wav");
    CRecord group(SheetClass_SoundGroup);
    // The group refers to the weapon set by its name, so the text must equal the name under which
    // that record is written below.
    group.Int(0).Int(1).Text("A.weaponsounds");
    SheetTest::WriteDefaultDatabases(m_folder, {weapon.As("A.weaponsounds"), group.As("Weapons.soundgroup")});
    m_manager.Init(&m_language);

    auto owned = std::make_unique<TestSupport::CNiceMockSoundManager>();
    CMockSoundManager& manager = *owned;
    // Both list sounds are expected with load type 2, the type that the weapon sounds of the
    // sample sheets also get.
    EXPECT_CALL(manager, LoadSound(Id("a_hit"), _, 2, false, 0u, 0u));
    EXPECT_CALL(manager, LoadSound(Id("a_swing"), _, 2, false, 0u, 0u));
    // The entry has a name but no file, so nothing may be loaded under that name, whatever the
    // other arguments are.
    EXPECT_CALL(manager, LoadSound(Id("a_main"), _, _, _, _, _)).Times(0);
    CGameSound game(std::move(owned), nullptr);
    game.Init(*m_config, &m_manager);
}
} // namespace
