// CConfig: the configuration record, its file "Config.xml" and the user folders.
#include "Src/Config/Config.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Common/Utils/StringBuffer.h"

namespace Gnar
{
namespace
{
// Indexed by action number, in step with kDefaultKeys. The names are also the element names under
// "Shortcuts" that ReadShortcuts looks up and Save writes, so renaming one makes saved keys for
// that action go unread.
const char* const kActionNames[CConfig::kActionCount] = {
    "Left",      "Up",       "Right",  "Down",        "RotateLeft", "RotateRight", "Squad1",      "Squad2",
    "Squad3",    "Squad4",   "Squad5", "Avatar",      "Chat",       "Objective",   "DungeonZone", "WorldMap",
    "SkillTree", "TechTree", "Squads", "BuildToggle", "ShowHP",     "SkipText"};

constexpr int32_t kNo = CConfig::kNoKey;
// One row per entry of kActionNames, primary key first, then secondary: row 0, "Left", gets 103
// and 10. Codes may repeat between actions, as "Squad1" and "Avatar" both start on 1.
const int32_t kDefaultKeys[CConfig::kActionCount][2] = {
    {103, 10}, {105, 32}, {104, 13}, {106, 28}, {kNo, kNo}, {kNo, kNo}, {1, kNo}, {2, kNo},
    {3, kNo},  {4, kNo},  {5, kNo},  {1, kNo},  {kNo, kNo}, {36, kNo},  {37, 11}, {38, kNo},
    {39, kNo}, {40, kNo}, {41, kNo}, {73, 74},  {71, kNo},  {61, kNo}};

// Element names under "GraphicPresetsList", in the order of m_aPresets; ReadPresets and Save pair
// the two by index.
const char* const kPresetNames[CConfig::kPresetCount] = {"VeryLow", "Low", "Medium", "High", "VeryHigh"};

// The 22 bytes of a new start-up script.
const char kStartupScript[] = "function PreInit()\nend";

// ---- reading values: a missing or unreadable value keeps the current one ----

const char* ChildText(const TiXmlElement& parent, const char* name)
{
    // The result tells a missing element (null) from one without text (""). ReadUserFile relies on
    // this to fill in a language when "Lang" is absent but accept an empty one.
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        return nullptr;
    // TinyXML gives null here when the first child of the element is not text, for instance when
    // the element is empty.
    const char* text = child->GetText();
    return text ? text : "";
}

// Writes to value on success alone, so callers can pass a member holding its default and ignore
// the result. Blanks after the number are accepted, other trailing characters are not: "12 " gives
// 12, "12px" fails.
bool ParseInt(const char* text, int32_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a leftover error
    // from an earlier call would make a good number fail.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    // Where long has 64 bits, 3000000000 parses without an error; the explicit range check keeps
    // it from being cut down to an unrelated int32_t.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = int32_t(parsed);
    return true;
}

// Follows the contract of ParseInt: value changes on success alone.
bool ParseFloat(const char* text, float& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text, &end);
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    // strtof accepts words such as "inf" and "nan"; the finite check keeps them out of the
    // settings.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

void ReadInt(const TiXmlElement& parent, const char* name, int32_t& value)
{
    ParseInt(ChildText(parent, name), value);
}

// A present element is a definite answer: text other than "true" in any letter case, such as "1",
// "yes" or nothing, sets false. The current value survives just when the element is missing.
void ReadBool(const TiXmlElement& parent, const char* name, bool& value)
{
    const char* text = ChildText(parent, name);
    if (text)
        value = strcasecmp(text, "true") == 0;
}

void ReadFloat(const TiXmlElement& parent, const char* name, float& value)
{
    ParseFloat(ChildText(parent, name), value);
}

// The "value" attribute of an empty element; 0 when the element or the attribute is missing.
float ReadSoundValue(const TiXmlElement& sound, const char* name)
{
    const TiXmlElement* element = sound.FirstChildElement(name);
    float value = 0.0f;
    // Attribute gives null when the attribute is absent, and ParseFloat refuses null, so a missing
    // and an unreadable attribute both end at 0.
    if (element && !ParseFloat(element->Attribute("value"), value))
        value = 0.0f;
    return value;
}

// A key code from a shortcut attribute: 144 when missing, the current code when outside 0..144.
int32_t ReadKey(const TiXmlElement& action, const char* attribute, int32_t current)
{
    // A missing attribute means unbound because Save leaves out the attribute of an unbound key.
    // An action saved with "value1" alone thus reads back with no secondary key, even if
    // kDefaultKeys gives it one.
    const char* text = action.Attribute(attribute);
    if (!text)
        return CConfig::kNoKey;
    int32_t code = 0;
    // kNoKey itself is within the range, so an explicit 144 also unbinds the key.
    if (!ParseInt(text, code) || code < 0 || code > CConfig::kNoKey)
        return current;
    return code;
}

// ---- writing values ----

TiXmlElement& AddElement(TiXmlNode& parent, const char* name)
{
    // The document owns every node linked into it.
    return *parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

// Clear drops the child nodes and leaves the attributes. Null or empty text leaves the element
// without children, which ChildText later reads as "".
void SetElementText(TiXmlElement& element, const char* text)
{
    element.Clear();
    if (text && *text)
        element.LinkEndChild(new TiXmlText(text));
}

void AddText(TiXmlNode& parent, const char* name, const char* text)
{
    SetElementText(AddElement(parent, name), text);
}

void AddInt(TiXmlNode& parent, const char* name, int32_t value)
{
    AddText(parent, name, std::to_string(value).c_str());
}

// These spellings must stay in step with ReadBool, which takes "true" as true and other text as
// false.
void AddBool(TiXmlNode& parent, const char* name, bool value)
{
    AddText(parent, name, value ? "true" : "false");
}

// Gives six decimals, so 0.5 becomes "0.500000". The buffer holds the longest float: sign, 39
// digits, point and six decimals make 47 characters.
std::string FormatFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", double(value));
    return text;
}

// Sound settings are kept in a "value" attribute rather than in element text; ReadSound expects
// the same form.
void AddSoundValue(TiXmlNode& parent, const char* name, const std::string& value)
{
    AddElement(parent, name).SetAttribute("value", value.c_str());
}

// The tolerance is tight enough to refuse near misses: 1920x1080 gives 1.77778 and passes as 16:9,
// while 1366x768 gives 1.77865, about 0.0009 off, and fails. Callers check the minimum height
// first, so height is not zero here.
bool RatioIsOffered(int width, int height)
{
    const float ratio = float(width) / float(height);
    for (const float offered : {16.0f / 9.0f, 16.0f / 10.0f, 4.0f / 3.0f})
        if (std::fabs(ratio - offered) < 0.0001f)
            return true;
    return false;
}

// Sorts by width, then height, so 1280x720 comes before 1280x800. ReadResolution relies on entry 0
// being the smallest size when it needs a fallback.
void SortResolutions(Common::TArray<Common::CPair<int, int>>& resolutions)
{
    std::sort(resolutions.begin(), resolutions.end(),
              [](const auto& a, const auto& b)
              { return a.first != b.first ? a.first < b.first : a.second < b.second; });
}

// Prints the document into a new file renamed over the old one at path.
bool WriteDocument(const TiXmlDocument& document, const std::string& path)
{
    // The document is printed to memory first, so the replacing write receives the complete text
    // in one call.
    TiXmlPrinter printer;
    document.Accept(&printer);
    if (Common::WriteFileReplacing(path, printer.Str()))
        return true;
    LogMessage(LOG_POS, "Cannot write %s", path.c_str());
    return false;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as not a folder.
bool IsFolder(const char* path)
{
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

// The instance is built on the first call, and building it runs Load with its file access. Nothing
// reached from Load may call GetInstance, since re-entering the initialisation of a local static
// is undefined.
CConfig& CConfig::GetInstance()
{
    static CConfig s_config;
    return s_config;
}

// m_display has to be filled before Load runs: WriteFromTemplate takes the screen size from it and
// ListDisplayModes its modes.
CConfig::CConfig() : m_display(Platform::QueryDisplayModes())
{
    Load();
}

// Loads in the same way from display data given by the caller, without querying the platform.
CConfig::CConfig(const Platform::DisplayInfo& display) : m_display(display)
{
    Load();
}

// An index out of range gives an empty string rather than null, so the result can be used as text
// unchecked.
const char* CConfig::GetActionName(int action)
{
    return action >= 0 && action < kActionCount ? kActionNames[action] : "";
}

const char* CConfig::GetPresetName(int preset)
{
    return preset >= 0 && preset < kPresetCount ? kPresetNames[preset] : "";
}

const char* CConfig::GetStartupScript()
{
    return kStartupScript;
}

// With HOME=/home/user and no absolute XDG_DATA_HOME the result is /home/user/.local/share.
// Without either variable it is the current directory.
std::string CConfig::FindDataHome()
{
    // Relative values are not meant for the data home and are passed over.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share";
    return ".";
}

std::string CConfig::GetUserFilePath() const
{
    return std::string(m_szUserFolder) + "/Config.xml";
}

void CConfig::SetFolders()
{
    const std::string user = FindDataHome() + "/Vorlund";
    // The chain stops at the first path that does not fit, so the copies after it are not
    // attempted. Load carries on either way; the log line is the sign of it.
    const bool fits = Common::CopyBounded(m_szUserFolder, user.c_str()) &&
                      Common::CopyBounded(m_szSaveFolder, (user + "/Save").c_str()) &&
                      Common::CopyBounded(m_szReplayFolder, (user + "/Replay").c_str());
    if (!fits)
        LogMessage(LOG_POS, "User folder path too long: %s", user.c_str());
}

// The order matters. SetFolders comes first because later steps build paths from its buffers, and
// the template revision must be known before the user file is judged. SetDefaults empties the
// resolution list, so it precedes ListDisplayModes, and ReadUserFile comes last because it
// overwrites defaults and checks the chosen size against that list.
void CConfig::Load()
{
    SetFolders();

    TiXmlDocument templateDocument;
    // Stays 0 when the template cannot be loaded or has no readable revision; a user file with
    // revision 0 or higher then counts as current. Save writes this number into the user file.
    m_iTemplateRevision = 0;
    if (Common::LoadXmlDocument(templateDocument, "config.xml", Common::DATA_KIND_XML))
    {
        const TiXmlElement* root = templateDocument.FirstChildElement("Config");
        if (root)
            root->QueryIntAttribute("revision", &m_iTemplateRevision);
    }

    const std::string userFile = GetUserFilePath();
    // Opening the file separates one that is absent or cannot be opened, which gets a fresh copy
    // of the template, from one that opens but does not parse. The latter is left untouched, and
    // ReadUserFile falls back to the defaults.
    if (FILE* probe = std::fopen(userFile.c_str(), "r"))
    {
        std::fclose(probe);
        TiXmlDocument old;
        if (Common::LoadXmlFile(old, userFile.c_str()))
        {
            const TiXmlElement* root = old.FirstChildElement("Config");
            int revision = 0;
            // A file without a Config element or an integer revision counts as outdated. With
            // template revision 5, a file at 4 is rewritten, while one at 5 or 6 is kept.
            if (!root || root->QueryIntAttribute("revision", &revision) != TIXML_SUCCESS ||
                revision < m_iTemplateRevision)
                WriteFromTemplate(&old);
        }
    }
    else
    {
        WriteFromTemplate(nullptr);
    }

    CreateUserFolders();
    SetDefaults();
    ListDisplayModes();
    ReadUserFile();
}

// Sets the values that stand wherever ReadUserFile finds no usable entry, or no readable file at
// all.
void CConfig::SetDefaults()
{
    m_iWidth = 1280;
    m_iHeight = 720;
    m_iBitsPerPixel = 32;
    m_bFullScreen = false;
    m_aResolutions.Clear();
    m_bUsePresets = true;
    // The eight shadow settings below repeat row 3 of the table in ApplyShadowQuality, and a
    // mip-map skip of 0 matches texture quality 2. Keep them in step: with presets on, the file's
    // quality levels are applied just when they can be read.
    m_iShadowQuality = 3;
    m_iTextureQuality = 2;
    m_iOmniShadowFiltering = 2;
    m_iOmniShadowMapSize = 2;
    m_iOmniShadowNumber = 10;
    m_bOmniHardwareShadow = false;
    m_iDirectionalShadowFiltering = 2;
    m_iDirectionalShadowMapSize = 3;
    m_bDirectionalShadowBlur = false;
    m_bDirectionalHardwareShadow = false;
    m_iMaxAnisotropy = 8;
    m_iMipMapSkip = 0;
    m_iGroundQuality = 1;
    m_iLightQuality = 1;
    m_bOutlineBlur = true;
    m_bVSync = false;
    m_iGraphicPreset = 5;
    for (CGraphicPreset& preset : m_aPresets)
        preset = CGraphicPreset();
    m_bSSAO = false;
    m_bGlow = true;
    m_bBloom = true;
    m_bFXAA = false;
    m_fGamma = 0.5f;
    m_bToneMapping = false;
    m_bResolutionChanged = false;
    m_bResolutionChangeNeedsConfirmation = false;
    m_iLastWidth = 1280;
    m_iLastHeight = 720;
    m_bMouseScroll = true;
    // Remains empty if the user file cannot be read; the "wk" fallback applies to a readable file
    // without "Lang".
    m_szLanguage[0] = '\0';

    m_iSoundDevice = 0;
    m_fMusicVolume = m_fAmbientVolume = m_fEffectsVolume = 0.0f;
    m_fSecondVoiceVolume = m_fVoiceVolume = m_fInterfaceVolume = m_fMasterVolume = 0.0f;
    for (int i = 0; i < kActionCount; ++i)
    {
        m_aPrimaryKeys[i] = kDefaultKeys[i][0];
        m_aSecondaryKeys[i] = kDefaultKeys[i][1];
    }
}

// Adds to m_aResolutions without clearing it, so SetDefaults must have run before. Modes must be
// 60 Hz, 32 bits and at least 1280x720, with fixedOutput 0.
void CConfig::ListDisplayModes()
{
    for (const Platform::DisplayMode& mode : m_display.modes)
    {
        if (mode.refreshRate != 60 || mode.bitsPerPixel != 32 || mode.width < 1280 || mode.height < 720 ||
            mode.fixedOutput != 0)
            continue;
        // The screen's own size is let in whatever its ratio: 1366x768 is listed on a 1366x768
        // screen but dropped on a 1920x1080 one.
        const bool screenSize = mode.width == m_display.screenWidth && mode.height == m_display.screenHeight;
        if (!screenSize && !RatioIsOffered(mode.width, mode.height))
            continue;
        LogMessage(LOG_POS, "rez = %dx%dx%dbpp refresh=%d, dmdfo = %d", mode.width, mode.height,
                   mode.bitsPerPixel, mode.refreshRate, mode.fixedOutput);
        m_aResolutions.Add(Common::CPair<int, int>{mode.width, mode.height});
    }
    SortResolutions(m_aResolutions);
}

// Filters more loosely than ListDisplayModes on refresh rate, colour depth and fixedOutput, which
// are not looked at, but has no exception for the screen's own size. The chosen m_iWidth and
// m_iHeight are not checked again against the new list.
void CConfig::BuildResolutionList(const std::vector<Platform::DisplayMode>& modes)
{
    m_aResolutions.Clear();
    for (const Platform::DisplayMode& mode : modes)
    {
        if (mode.width < 1280 || mode.height < 720 || !RatioIsOffered(mode.width, mode.height))
            continue;
        LogMessage(LOG_POS, "rez = %dx%d", mode.width, mode.height);
        m_aResolutions.Add(Common::CPair<int, int>{mode.width, mode.height});
    }
    SortResolutions(m_aResolutions);
}

// Replaces the stored display data as well as the list, so m_display reflects the latest query.
void CConfig::BuildResolutionList()
{
    m_display = Platform::QueryDisplayModes();
    BuildResolutionList(m_display.modes);
}

// Expands m_iShadowQuality, which must be set beforehand, into the eight detailed shadow settings.
// Level 1, for example, gives omni filtering 0, size 1 and number 4, with directional filtering
// and size 1. A level outside 0..4 asserts and leaves the detailed settings as they were.
void CConfig::ApplyShadowQuality()
{
    struct Row
    {
        int32_t omniFiltering, omniSize, omniNumber;
        bool omniHardware;
        int32_t directionalFiltering, directionalSize;
        bool directionalBlur, directionalHardware;
    };
    // Rows are indexed by quality level and filled by position, so their columns must follow the
    // field order of Row. Adding a row also means raising the bound in the check below.
    static const Row s_rows[] = {
        {0, 0, 0, false, 1, 1, false, false}, {0, 1, 4, false, 1, 1, false, false},
        {2, 1, 5, false, 2, 2, false, false}, {2, 2, 10, false, 2, 3, false, false},
        {0, 3, 10, true, 0, 3, true, true},
    };
    if (m_iShadowQuality < 0 || m_iShadowQuality > 4)
    {
        Common::ShowAssert("Wrong shadow quality parameter");
        return;
    }
    const Row& row = s_rows[m_iShadowQuality];
    m_iOmniShadowFiltering = row.omniFiltering;
    m_iOmniShadowMapSize = row.omniSize;
    m_iOmniShadowNumber = row.omniNumber;
    m_bOmniHardwareShadow = row.omniHardware;
    m_iDirectionalShadowFiltering = row.directionalFiltering;
    m_iDirectionalShadowMapSize = row.directionalSize;
    m_bDirectionalShadowBlur = row.directionalBlur;
    m_bDirectionalHardwareShadow = row.directionalHardware;
}

void CConfig::ApplyTextureQuality()
{
    if (m_iTextureQuality < 0 || m_iTextureQuality > 2)
    {
        Common::ShowAssert("Wrong texture quality parameter");
        return;
    }
    // The scale is inverted: quality 2 skips 0 levels and quality 0 skips 2. The check above keeps
    // the result within 0..2.
    m_iMipMapSkip = 2 - m_iTextureQuality;
}

// A folder that fails does not stop the others from being tried; the result is true when the
// folders and the script are all in place. Load ignores the result, so start-up continues without
// them.
bool CConfig::CreateUserFolders()
{
    bool ready = true;
    const std::string lua = std::string(m_szUserFolder) + "/Lua";
    for (const std::string& folder : {lua, std::string(m_szSaveFolder), std::string(m_szReplayFolder)})
    {
        if (IsFolder(folder.c_str()))
            continue;
        if (!Common::CreateDirectoryTree(Common::PathRecord(folder.c_str())))
        {
            LogMessage(LOG_POS, "Cannot create the folder %s", folder.c_str());
            ready = false;
        }
    }
    const std::string script = lua + "/Init.lua";
    // An existing Init.lua is left alone, so the user's edits survive each start.
    if (Common::FileExists(script.c_str()))
        return ready;
    // The size is reduced by one to keep the terminating zero of the array out of the file.
    if (!Common::WriteFileReplacing(script, std::string(kStartupScript, sizeof(kStartupScript) - 1)))
    {
        Common::ShowAssert("Invalid file");
        return false;
    }
    return ready;
}

// Builds the new user file in layers: template values, then the screen size, then the old file's
// Resolution values, so an old Width wins over the screen's. Settings outside Resolution, such as
// shortcuts, sound and language, return to the template's. No member changes here; ReadUserFile
// picks the result up from disk.
bool CConfig::WriteFromTemplate(const TiXmlDocument* oldDocument) const
{
    const Common::PathRecord userFolder(m_szUserFolder);
    // On a first start the folder may not exist yet, because Load calls CreateUserFolders after
    // this.
    if (!IsFolder(userFolder.m_path))
        Common::CreateDirectoryTree(userFolder);

    // The template is loaded and checked before the user's file is touched.
    TiXmlDocument document;
    if (!Common::LoadXmlDocument(document, "config.xml", Common::DATA_KIND_XML))
        return false;
    TiXmlElement* root = document.FirstChildElement("Config");
    if (!root)
    {
        LogMessage(LOG_POS, "The template config.xml has no Config element; %s is kept",
                   GetUserFilePath().c_str());
        return false;
    }
    if (TiXmlElement* resolution = root->FirstChildElement("Resolution"))
    {
        // Without a known screen size the template's own Width and Height stand.
        if (m_display.screenWidth > 0 && m_display.screenHeight > 0)
        {
            if (TiXmlElement* width = resolution->FirstChildElement("Width"))
                SetElementText(*width, std::to_string(m_display.screenWidth).c_str());
            if (TiXmlElement* height = resolution->FirstChildElement("Height"))
                SetElementText(*height, std::to_string(m_display.screenHeight).c_str());
        }
        for (TiXmlNode* child = resolution->FirstChild(); child;)
        {
            // RemoveChild deletes the node, so its sibling has to be fetched beforehand.
            TiXmlNode* next = child->NextSibling();
            if (child->ToComment())
                resolution->RemoveChild(child);
            child = next;
        }
        // Either pointer may be null, on a first start or with an old file lacking these elements;
        // the loop below then does not run.
        const TiXmlElement* oldRoot = oldDocument ? oldDocument->FirstChildElement("Config") : nullptr;
        const TiXmlElement* oldResolution = oldRoot ? oldRoot->FirstChildElement("Resolution") : nullptr;
        for (const TiXmlElement* old = oldResolution ? oldResolution->FirstChildElement() : nullptr; old;
             old = old->NextSiblingElement())
        {
            if (!old->Value() || !*old->Value())
                continue;
            // Old values are copied just for elements the template still has. A setting dropped
            // from the template disappears, and one new to it keeps the template's value. An old
            // element without text empties the new one.
            if (TiXmlElement* fresh = resolution->FirstChildElement(old->Value()))
                SetElementText(*fresh, old->GetText());
        }
    }
    return WriteDocument(document, GetUserFilePath());
}

// On either early return the defaults from SetDefaults stay in force, including the default window
// size, which is then not compared with the resolution list.
void CConfig::ReadUserFile()
{
    const std::string userFile = GetUserFilePath();
    TiXmlDocument document;
    if (!Common::LoadXmlFile(document, userFile.c_str()))
    {
        LogMessage(LOG_POS, "%s cannot be read (%s); the default settings are used", userFile.c_str(),
                   document.ErrorDesc());
        return;
    }
    const TiXmlElement* root = document.FirstChildElement("Config");
    if (!root)
    {
        LogMessage(LOG_POS, "%s holds no Config element; the default settings are used", userFile.c_str());
        return;
    }
    const char* language = ChildText(*root, "Lang");
    if (!language)
        language = "wk";
    m_szLanguage[0] = language[0];
    // Two characters are kept, so "english" becomes "en". The condition avoids reading past the
    // end of an empty string.
    m_szLanguage[1] = language[0] ? language[1] : '\0';
    m_szLanguage[2] = '\0';

    // A missing list asserts but does not end the read: ReadPresets accepts null and leaves the
    // preset defaults in place.
    const TiXmlElement* presets = root->FirstChildElement("GraphicPresetsList");
    if (!presets)
        Common::ShowAssert("No graphic presets in Config.xml");
    if (const TiXmlElement* resolution = root->FirstChildElement("Resolution"))
        ReadResolution(*resolution);
    ReadPresets(presets);
    if (const TiXmlElement* shortcuts = root->FirstChildElement("Shortcuts"))
        ReadShortcuts(*shortcuts);
    if (const TiXmlElement* other = root->FirstChildElement("Other"))
    {
        if (const char* scroll = ChildText(*other, "MouseScroll"))
            m_bMouseScroll = strcasecmp(scroll, "true") == 0;
    }
    if (const TiXmlElement* sound = root->FirstChildElement("Sound"))
        ReadSound(*sound);
}

void CConfig::ReadResolution(const TiXmlElement& resolution)
{
    ReadInt(resolution, "Width", m_iWidth);
    ReadInt(resolution, "Height", m_iHeight);
    ReadInt(resolution, "bpp", m_iBitsPerPixel);
    ReadBool(resolution, "Fullscreen", m_bFullScreen);
    ReadBool(resolution, "UsePresets", m_bUsePresets);
    // With presets on, the detailed shadow entries in the file are ignored and derived from the
    // quality levels. UsePresets must therefore be read before this point.
    if (m_bUsePresets)
    {
        if (ParseInt(ChildText(resolution, "ShadowQuality"), m_iShadowQuality))
            ApplyShadowQuality();
        if (ParseInt(ChildText(resolution, "TextureQuality"), m_iTextureQuality))
            ApplyTextureQuality();
    }
    else
    {
        ReadInt(resolution, "OmniShadowFiltering", m_iOmniShadowFiltering);
        ReadInt(resolution, "OmniShadowMapSize", m_iOmniShadowMapSize);
        ReadInt(resolution, "OmniShadowNumber", m_iOmniShadowNumber);
        ReadBool(resolution, "UseOmniHardwareShadow", m_bOmniHardwareShadow);
        ReadInt(resolution, "DirectionalShadowFiltering", m_iDirectionalShadowFiltering);
        ReadInt(resolution, "DirectionalShadowMapSize", m_iDirectionalShadowMapSize);
        ReadBool(resolution, "UseDirectionalShadowBlur", m_bDirectionalShadowBlur);
        ReadBool(resolution, "UseDirectionalHardwareShadow", m_bDirectionalHardwareShadow);
    }
    ReadBool(resolution, "SSAO", m_bSSAO);
    ReadBool(resolution, "Glow", m_bGlow);
    ReadBool(resolution, "Bloom", m_bBloom);
    ReadBool(resolution, "FXAA", m_bFXAA);
    ReadFloat(resolution, "Gamma", m_fGamma);
    ReadInt(resolution, "MaxAnisotropy", m_iMaxAnisotropy);
    // With presets on, this value has already come from ApplyTextureQuality, and reading the entry
    // would overwrite it.
    if (!m_bUsePresets)
        ReadInt(resolution, "MipMapSkip", m_iMipMapSkip);
    ReadInt(resolution, "GroundQuality", m_iGroundQuality);
    ReadInt(resolution, "LightQuality", m_iLightQuality);
    ReadBool(resolution, "UseOutlineBlur", m_bOutlineBlur);
    ReadBool(resolution, "VSync", m_bVSync);
    ReadInt(resolution, "GraphicPresets", m_iGraphicPreset);
    ReadBool(resolution, "ToneMapping", m_bToneMapping);
    ReadBool(resolution, "IsResolutionChanged", m_bResolutionChanged);
    ReadBool(resolution, "ResolutionChangeNeedsConfirmation", m_bResolutionChangeNeedsConfirmation);
    ReadInt(resolution, "LastWidth", m_iLastWidth);
    ReadInt(resolution, "LastHeight", m_iLastHeight);

    // A size marked as changed, with no confirmation called for, goes back to the last one:
    // 1920x1080 with a last size of 1280x720 loads as 1280x720. This precedes the list check so
    // that the restored size is checked too. The file keeps its flags until Save.
    if (m_bResolutionChanged && !m_bResolutionChangeNeedsConfirmation)
    {
        m_iWidth = m_iLastWidth;
        m_iHeight = m_iLastHeight;
        m_bResolutionChanged = false;
        m_bResolutionChangeNeedsConfirmation = false;
    }
    // With no listed modes there is nothing to compare with, so the size from the file is accepted
    // as it is.
    if (m_aResolutions.IsEmpty())
        return;
    for (const auto& offered : m_aResolutions)
        if (offered.first == m_iWidth && offered.second == m_iHeight)
            return;
    // A size that is not offered falls back to the smallest entry: with 1280x720 and 1920x1080
    // listed, 1600x900 becomes 1280x720.
    m_iWidth = m_aResolutions[0].first;
    m_iHeight = m_aResolutions[0].second;
}

void CConfig::ReadPresets(const TiXmlElement* list)
{
    for (int i = 0; list && i < kPresetCount; ++i)
    {
        const TiXmlElement* element = list->FirstChildElement(kPresetNames[i]);
        // A preset missing from the list keeps the values of a default-built CGraphicPreset.
        if (!element)
            continue;
        CGraphicPreset& preset = m_aPresets[i];
        ReadInt(*element, "ShadowQuality", preset.m_iShadowQuality);
        ReadInt(*element, "TextureQuality", preset.m_iTextureQuality);
        ReadBool(*element, "Glow", preset.m_bGlow);
        ReadBool(*element, "Bloom", preset.m_bBloom);
        ReadBool(*element, "SSAO", preset.m_bSSAO);
        ReadBool(*element, "FXAA", preset.m_bFXAA);
        ReadInt(*element, "MaxAnisotropy", preset.m_iMaxAnisotropy);
        ReadInt(*element, "GroundQuality", preset.m_iGroundQuality);
        ReadInt(*element, "LightQuality", preset.m_iLightQuality);
        ReadBool(*element, "UseOutlineBlur", preset.m_bOutlineBlur);
    }
}

void CConfig::ReadShortcuts(const TiXmlElement& shortcuts)
{
    for (int i = 0; i < kActionCount; ++i)
    {
        const TiXmlElement* action = shortcuts.FirstChildElement(kActionNames[i]);
        // An action without an element keeps its current keys, whereas an element lacking one
        // attribute unbinds that key, as ReadKey explains.
        if (!action)
            continue;
        m_aPrimaryKeys[i] = ReadKey(*action, "value1", m_aPrimaryKeys[i]);
        m_aSecondaryKeys[i] = ReadKey(*action, "value2", m_aSecondaryKeys[i]);
    }
}

// Unlike the other sections, a missing entry does not keep the current value: the device and
// volumes go to 0. Volumes are taken as written, without a range check.
void CConfig::ReadSound(const TiXmlElement& sound)
{
    m_iSoundDevice = 0;
    if (const TiXmlElement* device = sound.FirstChildElement("Device"))
    {
        if (!ParseInt(device->Attribute("value"), m_iSoundDevice))
            m_iSoundDevice = 0;
    }
    m_fMusicVolume = ReadSoundValue(sound, "Music");
    m_fAmbientVolume = ReadSoundValue(sound, "Ambient");
    m_fEffectsVolume = ReadSoundValue(sound, "Effects");
    // One entry feeds both voice volumes; Save writes m_fVoiceVolume back under the same name.
    m_fVoiceVolume = m_fSecondVoiceVolume = ReadSoundValue(sound, "Voices");
    m_fInterfaceVolume = ReadSoundValue(sound, "UI");
    m_fMasterVolume = ReadSoundValue(sound, "Master");
}

// Builds the whole file anew from the members, so comments and unknown elements in the user's file
// are lost. Element names must match those in the Read methods, or a setting silently returns to
// its default on the next load.
bool CConfig::Save() const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement& root = AddElement(document, "Config");
    // Stamping the template's revision keeps the next Load from treating this file as outdated and
    // resetting most of it, as long as the template's revision does not rise.
    root.SetAttribute("revision", m_iTemplateRevision);

    TiXmlElement& resolution = AddElement(root, "Resolution");
    AddInt(resolution, "Width", m_iWidth);
    AddInt(resolution, "Height", m_iHeight);
    AddInt(resolution, "bpp", m_iBitsPerPixel);
    AddBool(resolution, "UsePresets", m_bUsePresets);
    // Both the quality levels and the detailed values derived from them are written, so a file
    // switched to UsePresets "false" starts from the settings last in use.
    AddInt(resolution, "ShadowQuality", m_iShadowQuality);
    AddInt(resolution, "TextureQuality", m_iTextureQuality);
    AddInt(resolution, "OmniShadowFiltering", m_iOmniShadowFiltering);
    AddInt(resolution, "OmniShadowMapSize", m_iOmniShadowMapSize);
    AddInt(resolution, "OmniShadowNumber", m_iOmniShadowNumber);
    AddBool(resolution, "UseOmniHardwareShadow", m_bOmniHardwareShadow);
    AddInt(resolution, "DirectionalShadowFiltering", m_iDirectionalShadowFiltering);
    AddInt(resolution, "DirectionalShadowMapSize", m_iDirectionalShadowMapSize);
    AddBool(resolution, "UseDirectionalShadowBlur", m_bDirectionalShadowBlur);
    AddBool(resolution, "UseDirectionalHardwareShadow", m_bDirectionalHardwareShadow);
    AddBool(resolution, "Glow", m_bGlow);
    AddBool(resolution, "Bloom", m_bBloom);
    AddBool(resolution, "SSAO", m_bSSAO);
    AddBool(resolution, "FXAA", m_bFXAA);
    AddText(resolution, "Gamma", FormatFloat(m_fGamma).c_str());
    AddInt(resolution, "MaxAnisotropy", m_iMaxAnisotropy);
    AddInt(resolution, "MipMapSkip", m_iMipMapSkip);
    AddInt(resolution, "GroundQuality", m_iGroundQuality);
    AddInt(resolution, "LightQuality", m_iLightQuality);
    AddBool(resolution, "UseOutlineBlur", m_bOutlineBlur);
    AddBool(resolution, "VSync", m_bVSync);
    AddBool(resolution, "Fullscreen", m_bFullScreen);
    AddInt(resolution, "GraphicPresets", m_iGraphicPreset);
    AddBool(resolution, "IsResolutionChanged", m_bResolutionChanged);
    AddBool(resolution, "ResolutionChangeNeedsConfirmation", m_bResolutionChangeNeedsConfirmation);
    AddInt(resolution, "LastWidth", m_iLastWidth);
    AddInt(resolution, "LastHeight", m_iLastHeight);

    TiXmlElement& list = AddElement(root, "GraphicPresetsList");
    for (int i = 0; i < kPresetCount; ++i)
    {
        const CGraphicPreset& preset = m_aPresets[i];
        TiXmlElement& element = AddElement(list, kPresetNames[i]);
        AddInt(element, "ShadowQuality", preset.m_iShadowQuality);
        AddInt(element, "TextureQuality", preset.m_iTextureQuality);
        AddBool(element, "Glow", preset.m_bGlow);
        AddBool(element, "Bloom", preset.m_bBloom);
        AddBool(element, "SSAO", preset.m_bSSAO);
        AddBool(element, "FXAA", preset.m_bFXAA);
        AddInt(element, "MaxAnisotropy", preset.m_iMaxAnisotropy);
        AddInt(element, "GroundQuality", preset.m_iGroundQuality);
        AddInt(element, "LightQuality", preset.m_iLightQuality);
        AddBool(element, "UseOutlineBlur", preset.m_bOutlineBlur);
    }

    AddText(root, "Lang", m_szLanguage);

    TiXmlElement& shortcuts = AddElement(root, "Shortcuts");
    for (int i = 0; i < kActionCount; ++i)
    {
        if (m_aPrimaryKeys[i] == kNoKey && m_aSecondaryKeys[i] == kNoKey)
            continue;
        TiXmlElement& action = AddElement(shortcuts, kActionNames[i]);
        // An unbound key is written as no attribute at all, which is the form ReadKey turns back
        // into kNoKey.
        if (m_aPrimaryKeys[i] != kNoKey)
            action.SetAttribute("value1", m_aPrimaryKeys[i]);
        if (m_aSecondaryKeys[i] != kNoKey)
            action.SetAttribute("value2", m_aSecondaryKeys[i]);
    }

    TiXmlElement& other = AddElement(root, "Other");
    AddBool(other, "MouseScroll", m_bMouseScroll);

    TiXmlElement& sound = AddElement(root, "Sound");
    AddSoundValue(sound, "Device", std::to_string(m_iSoundDevice));
    AddSoundValue(sound, "Music", FormatFloat(m_fMusicVolume));
    AddSoundValue(sound, "Ambient", FormatFloat(m_fAmbientVolume));
    AddSoundValue(sound, "Effects", FormatFloat(m_fEffectsVolume));
    AddSoundValue(sound, "Voices", FormatFloat(m_fVoiceVolume));
    AddSoundValue(sound, "UI", FormatFloat(m_fInterfaceVolume));
    AddSoundValue(sound, "Master", FormatFloat(m_fMasterVolume));

    // False means the file could not be written; WriteDocument has then logged the path, and the
    // settings in memory are unaffected.
    return WriteDocument(document, GetUserFilePath());
}
} // namespace Gnar
