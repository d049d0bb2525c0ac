// Sound end to end: the game's sound starts on the built sample sheets and sounds with SDL's
// disk output, plays the menu music through two seconds of frames, and the stream written
// is silent during the music's wait, then carries its 440 Hz tone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/GameSound.h"
#include "Src/Sound/SoundManagerImpl.h"
#include "Support/TempFolder.h"

namespace
{
// Sets environment variables while it lives.
class CEnvironment
{
public:
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? old : "", old != nullptr});
        ::setenv(name, value.c_str(), 1);
    }
    ~CEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->present)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved
    {
        std::string name, value;
        bool present;
    };
    std::vector<Saved> m_saved;
};

constexpr int kRate = 48000;
constexpr size_t kBytesPerFrame = 2 * sizeof(float);

size_t FileSize(const std::string& path)
{
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    return code ? 0 : size_t(size);
}

TEST(GameSoundEndToEnd, MenuMusicReachesTheDiskOutputAfterItsWait)
{
    TestSupport::CTempFolder folder;
    const std::string output = folder / "audio.raw";
    CEnvironment environment;
    environment.Set("XDG_DATA_HOME", folder / "home");
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", output);
    environment.Set("SDL_DISKAUDIODELAY", "5"); // ms per buffer of about 21 ms
    TestSupport::CDataFolderGuard data(VORLUND_BINARY_DIR "/data");

    Gnar::CConfig config{Platform::DisplayInfo{}};
    Gnar::LanguageContext language;
    Gnar::DataSheetManager sheets;
    ASSERT_TRUE(sheets.Init(&language));
    {
        Gnar::CGameSound sound;
        ASSERT_TRUE(sound.Init(config, &sheets));
        ASSERT_EQ(sound.GetSoundManager()->GetDriverCount(), 1);
        sound.PlayMusic("music_menu", false, true, 0.5f);
        // Each 50 ms frame is run once the output has written the audio up to its start.
        for (int frame = 0; frame < 40; ++frame)
        {
            const size_t due = size_t(frame) * 50 * kRate / 1000 * kBytesPerFrame;
            for (int poll = 0; poll < 5000 && FileSize(output) < due; ++poll)
                ::usleep(1000);
            sound.Update(50.0f);
        }
        sound.Shutdown();
    }

    const std::string bytes = TestSupport::ReadFile(output);
    ASSERT_GE(bytes.size(), size_t(kRate * 1.9) * kBytesPerFrame);
    std::vector<float> left(bytes.size() / kBytesPerFrame);
    for (size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], bytes.data() + i * kBytesPerFrame, sizeof(float));

    // The wait: nothing for the first 0.4 s.
    float waitPeak = 0.0f;
    for (size_t i = 0; i < size_t(kRate * 0.4); ++i)
        waitPeak = std::max(waitPeak, std::fabs(left[i]));
    EXPECT_EQ(waitPeak, 0.0f);

    // After the wait and the fade: the tone at the music volume of the configuration (0.6). The
    // output may run ahead of the frames on a busy machine, never behind, so the full tone is
    // looked for in the last half second but one buffer, written well after the fade ended.
    const size_t to = left.size() - size_t(kRate * 0.1);
    const size_t from = to - size_t(kRate * 0.5);
    float peak = 0.0f;
    int crossings = 0;
    for (size_t i = from; i < to; ++i)
    {
        peak = std::max(peak, std::fabs(left[i]));
        if ((left[i - 1] < 0.0f) != (left[i] < 0.0f))
            ++crossings;
    }
    EXPECT_NEAR(peak, 0.4f * 0.6f, 0.03f);
    EXPECT_NEAR(crossings, 440, 20); // 440 Hz over half a second
}
} // namespace
