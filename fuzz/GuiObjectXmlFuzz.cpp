// Fuzz target: object XML as looks and layouts hold it. The input is three pieces: object XML,
// a look file and a layout file. The object XML is read into a node of the drawn tree, the node
// is written back, the writing is read into a second node and written again: both writings must
// be the same. The look file is loaded from the data folder, then the layout file, whose
// children may name its prototypes. The geometry of the objects made is read as well. A GUI
// system without a render thread stands in for the game's; one look, "common" with a "Panel",
// is there from the start.
#include <cstdlib>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/ImageObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "fuzz/FuzzSupport.h"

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
    seeds.Add("written", Fuzz::CPieces::Join({WrittenLayout(), look, layout}));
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
    pieces.Next(object);
    pieces.Next(lookFile);
    pieces.Next(layoutFile);
    Fuzz::WriteFile(s_folder / kLookPath, lookFile);
    Fuzz::WriteFile(s_folder / kLayoutPath, layoutFile);
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());

    ZorGui::System system(nullptr, nullptr);
    system.GetScreen().SetSize(1600, 900);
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
    system.Update();
    return 0;
}
