// The configuration record: user folders, the user file and its template, defaults, reading,
// writing back, presets, shortcuts and the offered display modes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Src/Config/Config.h"
#include "Support/AssertCapture.h"
#include "Support/EnvironmentGuard.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using Gnar::CConfig;
using Gnar::CGraphicPreset;
using Platform::DisplayInfo;
using Platform::DisplayMode;
using TestSupport::CDataFolderGuard;
using TestSupport::CTempFolder;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace
{
using CEnvGuard = TestSupport::CEnvironmentGuard;

// Read once, before the tests run. Many expectations below, such as language "en", preset 3 and
// music at 0.6, are values of this file, so editing the template can mean editing the tests.
const std::string kSampleTemplate = ReadFile(VORLUND_SOURCE_DIR "/data/config.xml");

// Gives each test its own folder tree, with the template at data/config.xml and the user file at
// home/Vorlund/Config.xml. The environment variable and the data folder are redirected there
// before the test body runs. Constructing a CConfig does the actual work: it finds the folders,
// creates or rebuilds the user file and reads it, so files must be written before the
// construction.
class ConfigTest : public ::testing::Test
{
protected:
    ConfigTest()
        : m_home(m_tree / "home"), m_user(m_tree / "home/Vorlund"),
          m_dataHome("XDG_DATA_HOME", m_home.c_str())
    {
    }

    void WriteTemplate(const std::string& text) { WriteFile(m_tree / "data/config.xml", text); }
    void WriteUserFile(const std::string& text) { WriteFile(UserFile(), text); }
    std::string UserFile() const { return m_user + "/Config.xml"; }

    // Parses the file from disk again, independently of CConfig. Elements belong to the returned
    // document, so a caller has to keep it alive for as long as it uses pointers into it.
    TiXmlDocument ReadUserDocument() const
    {
        TiXmlDocument document;
        EXPECT_TRUE(document.LoadFile(UserFile().c_str()));
        return document;
    }

    // Has to stay the first member: the paths and guards below are built from it in declaration
    // order, and it is destroyed last, after the guards that refer to its folders.
    CTempFolder m_tree;
    std::string m_home;
    std::string m_user;
    CEnvGuard m_dataHome;
    CDataFolderGuard m_data{m_tree / "data"};
};

// Lists child elements only, in file order; comments and text are passed over. A null parent gives
// an empty list, so a missing section shows as a failed comparison and not as a crash.
std::vector<std::string> ChildNames(const TiXmlElement* parent)
{
    std::vector<std::string> names;
    for (const TiXmlElement* child = parent ? parent->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

// Gives an empty string when the parent, the child or its text is missing, so the result can go
// straight into a string comparison. The pointer belongs to the document.
const char* Text(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child && child->GetText() ? child->GetText() : "";
}

// The default depth, refresh rate and fixed output are those of a mode that is offered at
// start-up; a test changes one of them to get a mode that is turned down.
DisplayMode Mode(int width, int height, int bpp = 32, int refresh = 60, int fixedOutput = 0)
{
    return DisplayMode{width, height, bpp, refresh, fixedOutput};
}

// Copies the list as it stands, so order and duplicates remain visible to the comparisons.
std::vector<std::pair<int, int>> Offered(const CConfig& config)
{
    std::vector<std::pair<int, int>> sizes;
    for (const auto& size : config.m_aResolutions)
        sizes.emplace_back(size.first, size.second);
    return sizes;
}

// The keys of each action as the defaults give them (144: none).
const int32_t kDefaultKeys[CConfig::kActionCount][2] = {
    {103, 10}, {105, 32}, {104, 13}, {106, 28}, {144, 144}, {144, 144}, {1, 144}, {2, 144},
    {3, 144},  {4, 144},  {5, 144},  {1, 144},  {144, 144}, {36, 144},  {37, 11}, {38, 144},
    {39, 144}, {40, 144}, {41, 144}, {73, 74},  {71, 144},  {61, 144}};
} // namespace

TEST_F(ConfigTest, FirstStartMakesTheUserFolder)
{
    WriteTemplate(kSampleTemplate);
    // Without a user file the constructor makes the folders, the start-up script and the user
    // file, and then loads the settings from it.
    const CConfig config{DisplayInfo{}};

    EXPECT_STREQ(config.m_szUserFolder, m_user.c_str());
    EXPECT_STREQ(config.m_szSaveFolder, (m_user + "/Save").c_str());
    EXPECT_STREQ(config.m_szReplayFolder, (m_user + "/Replay").c_str());
    for (const char* folder : {"Lua", "Save", "Replay"})
        EXPECT_TRUE(std::filesystem::is_directory(m_user + "/" + folder)) << folder;
    const std::string script = ReadFile(m_user + "/Lua/Init.lua");
    EXPECT_EQ(script, "function PreInit()\nend");
    // The first line has 18 characters, the line break 1 and "end" 3, which makes 22: there is no
    // line break at the end and no carriage return.
    EXPECT_EQ(script.size(), 22u);
    EXPECT_STREQ(CConfig::GetStartupScript(), "function PreInit()\nend");

    // The user file is the template without the comments of its "Resolution".
    TiXmlDocument user = ReadUserDocument();
    const TiXmlElement* root = user.FirstChildElement("Config");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("revision"), "1");
    EXPECT_EQ(config.m_iTemplateRevision, 1);
    const TiXmlElement* resolution = root->FirstChildElement("Resolution");
    ASSERT_NE(resolution, nullptr);
    // Walks over all nodes and not just elements, since an element loop would skip the very
    // comments it looks for. ToComment() gives null for a node of another kind.
    for (const TiXmlNode* child = resolution->FirstChild(); child; child = child->NextSibling())
        EXPECT_EQ(child->ToComment(), nullptr);
    EXPECT_STREQ(config.m_szLanguage, "en");
    EXPECT_EQ(config.m_iGraphicPreset, 3);
    EXPECT_FLOAT_EQ(config.m_fMusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(config.m_fVoiceVolume, 0.9f);
    // The second voice volume has no element of its own in the file; it follows the value of
    // "Voices".
    EXPECT_FLOAT_EQ(config.m_fSecondVoiceVolume, 0.9f);
    // Index 4 is "VeryHigh", the last preset.
    EXPECT_EQ(config.m_aPresets[4].m_iMaxAnisotropy, 16);
    EXPECT_TRUE(config.m_aPresets[4].m_bSSAO);
}

TEST_F(ConfigTest, StartUpScriptOfTheUserIsKept)
{
    WriteTemplate(kSampleTemplate);
    // The script exists before the first construction, so this shows that the default script is
    // only written where none is present.
    WriteFile(m_user + "/Lua/Init.lua", "function PreInit() print('mine') end");
    const CConfig config{DisplayInfo{}};
    EXPECT_EQ(ReadFile(m_user + "/Lua/Init.lua"), "function PreInit() print('mine') end");
}

TEST_F(ConfigTest, EveryDefaultOfAnEmptyFile)
{
    // With no user file, the file made from this template is just as bare, so each field below
    // shows the default built into the code and not a value of the sample template.
    WriteTemplate("<Config revision=\"2\"/>");
    // Must exist before the config is constructed, because the assert is raised during loading.
    Common::CAssertCapture asserts;
    const CConfig config{DisplayInfo{}};
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"No graphic presets in Config.xml"});

    EXPECT_EQ(config.m_iTemplateRevision, 2);
    EXPECT_EQ(config.m_iWidth, 1280);
    EXPECT_EQ(config.m_iHeight, 720);
    EXPECT_EQ(config.m_iBitsPerPixel, 32);
    EXPECT_FALSE(config.m_bFullScreen);
    EXPECT_TRUE(config.m_aResolutions.IsEmpty());
    EXPECT_TRUE(config.m_bUsePresets);
    // The detailed shadow values below agree with the table for quality 3 (omni 2, 2, 10 and
    // directional 2, 3), and a texture quality of 2 agrees with a MipMapSkip of 2 - 2 = 0.
    EXPECT_EQ(config.m_iShadowQuality, 3);
    EXPECT_EQ(config.m_iTextureQuality, 2);
    EXPECT_EQ(config.m_iOmniShadowFiltering, 2);
    EXPECT_EQ(config.m_iOmniShadowMapSize, 2);
    EXPECT_EQ(config.m_iOmniShadowNumber, 10);
    EXPECT_FALSE(config.m_bOmniHardwareShadow);
    EXPECT_EQ(config.m_iDirectionalShadowFiltering, 2);
    EXPECT_EQ(config.m_iDirectionalShadowMapSize, 3);
    EXPECT_FALSE(config.m_bDirectionalShadowBlur);
    EXPECT_FALSE(config.m_bDirectionalHardwareShadow);
    EXPECT_EQ(config.m_iMaxAnisotropy, 8);
    EXPECT_EQ(config.m_iMipMapSkip, 0);
    EXPECT_EQ(config.m_iGroundQuality, 1);
    EXPECT_EQ(config.m_iLightQuality, 1);
    EXPECT_TRUE(config.m_bOutlineBlur);
    EXPECT_FALSE(config.m_bVSync);
    // Presets are numbered 0 to 4, so the default of 5 selects none of them.
    EXPECT_EQ(config.m_iGraphicPreset, 5);
    // The presets have lower defaults than the settings themselves: shadow quality 0 against 3,
    // anisotropy 1 against 8.
    for (const CGraphicPreset& preset : config.m_aPresets)
    {
        EXPECT_EQ(preset.m_iShadowQuality, 0);
        EXPECT_EQ(preset.m_iTextureQuality, 0);
        EXPECT_FALSE(preset.m_bGlow || preset.m_bBloom || preset.m_bSSAO || preset.m_bFXAA ||
                     preset.m_bOutlineBlur);
        EXPECT_EQ(preset.m_iMaxAnisotropy, 1);
        EXPECT_EQ(preset.m_iGroundQuality, 0);
        EXPECT_EQ(preset.m_iLightQuality, 0);
    }
    EXPECT_FALSE(config.m_bSSAO);
    EXPECT_TRUE(config.m_bGlow);
    EXPECT_TRUE(config.m_bBloom);
    EXPECT_FALSE(config.m_bFXAA);
    EXPECT_FLOAT_EQ(config.m_fGamma, 0.5f);
    EXPECT_FALSE(config.m_bToneMapping);
    EXPECT_FALSE(config.m_bResolutionChanged);
    EXPECT_FALSE(config.m_bResolutionChangeNeedsConfirmation);
    EXPECT_EQ(config.m_iLastWidth, 1280);
    EXPECT_EQ(config.m_iLastHeight, 720);
    EXPECT_TRUE(config.m_bMouseScroll);
    // This is the default of a file that can be read but has no "Lang". A file that cannot be read
    // leaves the language empty instead, as DamagedUserFileGivesTheDefaults shows.
    EXPECT_STREQ(config.m_szLanguage, "wk");
    EXPECT_EQ(config.m_iSoundDevice, 0);
    // Without a "Sound" section all volumes are exactly zero, so the audible levels of a first
    // start come from the template.
    for (float volume : {config.m_fMusicVolume, config.m_fAmbientVolume, config.m_fEffectsVolume,
                         config.m_fSecondVoiceVolume, config.m_fVoiceVolume, config.m_fInterfaceVolume,
                         config.m_fMasterVolume})
        EXPECT_EQ(volume, 0.0f);
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        EXPECT_EQ(config.m_aPrimaryKeys[i], kDefaultKeys[i][0]) << CConfig::GetActionName(i);
        EXPECT_EQ(config.m_aSecondaryKeys[i], kDefaultKeys[i][1]) << CConfig::GetActionName(i);
    }
}

// The position of a name is the index of its key or preset arrays, and the same spellings serve as
// element names in the saved file. Renaming or reordering an entry would therefore also affect
// files already written.
TEST(ConfigNames, ActionsAndPresets)
{
    const char* const actions[] = {"Left",        "Up",        "Right",    "Down",      "RotateLeft",
                                   "RotateRight", "Squad1",    "Squad2",   "Squad3",    "Squad4",
                                   "Squad5",      "Avatar",    "Chat",     "Objective", "DungeonZone",
                                   "WorldMap",    "SkillTree", "TechTree", "Squads",    "BuildToggle",
                                   "ShowHP",      "SkipText"};
    for (int i = 0; i < CConfig::kActionCount; ++i)
        EXPECT_STREQ(CConfig::GetActionName(i), actions[i]);
    // 22 is the first index past the 22 actions; the answer is an empty string and not null.
    EXPECT_STREQ(CConfig::GetActionName(22), "");
    const char* const presets[] = {"VeryLow", "Low", "Medium", "High", "VeryHigh"};
    for (int i = 0; i < CConfig::kPresetCount; ++i)
        EXPECT_STREQ(CConfig::GetPresetName(i), presets[i]);
}

TEST_F(ConfigTest, DamagedUserFileGivesTheDefaults)
{
    WriteTemplate(kSampleTemplate);
    // Three kinds of damage: XML cut off in the middle, binary data and an empty file. The
    // explicit length of 10 keeps the leading zero byte of the second, which would otherwise end
    // the string at once. The first carries the older revision 0, yet it is not rebuilt, because a
    // file that cannot be parsed is left alone.
    const std::string damaged[] = {
        "<Config revision=\"0\"><Resolution><Width>1024</Width><Height>76", // half-written
        std::string("\x00\x01\xFFgarbage", 10),
        "",
    };
    for (const std::string& bytes : damaged)
    {
        WriteUserFile(bytes);
        // Created anew for each kind of damage, so a message from an earlier round cannot satisfy
        // the check below.
        Common::CLogCapture log;
        const CConfig config{DisplayInfo{}};
        EXPECT_EQ(config.m_iWidth, 1280);
        EXPECT_EQ(config.m_iHeight, 720);
        EXPECT_EQ(config.m_iShadowQuality, 3);
        EXPECT_EQ(config.m_aPrimaryKeys[0], 103);
        // The template at hand says "en", so an empty language shows that a damaged file does not
        // fall back to the template's values.
        EXPECT_STREQ(config.m_szLanguage, "");
        EXPECT_TRUE(log.Contains(UserFile() + " cannot be read ("));
        // The user's file is neither replaced nor changed.
        EXPECT_EQ(ReadFile(UserFile()), bytes);
    }
}

TEST_F(ConfigTest, OlderUserFileIsRebuiltFromTheTemplate)
{
    WriteTemplate(kSampleTemplate);
    // Revision 0 is older than the template's 1. The old file holds values that should survive
    // (Height, ShadowQuality, Gamma) next to ones that should not: an element the template does
    // not have, a comment, and settings outside "Resolution".
    WriteUserFile(
        "<Config revision=\"0\"><Resolution><Height>900</Height><ShadowQuality>1</ShadowQuality>"
        "<Gamma>0.75</Gamma><Unknown>7</Unknown><!-- mine --></Resolution><Lang>fr</Lang>"
        "<Shortcuts><Left value1=\"1\"/></Shortcuts><Sound><Music value=\"0.1\"/></Sound></Config>");
    // The screen size differs from the old height of 900, so the checks can tell which source won.
    DisplayInfo display;
    display.screenWidth = 1920;
    display.screenHeight = 1080;
    const CConfig config{display};

    TiXmlDocument user = ReadUserDocument();
    const TiXmlElement* root = user.FirstChildElement("Config");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("revision"), "1");
    const TiXmlElement* resolution = root->FirstChildElement("Resolution");
    // The screen size replaces the template's, then the old values replace the new.
    EXPECT_STREQ(Text(resolution, "Width"), "1920");
    // The old file has no Width, so the screen's 1920 stays. It does have a Height, so 900
    // replaces the screen's 1080.
    EXPECT_STREQ(Text(resolution, "Height"), "900");
    EXPECT_STREQ(Text(resolution, "ShadowQuality"), "1");
    EXPECT_STREQ(Text(resolution, "Gamma"), "0.75");
    // Only elements that the template also has are carried over.
    EXPECT_EQ(resolution->FirstChildElement("Unknown"), nullptr);
    // Everything else comes from the template.
    EXPECT_STREQ(Text(root, "Lang"), "en");

    EXPECT_EQ(config.m_iWidth, 1920);
    EXPECT_EQ(config.m_iHeight, 900);
    EXPECT_EQ(config.m_iShadowQuality, 1);
    // Follows from the old shadow quality of 1, which is applied after loading: the table gives 4
    // omni shadows for that level.
    EXPECT_EQ(config.m_iOmniShadowNumber, 4);
    EXPECT_FLOAT_EQ(config.m_fGamma, 0.75f);
    EXPECT_STREQ(config.m_szLanguage, "en");
    // The old file bound this action to key 1. Shortcuts are not carried over, so the template's
    // key is back.
    EXPECT_EQ(config.m_aPrimaryKeys[CConfig::ACTION_LEFT], 103);
    EXPECT_FLOAT_EQ(config.m_fMusicVolume, 0.6f);
}

TEST_F(ConfigTest, UserFileWithoutRevisionIsRebuilt)
{
    WriteTemplate(kSampleTemplate);
    // A missing revision counts as older than the template's 1, so even the language is replaced.
    WriteUserFile("<Config><Lang>fr</Lang></Config>");
    const CConfig config{DisplayInfo{}};
    EXPECT_STREQ(config.m_szLanguage, "en");
    // The temporary document lives until the end of this statement, which is long enough for the
    // comparison of its attribute.
    EXPECT_STREQ(ReadUserDocument().FirstChildElement("Config")->Attribute("revision"), "1");
}

TEST_F(ConfigTest, NewerOrEqualUserFileIsKept)
{
    WriteTemplate(kSampleTemplate);
    // One revision equal to the template's and one above it. Only a lower one leads to a rebuild.
    for (const char* revision : {"1", "7"})
    {
        const std::string mine = std::string("<Config revision=\"") + revision +
                                 "\"><Lang>fr</Lang><GraphicPresetsList/><Resolution><Width>1600</Width>"
                                 "<Height>900</Height></Resolution></Config>";
        WriteUserFile(mine);
        const CConfig config{DisplayInfo{}};
        // A comparison of the whole text: loading must not even reformat a file that is current.
        EXPECT_EQ(ReadFile(UserFile()), mine);
        EXPECT_STREQ(config.m_szLanguage, "fr");
        EXPECT_EQ(config.m_iWidth, 1600);
        EXPECT_EQ(config.m_iHeight, 900);
    }
}

TEST_F(ConfigTest, FailedRebuildKeepsTheUserFile)
{
    WriteTemplate(kSampleTemplate);
    const std::string mine = "<Config revision=\"0\"><Lang>fr</Lang><GraphicPresetsList/></Config>";
    WriteUserFile(mine);
    // The new file cannot be written: its place is taken by a folder.
    std::filesystem::create_directories(UserFile() + ".new");
    // The settings are written to "Config.xml.new" first, so a failure there leaves the old file
    // intact. The old revision 0 file is then loaded as it is, which is why the language below is
    // "fr" and not the template's "en".
    const CConfig config{DisplayInfo{}};
    EXPECT_EQ(ReadFile(UserFile()), mine);
    EXPECT_STREQ(config.m_szLanguage, "fr");
}

TEST_F(ConfigTest, MissingTemplateWritesNothing)
{
    // No template is written in this test, so the data folder has no config.xml.
    Common::CLogCapture log;
    const CConfig config{DisplayInfo{}};
    EXPECT_TRUE(log.Contains("Missing xml file config.xml"));
    EXPECT_EQ(config.m_iTemplateRevision, 0);
    // The folders are made all the same, but no user file: there is nothing to make it from.
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
    EXPECT_TRUE(std::filesystem::is_directory(m_user + "/Save"));
    EXPECT_EQ(config.m_iWidth, 1280);

    // Any user file is accepted then, whatever its revision.
    const std::string mine = "<Config><Lang>de</Lang><GraphicPresetsList/></Config>";
    WriteUserFile(mine);
    const CConfig again{DisplayInfo{}};
    // The same kind of file, without a revision, is rebuilt when a template is present. Here it
    // has to stay byte for byte.
    EXPECT_EQ(ReadFile(UserFile()), mine);
    EXPECT_STREQ(again.m_szLanguage, "de");
}

// Sets fields to values that differ from the built-in defaults, saves, and loads them into a
// second record. A setting that is not written or not read then shows up as its default.
TEST_F(ConfigTest, EverySettingRoundTripsThroughSave)
{
    WriteTemplate(kSampleTemplate);
    CConfig config{DisplayInfo{}};
    config.m_iWidth = 1600;
    config.m_iHeight = 900;
    config.m_iBitsPerPixel = 16;
    config.m_bFullScreen = true;
    // Presets are off, so that the detailed settings are read back. With presets on, they would be
    // derived from the two qualities instead.
    config.m_bUsePresets = false;
    config.m_iShadowQuality = 4;
    config.m_iTextureQuality = 1;
    config.m_iOmniShadowFiltering = 1;
    config.m_iOmniShadowMapSize = 3;
    config.m_iOmniShadowNumber = 7;
    config.m_bOmniHardwareShadow = true;
    config.m_iDirectionalShadowFiltering = 0;
    config.m_iDirectionalShadowMapSize = 1;
    config.m_bDirectionalShadowBlur = true;
    config.m_bDirectionalHardwareShadow = true;
    config.m_iMaxAnisotropy = 4;
    config.m_iMipMapSkip = 2;
    config.m_iGroundQuality = 2;
    config.m_iLightQuality = 0;
    config.m_bOutlineBlur = false;
    config.m_bVSync = true;
    config.m_iGraphicPreset = 1;
    config.m_bSSAO = true;
    config.m_bGlow = false;
    config.m_bBloom = false;
    config.m_bFXAA = true;
    config.m_fGamma = 0.25f;
    // Both flags are set together on purpose. With a change marked but no confirmation needed,
    // loading would replace 1600 x 900 by the last size of 1920 x 1200 and clear the flags.
    config.m_bResolutionChanged = true;
    config.m_bResolutionChangeNeedsConfirmation = true;
    config.m_iLastWidth = 1920;
    config.m_iLastHeight = 1200;
    config.m_bMouseScroll = false;
    std::snprintf(config.m_szLanguage, sizeof(config.m_szLanguage), "de");
    config.m_iSoundDevice = 2;
    // The volumes are multiples of 1/8, which floats hold exactly and which the six decimals of
    // the file can express, as in 0.125000. Each is different, so swapped channels would be
    // noticed.
    config.m_fMusicVolume = 0.125f;
    config.m_fAmbientVolume = 0.25f;
    config.m_fEffectsVolume = 0.375f;
    config.m_fVoiceVolume = 0.5f;
    config.m_fInterfaceVolume = 0.625f;
    config.m_fMasterVolume = 0.75f;
    for (int i = 0; i < CConfig::kPresetCount; ++i)
    {
        CGraphicPreset& preset = config.m_aPresets[i];
        // The five flags follow different patterns over the presets, so a mix-up between them
        // shows. For i = 2 the preset is shadow 2, texture 3, glow, no bloom, SSAO, no FXAA,
        // anisotropy 4, ground 2, light 2 and outline blur.
        preset = CGraphicPreset{i, i + 1, i % 2 == 0, i % 2 == 1, i == 2, i == 3, 2 * i, i, 4 - i, i != 4};
    }
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        // Covers the ways an action can be bound. Action 4 has only a secondary key (4), action 3
        // only a primary one (103), and action 5 has both (105 and 5). No action loses both, as 4
        // is not a multiple of 3.
        config.m_aPrimaryKeys[i] = i == 4 ? 144 : 100 + i;
        config.m_aSecondaryKeys[i] = i % 3 == 0 ? 144 : i;
    }
    ASSERT_TRUE(config.Save());
    // After a successful save the intermediate file is gone; only Config.xml remains.
    EXPECT_FALSE(std::filesystem::exists(UserFile() + ".new"));

    // The second record reads what the first one saved. The saved file carries the template's
    // revision, so it is not rebuilt on the way.
    const CConfig loaded{DisplayInfo{}};
    EXPECT_EQ(loaded.m_iWidth, 1600);
    EXPECT_EQ(loaded.m_iHeight, 900);
    EXPECT_EQ(loaded.m_iBitsPerPixel, 16);
    EXPECT_TRUE(loaded.m_bFullScreen);
    EXPECT_FALSE(loaded.m_bUsePresets);
    // Without presets the qualities are not read back; the detailed settings are.
    EXPECT_EQ(loaded.m_iShadowQuality, 3);
    EXPECT_EQ(loaded.m_iTextureQuality, 2);
    EXPECT_EQ(loaded.m_iOmniShadowFiltering, 1);
    EXPECT_EQ(loaded.m_iOmniShadowMapSize, 3);
    EXPECT_EQ(loaded.m_iOmniShadowNumber, 7);
    EXPECT_TRUE(loaded.m_bOmniHardwareShadow);
    EXPECT_EQ(loaded.m_iDirectionalShadowFiltering, 0);
    EXPECT_EQ(loaded.m_iDirectionalShadowMapSize, 1);
    EXPECT_TRUE(loaded.m_bDirectionalShadowBlur);
    EXPECT_TRUE(loaded.m_bDirectionalHardwareShadow);
    EXPECT_EQ(loaded.m_iMaxAnisotropy, 4);
    EXPECT_EQ(loaded.m_iMipMapSkip, 2);
    EXPECT_EQ(loaded.m_iGroundQuality, 2);
    EXPECT_EQ(loaded.m_iLightQuality, 0);
    EXPECT_FALSE(loaded.m_bOutlineBlur);
    EXPECT_TRUE(loaded.m_bVSync);
    EXPECT_EQ(loaded.m_iGraphicPreset, 1);
    EXPECT_TRUE(loaded.m_bSSAO);
    EXPECT_FALSE(loaded.m_bGlow);
    EXPECT_FALSE(loaded.m_bBloom);
    EXPECT_TRUE(loaded.m_bFXAA);
    EXPECT_FLOAT_EQ(loaded.m_fGamma, 0.25f);
    EXPECT_TRUE(loaded.m_bResolutionChanged);
    EXPECT_TRUE(loaded.m_bResolutionChangeNeedsConfirmation);
    EXPECT_EQ(loaded.m_iLastWidth, 1920);
    EXPECT_EQ(loaded.m_iLastHeight, 1200);
    EXPECT_FALSE(loaded.m_bMouseScroll);
    EXPECT_STREQ(loaded.m_szLanguage, "de");
    EXPECT_EQ(loaded.m_iSoundDevice, 2);
    EXPECT_FLOAT_EQ(loaded.m_fMusicVolume, 0.125f);
    EXPECT_FLOAT_EQ(loaded.m_fAmbientVolume, 0.25f);
    EXPECT_FLOAT_EQ(loaded.m_fEffectsVolume, 0.375f);
    EXPECT_FLOAT_EQ(loaded.m_fVoiceVolume, 0.5f);
    // This field was never set above. It takes the 0.5 that was saved for the voices.
    EXPECT_FLOAT_EQ(loaded.m_fSecondVoiceVolume, 0.5f);
    EXPECT_FLOAT_EQ(loaded.m_fInterfaceVolume, 0.625f);
    EXPECT_FLOAT_EQ(loaded.m_fMasterVolume, 0.75f);
    for (int i = 0; i < CConfig::kPresetCount; ++i)
    {
        const CGraphicPreset& preset = loaded.m_aPresets[i];
        EXPECT_EQ(preset.m_iShadowQuality, i);
        EXPECT_EQ(preset.m_iTextureQuality, i + 1);
        EXPECT_EQ(preset.m_bGlow, i % 2 == 0);
        EXPECT_EQ(preset.m_bBloom, i % 2 == 1);
        EXPECT_EQ(preset.m_bSSAO, i == 2);
        EXPECT_EQ(preset.m_bFXAA, i == 3);
        EXPECT_EQ(preset.m_iMaxAnisotropy, 2 * i);
        EXPECT_EQ(preset.m_iGroundQuality, i);
        EXPECT_EQ(preset.m_iLightQuality, 4 - i);
        EXPECT_EQ(preset.m_bOutlineBlur, i != 4);
    }
    // Compared with the record that was saved, so unbound keys (144) must come back as unbound and
    // not as the defaults of their action.
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        EXPECT_EQ(loaded.m_aPrimaryKeys[i], config.m_aPrimaryKeys[i]) << i;
        EXPECT_EQ(loaded.m_aSecondaryKeys[i], config.m_aSecondaryKeys[i]) << i;
    }
}

TEST_F(ConfigTest, DefaultsRoundTripThroughSave)
{
    // A bare template again, so that the record to be saved holds the built-in defaults.
    WriteTemplate("<Config revision=\"2\"/>");
    const CConfig defaults{DisplayInfo{}};
    // Replaces the bare user file made by the constructor with one that lists the settings in
    // full.
    ASSERT_TRUE(defaults.Save());
    const std::string first = ReadFile(UserFile());

    // Everything written is read back: writing the loaded record again gives the same bytes.
    Common::CAssertCapture asserts;
    // The saved file now has a preset list, so the assert about missing presets, raised for the
    // bare file, must not come again.
    const CConfig loaded{DisplayInfo{}};
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_TRUE(loaded.Save());
    // Comparing the bytes of the second save covers each written element at once, without naming
    // it.
    EXPECT_EQ(ReadFile(UserFile()), first);
    EXPECT_STREQ(loaded.m_szLanguage, "wk");
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        EXPECT_EQ(loaded.m_aPrimaryKeys[i], kDefaultKeys[i][0]) << CConfig::GetActionName(i);
        EXPECT_EQ(loaded.m_aSecondaryKeys[i], kDefaultKeys[i][1]) << CConfig::GetActionName(i);
    }
    // The preset default of 1 survives as well, though the settings' own anisotropy is 8.
    EXPECT_EQ(loaded.m_aPresets[2].m_iMaxAnisotropy, 1);
}

TEST_F(ConfigTest, FailedSaveKeepsTheUserFile)
{
    WriteTemplate(kSampleTemplate);
    CConfig config{DisplayInfo{}};
    // The file exists already: the constructor made it from the template.
    const std::string before = ReadFile(UserFile());
    std::filesystem::create_directories(UserFile() + ".new");
    // Without a change, a save that went through could leave the same width in the file and be
    // harder to notice.
    config.m_iWidth = 1600;
    Common::CLogCapture log;
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(log.Contains("Cannot write " + UserFile()));
    EXPECT_EQ(ReadFile(UserFile()), before);
}

// Pins the exact names and order of the elements, so an added, renamed or moved setting must be
// entered here too.
TEST_F(ConfigTest, SaveWritesTheLayoutInOrder)
{
    WriteTemplate(kSampleTemplate);
    CConfig config{DisplayInfo{}};
    // This flag has no element in the list expected below, so setting it shows that it is not part
    // of the saved file.
    config.m_bToneMapping = true;
    config.m_fMasterVolume = 0.25f;
    config.m_fGamma = 0.5f;
    // Chat loses both keys and RotateLeft keeps only its secondary one, the two cases checked
    // further down.
    config.m_aPrimaryKeys[CConfig::ACTION_CHAT] = 144;
    config.m_aSecondaryKeys[CConfig::ACTION_CHAT] = 144;
    config.m_aPrimaryKeys[CConfig::ACTION_ROTATE_LEFT] = 144;
    config.m_aSecondaryKeys[CConfig::ACTION_ROTATE_LEFT] = 20;
    ASSERT_TRUE(config.Save());

    TiXmlDocument user = ReadUserDocument();
    const TiXmlElement* root = user.FirstChildElement("Config");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("revision"), "1");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Resolution", "GraphicPresetsList", "Lang",
                                                          "Shortcuts", "Other", "Sound"}));
    EXPECT_EQ(ChildNames(root->FirstChildElement("Resolution")),
              (std::vector<std::string>{"Width",
                                        "Height",
                                        "bpp",
                                        "UsePresets",
                                        "ShadowQuality",
                                        "TextureQuality",
                                        "OmniShadowFiltering",
                                        "OmniShadowMapSize",
                                        "OmniShadowNumber",
                                        "UseOmniHardwareShadow",
                                        "DirectionalShadowFiltering",
                                        "DirectionalShadowMapSize",
                                        "UseDirectionalShadowBlur",
                                        "UseDirectionalHardwareShadow",
                                        "Glow",
                                        "Bloom",
                                        "SSAO",
                                        "FXAA",
                                        "Gamma",
                                        "MaxAnisotropy",
                                        "MipMapSkip",
                                        "GroundQuality",
                                        "LightQuality",
                                        "UseOutlineBlur",
                                        "VSync",
                                        "Fullscreen",
                                        "GraphicPresets",
                                        "IsResolutionChanged",
                                        "ResolutionChangeNeedsConfirmation",
                                        "LastWidth",
                                        "LastHeight"}));
    // Floats are written with six decimals.
    EXPECT_STREQ(Text(root->FirstChildElement("Resolution"), "Gamma"), "0.500000");
    EXPECT_STREQ(Text(root->FirstChildElement("Resolution"), "UsePresets"), "true");
    EXPECT_EQ(ChildNames(root->FirstChildElement("GraphicPresetsList")),
              (std::vector<std::string>{"VeryLow", "Low", "Medium", "High", "VeryHigh"}));
    EXPECT_EQ(ChildNames(root->FirstChildElement("GraphicPresetsList")->FirstChildElement("Medium")),
              (std::vector<std::string>{"ShadowQuality", "TextureQuality", "Glow", "Bloom", "SSAO", "FXAA",
                                        "MaxAnisotropy", "GroundQuality", "LightQuality", "UseOutlineBlur"}));
    EXPECT_STREQ(Text(root, "Lang"), "en");

    // Actions without any key get no element; a missing key gets no attribute.
    const TiXmlElement* shortcuts = root->FirstChildElement("Shortcuts");
    // Twenty of the 22 actions appear. Chat was unbound above, and RotateRight has no key to begin
    // with.
    EXPECT_EQ(ChildNames(shortcuts),
              (std::vector<std::string>{"Left",     "Up",        "Right",       "Down",     "RotateLeft",
                                        "Squad1",   "Squad2",    "Squad3",      "Squad4",   "Squad5",
                                        "Avatar",   "Objective", "DungeonZone", "WorldMap", "SkillTree",
                                        "TechTree", "Squads",    "BuildToggle", "ShowHP",   "SkipText"}));
    const TiXmlElement* rotate = shortcuts->FirstChildElement("RotateLeft");
    EXPECT_EQ(rotate->Attribute("value1"), nullptr);
    EXPECT_STREQ(rotate->Attribute("value2"), "20");
    EXPECT_STREQ(shortcuts->FirstChildElement("Left")->Attribute("value1"), "103");
    EXPECT_STREQ(shortcuts->FirstChildElement("Left")->Attribute("value2"), "10");
    // Objective has the keys 36 and none, so only value1 is written.
    EXPECT_EQ(shortcuts->FirstChildElement("Objective")->Attribute("value2"), nullptr);

    EXPECT_STREQ(Text(root->FirstChildElement("Other"), "MouseScroll"), "true");
    const TiXmlElement* sound = root->FirstChildElement("Sound");
    // One "Voices" element stands for both voice volumes; there is none for the second.
    EXPECT_EQ(ChildNames(sound),
              (std::vector<std::string>{"Device", "Music", "Ambient", "Effects", "Voices", "UI", "Master"}));
    EXPECT_STREQ(sound->FirstChildElement("Device")->Attribute("value"), "0");
    EXPECT_STREQ(sound->FirstChildElement("Master")->Attribute("value"), "0.250000");
    EXPECT_STREQ(sound->FirstChildElement("Voices")->Attribute("value"), "0.900000");
}

TEST_F(ConfigTest, PresetsDecideWhichQualitiesAreRead)
{
    WriteTemplate(kSampleTemplate);
    // These values contradict each other on purpose. Quality 1 would give 4 omni shadows, not 7,
    // and texture quality 0 would give a MipMapSkip of 2, not 1, so the result tells which of the
    // two was used.
    const char* keys = "<ShadowQuality>1</ShadowQuality><TextureQuality>0</TextureQuality>"
                       "<MipMapSkip>1</MipMapSkip><OmniShadowNumber>7</OmniShadowNumber>";
    // With presets on, shadow quality 1 sets the omni number to 4 and texture quality 0 sets
    // MipMapSkip to 2 - 0 = 2. With presets off, the file's 1 and 7 are taken and the qualities
    // keep their defaults of 3 and 2. "TRUE" shows that the case of the letters does not matter.
    const struct
    {
        const char* usePresets;
        int32_t shadow;
        int32_t texture;
        int32_t mipMapSkip;
        int32_t omniNumber;
    } cases[] = {
        // With presets the qualities are read and applied; MipMapSkip and the details are not read.
        {"true", 1, 0, 2, 4},
        {"TRUE", 1, 0, 2, 4},
        // Without presets the details and MipMapSkip are read; the qualities are not.
        {"false", 3, 2, 1, 7},
    };
    for (const auto& c : cases)
    {
        WriteUserFile(std::string("<Config revision=\"1\"><GraphicPresetsList/><Resolution><UsePresets>") +
                      c.usePresets + "</UsePresets>" + keys + "</Resolution></Config>");
        const CConfig config{DisplayInfo{}};
        EXPECT_EQ(config.m_iShadowQuality, c.shadow) << c.usePresets;
        EXPECT_EQ(config.m_iTextureQuality, c.texture) << c.usePresets;
        EXPECT_EQ(config.m_iMipMapSkip, c.mipMapSkip) << c.usePresets;
        EXPECT_EQ(config.m_iOmniShadowNumber, c.omniNumber) << c.usePresets;
    }
}

TEST_F(ConfigTest, ShortcutsAndLanguageFromTheFile)
{
    WriteTemplate(kSampleTemplate);
    WriteUserFile("<Config revision=\"1\"><GraphicPresetsList/><Lang>english</Lang><Shortcuts>"
                  "<Left value1=\"20\"/>"                  // value2 missing: no key
                  "<Up value1=\"145\" value2=\"-1\"/>"     // outside 0..144: ignored
                  "<Right value1=\"abc\" value2=\"144\"/>" // not a number: ignored; 144 unbinds
                  "<Chat value1=\"0\" value2=\"144\"/>"
                  "</Shortcuts><Other><MouseScroll>False</MouseScroll></Other>"
                  "<Sound><Device value=\"3\"/><Voices value=\"0.5\"/><UI/></Sound></Config>");
    const CConfig config{DisplayInfo{}};
    // The longer word in the file ends up as the two-letter code.
    EXPECT_STREQ(config.m_szLanguage, "en");
    // A missing attribute and an ignored one differ. Left has an element without value2, so its
    // default secondary key 10 is dropped. Both values of Up are out of range, so the defaults 105
    // and 32 stay. Right keeps its default 104 but loses 13 through the explicit 144. Key 0 of
    // Chat is a valid key. Down and SkipText have no element and keep their defaults.
    const struct
    {
        int action;
        int32_t primary;
        int32_t secondary;
    } cases[] = {
        {CConfig::ACTION_LEFT, 20, 144},   {CConfig::ACTION_UP, 105, 32},
        {CConfig::ACTION_RIGHT, 104, 144}, {CConfig::ACTION_CHAT, 0, 144},
        {CConfig::ACTION_DOWN, 106, 28},   {CConfig::ACTION_SKIP_TEXT, 61, 144},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(config.m_aPrimaryKeys[c.action], c.primary) << CConfig::GetActionName(c.action);
        EXPECT_EQ(config.m_aSecondaryKeys[c.action], c.secondary) << CConfig::GetActionName(c.action);
    }
    // Written as "False" in the file, so booleans are read without regard to case here as well.
    EXPECT_FALSE(config.m_bMouseScroll);
    EXPECT_EQ(config.m_iSoundDevice, 3);
    EXPECT_FLOAT_EQ(config.m_fVoiceVolume, 0.5f);
    EXPECT_FLOAT_EQ(config.m_fSecondVoiceVolume, 0.5f);
    // An element without a value, like "UI" here, and a missing element, like "Music", both give a
    // volume of zero.
    EXPECT_EQ(config.m_fInterfaceVolume, 0.0f);
    EXPECT_EQ(config.m_fMusicVolume, 0.0f);
}

TEST_F(ConfigTest, ResolutionChangeWithoutConfirmationTakesTheLastSize)
{
    WriteTemplate(kSampleTemplate);
    // Each case marks a change from 1280 x 720 to 1920 x 1080. If no confirmation is needed, the
    // last size is taken and both flags are cleared. If it still is, the size and both flags stay
    // as they were in the file.
    const struct
    {
        const char* needsConfirmation;
        int32_t width;
        bool changed;
    } cases[] = {{"false", 1920, false}, {"true", 1280, true}};
    for (const auto& c : cases)
    {
        WriteUserFile(
            std::string("<Config revision=\"1\"><GraphicPresetsList/><Resolution><Width>1280</Width>"
                        "<Height>720</Height><IsResolutionChanged>true</IsResolutionChanged>"
                        "<ResolutionChangeNeedsConfirmation>") +
            c.needsConfirmation +
            "</ResolutionChangeNeedsConfirmation><LastWidth>1920</LastWidth><LastHeight>1080</LastHeight>"
            "</Resolution></Config>");
        const CConfig config{DisplayInfo{}};
        EXPECT_EQ(config.m_iWidth, c.width) << c.needsConfirmation;
        // The flag selects the expected height too: 720 while the change is still pending, 1080
        // once the last size has been taken.
        EXPECT_EQ(config.m_iHeight, c.changed ? 720 : 1080) << c.needsConfirmation;
        EXPECT_EQ(config.m_bResolutionChanged, c.changed);
        EXPECT_EQ(config.m_bResolutionChangeNeedsConfirmation, c.changed);
    }
}

TEST_F(ConfigTest, OfferedModesAtStartUp)
{
    WriteTemplate(kSampleTemplate);
    WriteUserFile("<Config revision=\"1\"><GraphicPresetsList/><Resolution><Width>1024</Width>"
                  "<Height>768</Height></Resolution></Config>");
    // The screen's ratio of 2560 : 1080 is none of the usual ones, so its mode can only be offered
    // because it equals the screen size.
    DisplayInfo display;
    display.screenWidth = 2560;
    display.screenHeight = 1080;
    display.modes = {
        Mode(1920, 1080),     Mode(1280, 720),          Mode(1024, 768), // too small
        Mode(2560, 1080), // the screen size, whatever its ratio
        Mode(1680, 1050),     Mode(1600, 1200),         Mode(1280, 1024), // 5:4 is not offered
        Mode(1920, 1080, 16), Mode(1920, 1080, 32, 75), Mode(1920, 1080, 32, 60, 1),
        Mode(1280, 720), // equal sizes are not merged
    };
    // Starts before the construction, which is when the modes are examined and logged.
    Common::CLogCapture log;
    const CConfig config{display};
    // The list is sorted by width and then height, though the modes came in mixed order. 1920 x
    // 1080 appears once out of four: the variants with 16 bits, 75 Hz and another fixed output are
    // dropped. 1280 x 720 appears twice because it was given twice.
    EXPECT_EQ(Offered(config),
              (std::vector<std::pair<int, int>>{
                  {1280, 720}, {1280, 720}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {2560, 1080}}));
    EXPECT_TRUE(log.Contains("rez = 1920x1080x32bpp refresh=60, dmdfo = 0"));
    // A mode that is turned down leaves no line in the log.
    EXPECT_FALSE(log.Contains("rez = 1280x1024"));
    // The configured 1024 x 768 is not offered: the smallest offered size is taken.
    EXPECT_EQ(config.m_iWidth, 1280);
    EXPECT_EQ(config.m_iHeight, 720);
}

TEST_F(ConfigTest, ResolutionListFromTheRenderer)
{
    WriteTemplate(kSampleTemplate);
    CConfig config{DisplayInfo{}};
    Common::CLogCapture log;
    // Unlike at start-up, depth and refresh rate do not matter here: 1920 x 1200 at 16 bits and 75
    // Hz is offered next to the one at 32 bits and 60 Hz. 1280 x 719 is one line too low, and 2560
    // x 1080 has a ratio that is not offered and is not the screen size in this test.
    config.BuildResolutionList({Mode(1920, 1200, 16, 75), Mode(1280, 960), Mode(2560, 1080), Mode(1280, 720),
                                Mode(1280, 719), Mode(1920, 1200, 32, 60)});
    EXPECT_EQ(Offered(config),
              (std::vector<std::pair<int, int>>{{1280, 720}, {1280, 960}, {1920, 1200}, {1920, 1200}}));
    // The log follows the order of the input while the list is sorted, and its lines are shorter
    // than those at start-up, without depth and refresh rate.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"rez = 1920x1200", "rez = 1280x960", "rez = 1280x720",
                                                     "rez = 1920x1200"}));
}

// Checks the tables that turn one quality level into detailed settings. ApplyShadowQuality and
// ApplyTextureQuality read the quality from the record and write the details into the same record.
TEST_F(ConfigTest, ShadowAndTextureQualityTables)
{
    WriteTemplate(kSampleTemplate);
    CConfig config{DisplayInfo{}};
    // One row for each level from 0 to 4. The top level is not simply more of the same: it turns
    // on hardware shadows and the directional blur and sets both filterings to 0.
    const struct
    {
        int32_t quality;
        int32_t omniFiltering, omniSize, omniNumber;
        bool omniHardware;
        int32_t directionalFiltering, directionalSize;
        bool directionalBlur, directionalHardware;
    } shadows[] = {
        {0, 0, 0, 0, false, 1, 1, false, false}, {1, 0, 1, 4, false, 1, 1, false, false},
        {2, 2, 1, 5, false, 2, 2, false, false}, {3, 2, 2, 10, false, 2, 3, false, false},
        {4, 0, 3, 10, true, 0, 3, true, true},
    };
    // The rows run on the same record one after another, so each has to overwrite what the row
    // before it left behind.
    for (const auto& row : shadows)
    {
        config.m_iShadowQuality = row.quality;
        config.ApplyShadowQuality();
        EXPECT_EQ(config.m_iOmniShadowFiltering, row.omniFiltering) << row.quality;
        EXPECT_EQ(config.m_iOmniShadowMapSize, row.omniSize) << row.quality;
        EXPECT_EQ(config.m_iOmniShadowNumber, row.omniNumber) << row.quality;
        EXPECT_EQ(config.m_bOmniHardwareShadow, row.omniHardware) << row.quality;
        EXPECT_EQ(config.m_iDirectionalShadowFiltering, row.directionalFiltering) << row.quality;
        EXPECT_EQ(config.m_iDirectionalShadowMapSize, row.directionalSize) << row.quality;
        EXPECT_EQ(config.m_bDirectionalShadowBlur, row.directionalBlur) << row.quality;
        EXPECT_EQ(config.m_bDirectionalHardwareShadow, row.directionalHardware) << row.quality;
    }
    for (const int32_t quality : {0, 1, 2})
    {
        config.m_iTextureQuality = quality;
        config.ApplyTextureQuality();
        // Higher texture quality skips fewer mipmaps: quality 0 skips 2, quality 1 skips 1 and
        // quality 2 skips none.
        EXPECT_EQ(config.m_iMipMapSkip, 2 - quality);
    }

    // Values outside the tables change nothing.
    Common::CAssertCapture asserts;
    // -1 lies below both tables. 5 is the first level past the shadow table and well past the
    // texture table, which ends at 2.
    for (const int32_t quality : {-1, 5})
    {
        config.m_iShadowQuality = quality;
        config.ApplyShadowQuality();
        config.m_iTextureQuality = quality;
        config.ApplyTextureQuality();
    }
    // These are the results of the last valid levels, shadow 4 and texture 2, which the invalid
    // ones must leave in place.
    EXPECT_EQ(config.m_iOmniShadowNumber, 10);
    EXPECT_TRUE(config.m_bDirectionalHardwareShadow);
    EXPECT_EQ(config.m_iMipMapSkip, 0);
    // Two rounds with two calls each give four messages, in the order of the calls.
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{
                                      "Wrong shadow quality parameter", "Wrong texture quality parameter",
                                      "Wrong shadow quality parameter", "Wrong texture quality parameter"}));
}

TEST(ConfigUserFolder, DataHomeFromTheEnvironment)
{
    // An absolute XDG_DATA_HOME is used as it is. A relative, empty or unset one is passed over in
    // favour of .local/share below HOME, as the XDG base directory rules ask. Without HOME as
    // well, the current folder remains.
    const struct
    {
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/xdg", "/home/player", "/tmp/xdg"},
        {"relative/xdg", "/home/player", "/home/player/.local/share"},
        {"", "/home/player", "/home/player/.local/share"},
        {nullptr, "/home/player", "/home/player/.local/share"},
        {nullptr, nullptr, "."},
    };
    for (const auto& c : cases)
    {
        // Both guards live for one round only, so the variables of one case do not reach into the
        // next.
        const CEnvGuard dataHome("XDG_DATA_HOME", c.dataHome);
        const CEnvGuard home("HOME", c.home);
        EXPECT_EQ(CConfig::FindDataHome(), c.expected) << (c.dataHome ? c.dataHome : "null");
    }
}

// Checks the shipped template itself, without a CConfig, since the other tests rely on its
// content.
TEST(ConfigSample, TemplateCarriesItsRevision)
{
    TiXmlDocument document;
    document.Parse(kSampleTemplate.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.FirstChildElement("Config");
    ASSERT_NE(root, nullptr);
    int revision = 0;
    EXPECT_EQ(root->QueryIntAttribute("revision", &revision), TIXML_SUCCESS);
    // User files without a revision or with revision 0 can only count as older if the template's
    // own is at least 1.
    EXPECT_GE(revision, 1);
    // The same names in the same order as CConfig::GetPresetName gives them for 0 to 4.
    EXPECT_EQ(ChildNames(root->FirstChildElement("GraphicPresetsList")),
              (std::vector<std::string>{"VeryLow", "Low", "Medium", "High", "VeryHigh"}));
    // The template must also be present in the data folder of the build, not just among the
    // sources.
    EXPECT_TRUE(std::filesystem::exists(VORLUND_BINARY_DIR "/data/config.xml"));
}
