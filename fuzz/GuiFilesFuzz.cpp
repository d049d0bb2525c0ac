// Fuzz target: the GUI's project and imageset files as the toolkit loads them from the data
// folder. The input is two pieces: an imageset file, then a project file (which may list the
// imageset again). A GUI system without a render thread stands in for the game's: the texture
// loads are refused with their message, the files are read all the same.
#include <string>
#include <vector>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/System.h"
#include "fuzz/FuzzSupport.h"

namespace
{
const char kImagesetPath[] = "gui/fuzz.imageset";
const char kProjectPath[] = "gui/fuzz.gui";

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string folder = Fuzz::SourceFolder() + "/data/gui/";
    const std::string sampleSet = Fuzz::ReadFile(folder + "imagesets/common.imageset");
    const std::string sampleProject = Fuzz::ReadFile(folder + "init.gui");
    if (sampleSet.empty() || sampleProject.empty())
        std::abort();
    const std::string listing = "<P><Looks><Look path='a.look'/></Looks><Imagesets><Imageset path='gui/"
                                "fuzz.imageset'/><Imageset path='gui/fuzz.imageset'/></Imagesets>"
                                "<Fonts><Font name='Body' path='gui/fonts/body.fnt'/></Fonts></P>";
    seeds.Add("sample", Fuzz::CPieces::Join({sampleSet, sampleProject}));
    seeds.Add("listed", Fuzz::CPieces::Join({sampleSet, listing}));
    seeds.Add("odd_images", Fuzz::CPieces::Join(
                                {"<Imageset name='x' texture='t.dds'><Image name='a' left='nan' top='1e300'/>"
                                 "<Image name='a'/><Image right='-inf' bottom='12'/></Imageset>",
                                 listing}));
    seeds.Add("no_name", Fuzz::CPieces::Join({"<Imageset texture='t.dds'/>", "<P/>"}));
    seeds.Add("long_path",
              Fuzz::CPieces::Join({"<Imageset name='x' texture='" + std::string(600, 'a') + "'/>", listing}));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

size_t g_sink = 0; // what was read goes somewhere
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fuzz::CScratchFolder s_folder("gui");
    Fuzz::CPieces pieces(data, size);
    std::string_view imageset;
    std::string_view project;
    pieces.Next(imageset);
    pieces.Next(project);
    Fuzz::WriteFile(s_folder / kImagesetPath, imageset);
    Fuzz::WriteFile(s_folder / kProjectPath, project);
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());

    ZorGui::System system(nullptr, nullptr);
    ZorGui::ImagesetManager& sets = system.GetImagesetManager();
    if (ZorGui::Imageset* loaded = sets.LoadImageset(kImagesetPath))
        g_sink += size_t(loaded->GetImageCount());
    std::vector<ZorGui::Imageset*> listed;
    if (system.LoadProject(kProjectPath, &listed))
        g_sink += listed.size();
    for (int i = 0; i < sets.GetCount(); ++i)
    {
        ZorGui::Imageset* set = sets.GetAt(i);
        for (int j = 0; j < set->GetImageCount(); ++j)
            g_sink += size_t(set->GetImageAt(j)->GetTextureRect().right);
    }
    return 0;
}
