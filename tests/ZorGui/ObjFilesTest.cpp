// Look and layout files from the data folder: prototypes of each registered type, a layout made
// of them, the messages of bad files, and the sample project's look.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ObjTestSupport.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/SubObj/ImgSubObj.h"

using namespace ZorGui;

namespace
{
// Tests put XML files into a data folder of their own, load them through the object manager, and
// compare the objects made, the registry count and the captured messages.
class ObjFiles : public GuiTest::GuiSystemFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the next line already uses m_system.
        GuiSystemFixture::SetUp();
        m_system->GetScreen().SetSize(1600, 900);
    }
    ObjManager& Manager() { return m_system->GetObjManager(); }

    // Three of the seven prototypes can be made: Plain, the first Group and Panel. The others are
    // two types without a class here, one without a type, and a repeated name.
    const char* kLook = "<Look name='menus'>"
                        "<Prototype type='BaseObj' name='Plain'><Alpha value='0.5'/></Prototype>"
                        "<Prototype type='Node' name='Group'><Child name='Inner'/></Prototype>"
                        "<Prototype type='ImageObj' name='Panel'>"
                        "<SubObj type='TestSubObj' name='Back'><Note value='stone'/></SubObj>"
                        "<Size scale_x='0' offset_x='200' scale_y='0' offset_y='100'/></Prototype>"
                        "<Prototype type='ButtonObj' name='Button'/>"
                        "<Prototype type='Weird' name='Odd'/>"
                        "<Prototype name='Nameless'/>"
                        "<Prototype type='Node' name='Group'/>"
                        "</Look>";
    // Both children are copies of prototypes in "menus", so that look must be loaded before this
    // layout. The Size at the end belongs to the layout's own node: half of 1600 x 900 is 800 x
    // 450.
    const char* kLayout = "<Layout><Child name='Box' look='menus' proto='Panel'>"
                          "<Position scale_x='0' offset_x='100' scale_y='0' offset_y='50'/></Child>"
                          "<Child name='Area' look='menus' proto='Group'/>"
                          "<Size scale_x='0.5' offset_x='0' scale_y='0.5' offset_y='0'/></Layout>";
};

TEST_F(ObjFiles, ALookMakesPrototypesOfEachRegisteredType)
{
    WriteData("gui/looks/menus.look", kLook);
    // Four bad prototypes give five messages: Button, Weird and the one without a type give one
    // each, while the repeated Group gives two, first the name clash and then the failed creation.
    Common::CAssertCapture asserts;
    // A prototype that cannot be made is left out with a message; the look itself still loads.
    ObjManager::Look* look = Manager().LoadLook("gui/looks/menus.look");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_name, "menus");
    EXPECT_EQ(look->m_pNode, Manager().GetLookRoot().FindChild("menus"));
    // The button class is not in this toolkit yet, "Weird" in none; the second "Group" is taken.
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Unknown object", "Unknown object", "Unknown object",
                                        "An object with the same name already exists", "Unknown object"}));
    // Refused prototypes leave no child behind. The check stops the test on failure, since the
    // lines below use the prototypes without testing for null.
    ASSERT_EQ(look->m_pNode->GetChildCount(), 3);
    BaseObj* plain = look->FindPrototype("Plain");
    EXPECT_STREQ(plain->TypeName(), "BaseObj");
    EXPECT_EQ(plain->GetAlpha(), 0.5f);
    EXPECT_STREQ(plain->GetPath(), "LookRoot/menus/Plain");
    EXPECT_EQ(plain->GetRootIndex(), BaseObj::ROOT_LOOK);
    // The repeated Group has no children, so finding "Inner" shows that the first one was kept.
    EXPECT_STREQ(look->FindPrototype("Group")->GetChildAt(0)->GetName(), "Inner");
    BaseObj* panel = look->FindPrototype("Panel");
    EXPECT_STREQ(panel->TypeName(), "ImageObj");
    // Exactly the sub-objects the look declares.
    ASSERT_EQ(panel->GetSubObjCount(), 1);
    EXPECT_STREQ(panel->GetSubObjAt(0)->GetName(), "Back");

    // A layout made of them, with its copies' look names.
    WriteData("gui/layouts/menu.layout", kLayout);
    // The copies go under the drawn root, apart from their prototypes under the look root.
    Node* menu = Manager().LoadLayout("Menu", &Manager().GetDrawnObjRoot(), "gui/layouts/menu.layout");
    ASSERT_NE(menu, nullptr);
    BaseObj* box = menu->FindChild("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->TypeName(), "ImageObj");
    EXPECT_STREQ(box->GetLookName(), "menus");
    EXPECT_STREQ(box->GetProtoName(), "Panel");
    // The cast is unchecked and relies on the look declaring "Back" as a TestSubObj. The note has
    // come from the look through the prototype into the copy.
    EXPECT_EQ(static_cast<GuiTest::TestSubObj*>(box->FindSubObj("Back"))->m_note, "stone");
    // The position is from the layout and the size from the prototype: 100 + 200 gives 300 and 50
    // + 100 gives 150. That lies within the menu's 800 x 450, so nothing is cut off.
    EXPECT_EQ(box->GetClipRect(), Rect(100.0f, 50.0f, 300.0f, 150.0f));
    // Copying a prototype brings its children along, and their paths follow the new parent.
    EXPECT_STREQ(menu->FindChild("Area")->GetChildAt(0)->GetPath(), "DrawnObjRoot/Menu/Area/Inner");

    // Written back, the look lists its prototypes with their types.
    TiXmlElement written("Look");
    Manager().WriteLook(*look, written);
    EXPECT_STREQ(written.Attribute("name"), "menus");
    std::vector<std::string> prototypes;
    for (const TiXmlElement* p = written.FirstChildElement("Prototype"); p;
         p = p->NextSiblingElement("Prototype"))
        prototypes.push_back(std::string(p->Attribute("type")) + " " + p->Attribute("name"));
    // Only the prototypes that were made are written, in the order of the file they came from.
    EXPECT_EQ(prototypes, (std::vector<std::string>{"BaseObj Plain", "Node Group", "ImageObj Panel"}));
}

TEST_F(ObjFiles, ALayoutLoadedTwiceUnderOneNameReadsNothingTheSecondTime)
{
    WriteData("gui/looks/menus.look", kLook);
    ASSERT_NE(Manager().LoadLook("gui/looks/menus.look"), nullptr);
    WriteData("gui/layouts/menu.layout", kLayout);
    BaseObj& root = Manager().GetDrawnObjRoot();
    ASSERT_NE(Manager().LoadLayout("Menu", &root, "gui/layouts/menu.layout"), nullptr);
    // Taken after the first load, so an equal count later means that the refused load left no
    // object registered.
    const size_t registered = Manager().GetRegistryCount();
    // Started after the first load, so the list holds the messages of the second one alone.
    Common::CAssertCapture asserts;
    EXPECT_EQ(Manager().LoadLayout("Menu", &root, "gui/layouts/menu.layout"), nullptr);
    EXPECT_EQ(Manager().GetRegistryCount(), registered);
    // The menu from the first load stays in place.
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"An object with the same name already exists"});
}

TEST_F(ObjFiles, BadFilesAreRefusedWithTheirMessages)
{
    WriteData("gui/looks/nameless.look", "<Look><Prototype type='Node' name='A'/></Look>");
    WriteData("gui/looks/other.look", "<Other name='x'/>");
    WriteData("gui/looks/first.look", "<Look name='first'/>");
    WriteData("gui/layouts/other.layout", "<Other><Child name='A'/></Other>");
    // This look must be there before the cases run, as "look twice" needs a name to clash with. It
    // is also the one look counted at the end.
    ASSERT_NE(Manager().LoadLook("gui/looks/first.look"), nullptr);
    BaseObj& root = Manager().GetDrawnObjRoot();
    const size_t registered = Manager().GetRegistryCount();

    // One refused load: the call, cut down to whether it returned anything, and the message it
    // must give.
    struct Case
    {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the manager and the
        // root are handed in as arguments.
        bool (*load)(ObjManager& manager, BaseObj& root);
        const char* message; // null: refused without a message
    };
    // The cases with a null name or parent use a file that would be refused silently for lacking a
    // Layout element. Getting "Invalid parameters" instead shows that the arguments are tested
    // before that.
    const Case cases[] = {
        {"missing look", [](ObjManager& m, BaseObj&) { return m.LoadLook("gui/looks/none.look") != nullptr; },
         "Cannot open Look xml file"},
        {"null look path", [](ObjManager& m, BaseObj&) { return m.LoadLook(nullptr) != nullptr; },
         "Cannot open Look xml file"},
        {"nameless look",
         [](ObjManager& m, BaseObj&) { return m.LoadLook("gui/looks/nameless.look") != nullptr; },
         "Look must have a name"},
        {"no look element",
         [](ObjManager& m, BaseObj&) { return m.LoadLook("gui/looks/other.look") != nullptr; }, nullptr},
        {"look twice", [](ObjManager& m, BaseObj&) { return m.LoadLook("gui/looks/first.look") != nullptr; },
         "Look with same name already exists"},
        {"missing layout",
         [](ObjManager& m, BaseObj& r)
         { return m.LoadLayout("A", &r, "gui/layouts/none.layout") != nullptr; },
         "Cannot open Layout xml file"},
        {"no layout element",
         [](ObjManager& m, BaseObj& r)
         { return m.LoadLayout("A", &r, "gui/layouts/other.layout") != nullptr; },
         nullptr},
        {"null layout name",
         [](ObjManager& m, BaseObj& r)
         { return m.LoadLayout(nullptr, &r, "gui/layouts/other.layout") != nullptr; },
         "Invalid parameters"},
        {"null layout parent",
         [](ObjManager& m, BaseObj&)
         { return m.LoadLayout("A", nullptr, "gui/layouts/other.layout") != nullptr; },
         "Invalid parameters"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the messages of one from satisfying the next.
        Common::CAssertCapture asserts;
        EXPECT_FALSE(c.load(Manager(), root)) << c.what;
        // An expected message may come with others, but a null one demands complete silence.
        if (c.message)
            EXPECT_TRUE(asserts.Contains(c.message)) << c.what;
        else
            EXPECT_EQ(asserts.Count(), 0u) << c.what;
    }
    // Nothing half-made stays.
    EXPECT_EQ(Manager().GetRegistryCount(), registered);
    EXPECT_EQ(Manager().GetLookCount(), 1);
    EXPECT_EQ(root.GetChildCount(), 0);
}

TEST_F(ObjFiles, TheSampleProjectLoadsItsCommonLook)
{
    // The built sample data of the game.
    std::filesystem::create_directories(m_folder.Path() / "data");
    // The copy creates the gui folder but not its parent, so the data folder has to exist by now.
    std::filesystem::copy(std::filesystem::path(VORLUND_BINARY_DIR) / "data/gui",
                          m_folder.Path() / "data/gui", std::filesystem::copy_options::recursive);
    Common::CAssertCapture asserts;
    m_system->CreateBucket();
    ASSERT_TRUE(m_system->LoadProject("gui/init.gui", nullptr));
    // The first message is printed on failure; the count guards the access when there is none.
    EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() ? asserts.Messages()[0] : "");
    const ObjManager::Look* look = Manager().FindLook("common");
    ASSERT_NE(look, nullptr);
    ASSERT_NE(look->FindPrototype("Group"), nullptr);
    EXPECT_STREQ(look->FindPrototype("Group")->TypeName(), "Node");
    BaseObj* panel = look->FindPrototype("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->TypeName(), "ImageObj");
    EXPECT_TRUE(panel->IsInteractEnabled());
    // The prototype lives under the look root, so a copy under the drawn root is what gets
    // measured and drawn.
    BaseObj* copy = Manager().CreateFromLook("Panel", &Manager().GetDrawnObjRoot(), "common", "Panel");
    ASSERT_NE(copy, nullptr);
    float width = 0.0f, height = 0.0f;
    copy->GetAbsSizePixels(width, height);
    EXPECT_EQ(width, 256.0f);
    EXPECT_EQ(height, 128.0f);

    // Framed: 8-pixel corners, edges repeated along the 240 x 112 between them, the middle
    // stretched over it and drawn first.
    const auto* frame = dynamic_cast<const ImgSubObj*>(copy->FindSubObj("ImgSubObj__auto__"));
    // The cast gives null both for a missing sub-object and for one of another class, so this
    // covers both.
    ASSERT_NE(frame, nullptr);
    const Imageset* common = m_system->GetImagesetManager().FindImageset("common");
    ASSERT_NE(common, nullptr);
    // The texture becomes ready some time after the load. Each try flushes the render work and
    // asks again, so the frame below is built with the texture present.
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return common->IsTextureReady();
        }));
    // The panel's size is in fixed pixels, so the smaller screen leaves the 256 x 128 as it was.
    m_system->GetScreen().SetSize(800, 600);
    const float milliseconds = 16.0f;
    m_system->SetFrameTime(&milliseconds);
    // The update runs between the begin and end of the scene so that its drawing falls inside it,
    // and the flush lets the queued work finish before the batch is read.
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    m_system->Update();
    m_thread->AddEndSceneWork();
    Flush();
    ASSERT_EQ(frame->GetBatch().GetGroupCount(), 1);
    const std::vector<GuiVertex>& vertices = frame->GetBatch().GetGroup(0).m_vertices;
    // Repeats are 8 pixels long: 240 / 8 = 30 on the top and bottom edges, 112 / 8 = 14 on the
    // left and right. With 4 corners and the middle that is 93 quads, or 372 vertices.
    EXPECT_EQ(vertices.size(), (4u + 2u * 30u + 2u * 14u + 1u) * 4u);
    // The size check above does not stop the test, so this one protects the indexing below.
    ASSERT_FALSE(vertices.empty());
    // The first quad is the middle, and vertices 0 and 2 are its opposite corners. It spans 8 to
    // 248 across and 8 to 120 down, each shifted back by half a pixel.
    EXPECT_EQ(vertices[0].x, 7.5f);
    EXPECT_EQ(vertices[0].y, 7.5f);
    EXPECT_EQ(vertices[2].x, 247.5f);
    EXPECT_EQ(vertices[2].y, 119.5f);
}
} // namespace
