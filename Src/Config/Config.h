// CConfig: the one configuration record of the program, read from the user's "Config.xml" in
// the user folder "Vorlund" (under the Linux data home) and written back by Save. It also makes
// the user folder with its "Lua", "Save" and "Replay" folders and the start-up script, and lists
// the display modes worth offering. Every value is a plain field read by its users.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Utils/Array.h"
#include "Common/Utils/Pair.h"
#include "Platform/Window/DisplayModes.h"

class TiXmlDocument;
class TiXmlElement;

namespace Gnar
{
// The settings one graphic preset stands for.
struct CGraphicPreset
{
    int32_t m_iShadowQuality = 0;
    int32_t m_iTextureQuality = 0;
    bool m_bGlow = false;
    bool m_bBloom = false;
    bool m_bSSAO = false;
    bool m_bFXAA = false;
    int32_t m_iMaxAnisotropy = 1;
    int32_t m_iGroundQuality = 0;
    int32_t m_iLightQuality = 0;
    bool m_bOutlineBlur = false;
};

class CConfig
{
public:
    static constexpr int kFolderSize = 512;
    static constexpr int kPresetCount = 5;
    static constexpr int kActionCount = 22;
    // The key code of "no key"; configured codes lie in 0..144.
    static constexpr int32_t kNoKey = 144;

    // The configurable actions, by index.
    enum EAction
    {
        ACTION_LEFT,
        ACTION_UP,
        ACTION_RIGHT,
        ACTION_DOWN,
        ACTION_ROTATE_LEFT,
        ACTION_ROTATE_RIGHT,
        ACTION_SQUAD1,
        ACTION_SQUAD2,
        ACTION_SQUAD3,
        ACTION_SQUAD4,
        ACTION_SQUAD5,
        ACTION_AVATAR,
        ACTION_CHAT,
        ACTION_OBJECTIVE,
        ACTION_DUNGEON_ZONE,
        ACTION_WORLD_MAP,
        ACTION_SKILL_TREE,
        ACTION_TECH_TREE,
        ACTION_SQUADS,
        ACTION_BUILD_TOGGLE,
        ACTION_SHOW_HP,
        ACTION_SKIP_TEXT
    };

    // The record, built and loaded on first use.
    static CConfig& GetInstance();

    // Builds and loads the record against the display modes of the primary display.
    CConfig();
    // Builds and loads the record against the given display (tests, headless runs).
    explicit CConfig(const Platform::DisplayInfo& display);

    // The whole loading sequence: user folder, user file from the template, folders, defaults,
    // display modes, then every setting of the user file.
    void Load();
    // Writes the record to "Config.xml" in the user folder; a crash mid-write keeps the old file.
    bool Save() const;
    // Rebuilds the offered resolutions from display modes (at the end of start-up).
    void BuildResolutionList(const std::vector<Platform::DisplayMode>& modes);
    void BuildResolutionList();
    // Turn the shadow and the texture quality into their detailed settings.
    void ApplyShadowQuality();
    void ApplyTextureQuality();
    // Creates the "Lua", "Save" and "Replay" folders and the start-up script "Lua/Init.lua".
    bool CreateUserFolders();

    static const char* GetActionName(int action);
    static const char* GetPresetName(int preset);
    // The folder holding the user folder: $XDG_DATA_HOME, else $HOME/.local/share.
    static std::string FindDataHome();
    // The bytes of a new start-up script.
    static const char* GetStartupScript();
    std::string GetUserFilePath() const;

    char m_szUserFolder[kFolderSize] = {};
    char m_szSaveFolder[kFolderSize] = {};
    char m_szReplayFolder[kFolderSize] = {};
    int32_t m_iTemplateRevision = 0;
    int32_t m_iWidth = 1280;
    int32_t m_iHeight = 720;
    int32_t m_iBitsPerPixel = 32;
    bool m_bFullScreen = false;
    Common::TArray<Common::CPair<int, int>> m_aResolutions;
    bool m_bUsePresets = true;
    int32_t m_iShadowQuality = 3;
    int32_t m_iTextureQuality = 2;
    int32_t m_iOmniShadowFiltering = 2;
    int32_t m_iOmniShadowMapSize = 2;
    int32_t m_iOmniShadowNumber = 10;
    bool m_bOmniHardwareShadow = false;
    int32_t m_iDirectionalShadowFiltering = 2;
    int32_t m_iDirectionalShadowMapSize = 3;
    bool m_bDirectionalShadowBlur = false;
    bool m_bDirectionalHardwareShadow = false;
    int32_t m_iMaxAnisotropy = 8;
    int32_t m_iMipMapSkip = 0;
    int32_t m_iGroundQuality = 1;
    int32_t m_iLightQuality = 1;
    bool m_bOutlineBlur = true;
    bool m_bVSync = false;
    // One past the last preset: the settings are the user's own.
    int32_t m_iGraphicPreset = 5;
    CGraphicPreset m_aPresets[kPresetCount];
    bool m_bSSAO = false;
    bool m_bGlow = true;
    bool m_bBloom = true;
    bool m_bFXAA = false;
    float m_fGamma = 0.5f;
    bool m_bToneMapping = false;
    bool m_bResolutionChanged = false;
    bool m_bResolutionChangeNeedsConfirmation = false;
    int32_t m_iLastWidth = 1280;
    int32_t m_iLastHeight = 720;
    bool m_bMouseScroll = true;
    char m_szLanguage[3] = {};
    int32_t m_iSoundDevice = 0;
    float m_fMusicVolume = 0.0f;
    float m_fAmbientVolume = 0.0f;
    float m_fEffectsVolume = 0.0f;
    float m_fSecondVoiceVolume = 0.0f;
    float m_fVoiceVolume = 0.0f;
    float m_fInterfaceVolume = 0.0f;
    float m_fMasterVolume = 0.0f;
    int32_t m_aPrimaryKeys[kActionCount] = {};
    int32_t m_aSecondaryKeys[kActionCount] = {};

private:
    bool WriteFromTemplate(const TiXmlDocument* oldDocument) const;
    void SetDefaults();
    void ListDisplayModes();
    void ReadUserFile();
    void ReadResolution(const TiXmlElement& resolution);
    void ReadPresets(const TiXmlElement* list);
    void ReadShortcuts(const TiXmlElement& shortcuts);
    void ReadSound(const TiXmlElement& sound);
    void SetFolders();

    Platform::DisplayInfo m_display;
};
} // namespace Gnar
