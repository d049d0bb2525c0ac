// Fuzz target: object XML as looks and layouts hold it. The input is four pieces: object XML,
// a look file, a layout file and an image sub-object's XML. The object XML is read into a node of the drawn
// tree, the node is written back, the writing is read into a second node and written again: both writings
// must be the same. The look file is loaded from the data folder, then the layout file, whose children may
// name its prototypes. The geometry of the objects made is read as well. The image sub-object's XML is read,
// written, read into a second one and written again (both writings the same), and both are drawn with the
// rest. A GUI system on a render thread of the null device stands in for the game's; one look, "common" with
// a "Panel", and one imageset, "fuzz" with the images "Tile" and "Empty" over a ready texture, are there from
// the start.
#include <cstdlib>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/ImageObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/SubObj/ImgSubObj.h"
#include "ZorGui/System.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"
#include "ZorRenderer/Texture.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"

namespace
{
std::string Print(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.Str();
}

// A layout written by the toolkit itself from a small tree.
std::string WrittenLayout()
{
    ZorGui::System system(nullptr, nullptr);
    system.GetScreen().SetSize(1600, 900);
    ZorGui::ObjManager& manager = system.GetObjManager();
    ZorGui::Node* menu = manager.CreateNode("Menu", &manager.GetDrawnObjRoot());
    ZorGui::Node* frame = manager.CreateNode("Frame", menu);
    frame->SetPosition(ZorGui::UDim2(0.25f, 0.0f, 0.25f, 0.0f), 0);
    frame->SetSize(ZorGui::UDim2(0.5f, 0.0f, 0.5f, -10.0f), 0);
    ZorGui::BaseObj* title = manager.CreateBaseObj("Title", frame);
    title->SetRotation(90);
    title->SetAlpha(0.5f);
    title->SetTooltipText("Pick a room", true);
    title->SetAlwaysOnTop(true);
    title->SetChangePointerState("HandState");
    manager.CreateNode("Body", frame)->SetInteractEnabled(true);
    TiXmlElement layout("Layout");
    menu->Xml(&layout, true);
    return Print(layout);
}

const char kLookPath[] = "gui/fuzz.look";
const char kLayoutPath[] = "gui/fuzz.layout";

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string look = Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/gui/looks/common.look");
    if (look.empty())
        std::abort();
    const std::string menus =
        "<Look name='menus'><Prototype type='ImageObj' name='Panel'><Alpha value='0.5'/>"
        "<Child name='Inner'/></Prototype><Prototype type='Weird' name='X'/>"
        "<Prototype type='Node'/></Look>";
    const std::string layout =
        "<Layout><Child name='A' look='menus' proto='Panel'/><Child name='B' look='common' "
        "proto='Group'/><Size scale_x='0.5'/></Layout>";
    const std::string frame =
        "<SubObj><State name='Lit'><ImgInfo loc='BORDER_TOP'><Image set='fuzz' image='Tile'/>"
        "<SurfSize scale_x='1' offset_x='-16' scale_y='0' offset_y='8'/><Stretched on_x='0' "
        "on_y='1'/></ImgInfo>"
        "<ImgInfo loc='MIDDLE'><Image set='fuzz' image='fuzz_tex'/><Color r='10' g='20' b='30' "
        "a='128'/></ImgInfo>"
        "<ImgInfo loc='nowhere'><Image set='fuzz' image='Empty'/><Stretched on_x='0' "
        "on_y='0'/></ImgInfo></State>"
        "<State name='Lit'/><State name='Grey'/><ClippedByObj value='0'/><DefaultState name='Lit'/>"
        "<Link obj_state='DisabledState' subobj_state='Grey'/><Link obj_state='x' "
        "subobj_state='none'/></SubObj>";
    seeds.Add("written", Fuzz::CPieces::Join({WrittenLayout(), look, layout, frame}));
    seeds.Add("images", Fuzz::CPieces::Join({"<Layout/>", "", "",
                                             "<SubObj><State name='A'><ImgInfo><SurfSize offset_x='3e38' "
                                             "offset_y='3e38'/><Image set='fuzz' image='Tile'/><Stretched "
                                             "on_x='0' on_y='0'/></ImgInfo></State><DefaultState "
                                             "name='A'/></SubObj>"}));
    seeds.Add("menus", Fuzz::CPieces::Join({"<Layout/>", menus, layout}));
    seeds.Add("nameless", Fuzz::CPieces::Join({"<Layout/>", "<Look/>", "<Other/>"}));
    seeds.Add("children", Fuzz::CPieces::Join({"<Layout><Child name='A' look='common' proto='Panel'><Alpha "
                                               "value='0.5'/></Child><Child name='B' look='common'/><Child "
                                               "name='A'/><Child look='x' proto='y'/></Layout>",
                                               menus, layout}));
    seeds.Add("slashes",
              Fuzz::CPieces::Join({"<Layout><Child name='a/b'/><Child name='a'><Child name='b'/></Child>"
                                   "</Layout>"}));
    std::string deep = "<Layout>";
    for (int i = 0; i < 300; ++i)
        deep += "<Child name='n'><AlwaysOnTop value='1'/>";
    for (int i = 0; i < 300; ++i)
        deep += "</Child>";
    seeds.Add("deep", Fuzz::CPieces::Join({deep + "</Layout>", "", deep + "</Layout>"}));
    seeds.Add("values",
              Fuzz::CPieces::Join({std::string("<Layout><Child name='v'><Rotation value='-99999'/>"
                                               "<Alpha value='1e300'/>") +
                                   "<Position scale_x='3e38' offset_x='nan'/><Size offset_y='-1e38'/>"
                                   "<AutoRepeatPressRate value='-5'/><TooltipText value=''/>"
                                   "<ChangePointerState name='" +
                                   std::string(100, 's') +
                                   "'/><SubObj type='ImgSubObj' name='i'/></Child></Layout>"}));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

size_t g_sink = 0; // what was read goes somewhere

// Every object's geometry, so its arithmetic runs on what was read.
void ReadGeometry(ZorGui::BaseObj& object, int depth)
{
    float x = 0.0f, y = 0.0f;
    object.GetAbsPositionPixels(x, y);
    const ZorGui::Rect& clip = object.GetClipRect();
    g_sink +=
        size_t(object.ContainsPoint(x, y)) + size_t(clip.Width() > 0.0f) + size_t(object.IsAbsEnabled());
    // Deep chains recompute their parents for each value; the top of them is enough.
    if (depth > 16)
        return;
    for (int i = 0; i < object.GetChildCount(); ++i)
        ReadGeometry(*object.GetChildAt(i), depth + 1);
}

// The image sub-object read from the element into a new one of the holder, written back.
std::string ReadAndWriteImages(ZorGui::BaseObj& holder, const char* name, TiXmlElement& element)
{
    auto* images = new ZorGui::ImgSubObj(name, &holder);
    if (!holder.AddSubObj(images))
        std::abort();
    images->SerializeXml(element, false);
    TiXmlElement written("SubObj");
    images->SerializeXml(written, true);
    return Print(written);
}

// The "fuzz" imageset over a texture of the default bucket that is made once and kept ready.
void MakeImageset(ZorGui::System& system)
{
    static ZorRenderer::Texture* s_device = nullptr;
    if (!s_device)
    {
        ZorGui::Texture maker("fuzz_maker");
        const uint32_t texels[16 * 16] = {};
        maker.CreateFromMemory(texels, 16, 16, 21);
        s_device = maker.GetDeviceTexture();
        Fuzz::NullRenderHarness::Get().Flush();
        if (!s_device || !s_device->IsReady())
            std::abort();
    }
    ZorGui::Texture* texture = system.GetTextureManager().CreateTexture("fuzz_tex");
    texture->SetDeviceTexture(s_device);
    ZorGui::Imageset* imageset =
        system.GetImagesetManager().CreateImageset("fuzz", texture, ZorGui::Rect(0, 0, 16, 16));
    imageset->AddImage("Tile", ZorGui::Rect(0, 0, 8, 8));
    imageset->AddImage("Empty", ZorGui::Rect(4, 0, 4, 8));
}

std::string ReadAndWrite(ZorGui::ObjManager& manager, const char* name, TiXmlElement& element)
{
    ZorGui::Node* node = manager.CreateNode(name, &manager.GetDrawnObjRoot());
    if (!node)
        std::abort();
    node->Xml(&element, false);
    ReadGeometry(*node, 0);
    TiXmlElement written("Layout");
    node->Xml(&written, true);
    return Print(written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fuzz::CScratchFolder s_folder("gui_objects");
    Fuzz::CPieces pieces(data, size);
    std::string_view object;
    std::string_view lookFile;
    std::string_view layoutFile;
    std::string_view imagesXml;
    pieces.Next(object);
    pieces.Next(lookFile);
    pieces.Next(layoutFile);
    pieces.Next(imagesXml);
    Fuzz::WriteFile(s_folder / kLookPath, lookFile);
    Fuzz::WriteFile(s_folder / kLayoutPath, layoutFile);
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());

    Fuzz::NullRenderHarness& harness = Fuzz::NullRenderHarness::Get();
    ZorGui::System system(nullptr, &harness.thread);
    system.GetScreen().SetSize(1600, 900);
    MakeImageset(system);
    ZorGui::ObjManager& manager = system.GetObjManager();
    ZorGui::ObjManager::Look* look = manager.CreateLook("common");
    manager.CreateImage("Panel", look->m_pNode)->SetAlpha(0.5f);

    if (ZorGui::ObjManager::Look* loaded = manager.LoadLook(kLookPath))
        g_sink += size_t(loaded->m_pNode ? loaded->m_pNode->GetChildCount() : 0);
    if (ZorGui::Node* layout = manager.LoadLayout("Layout", &manager.GetDrawnObjRoot(), kLayoutPath))
        ReadGeometry(*layout, 0);

    TiXmlDocument document;
    if (Common::ParseXmlText(document, object) && document.FirstChildElement())
    {
        const std::string first = ReadAndWrite(manager, "First", *document.FirstChildElement());
        TiXmlDocument again;
        if (!Common::ParseXmlText(again, first) || !again.FirstChildElement())
            std::abort();
        // The second node's name is as long as the first's, so the same paths fit.
        const std::string second = ReadAndWrite(manager, "Again", *again.FirstChildElement());
        if (second != first)
            std::abort();
        g_sink += first.size();
    }

    TiXmlDocument images;
    if (Common::ParseXmlText(images, imagesXml) && images.FirstChildElement())
    {
        ZorGui::Node* holder = manager.CreateNode("Holder", &manager.GetDrawnObjRoot());
        holder->SetPosition(ZorGui::UDim2(0.0f, 100.0f, 0.0f, 50.0f), 0);
        holder->SetSize(ZorGui::UDim2(0.0f, 200.0f, 0.0f, 120.0f), 0);
        const std::string first = ReadAndWriteImages(*holder, "First", *images.FirstChildElement());
        TiXmlDocument again;
        if (!Common::ParseXmlText(again, first) || !again.FirstChildElement())
            std::abort();
        if (ReadAndWriteImages(*holder, "Again", *again.FirstChildElement()) != first)
            std::abort();
    }
    // A frame of the draw pass on the device.
    harness.thread.AddBeginSceneWork(0.016f, 0.0f);
    system.Update();
    harness.thread.AddEndSceneWork();
    return 0;
}
