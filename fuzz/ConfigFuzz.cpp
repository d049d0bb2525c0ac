// Fuzz target: the settings record loading "Config.xml" from the user folder (the sample
// template in data/ beside it), then writing it back.
#include <cstdlib>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Config/Config.h"
#include "fuzz/FuzzSupport.h"

namespace
{
Platform::DisplayInfo Display()
{
    Platform::DisplayInfo display;
    display.modes = {{800, 600, 32, 60, 0}, {1280, 720, 32, 60, 0}, {1920, 1080, 32, 60, 0}};
    display.screenWidth = 1920;
    display.screenHeight = 1080;
    return display;
}

// The user folder lies in a scratch data home; the template is the sample one.
const Fuzz::CScratchFolder& Home()
{
    static const Fuzz::CScratchFolder s_home("config");
    static const bool s_set = []
    {
        setenv("XDG_DATA_HOME", s_home.Path().c_str(), 1);
        Common::GetDataProvider().SetDataFolder((Fuzz::SourceFolder() + "/data").c_str());
        return true;
    }();
    (void)s_set;
    return s_home;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder& home = Home();
    seeds.Add("template.xml", Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/config.xml"));
    {
        Gnar::CConfig config(Display());
        if (!config.Save())
            std::abort();
    }
    seeds.Add("saved.xml", Fuzz::ReadFile(home / "Vorlund/Config.xml"));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fuzz::CScratchFolder& home = Home();
    Fuzz::WriteFile(home / "Vorlund/Config.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    Gnar::CConfig config(Display());
    config.Save();
    return 0;
}
