// The GUI system on a started render thread: its construction and white image, the frame
// entry points, the GUI bucket made once and remade with its textures, and project files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorGui/Font.h"
#include "ZorGui/FontManager.h"
#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/SoundPlayer.h"
#include "ZorGui/StringTable.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"
#include "tools/fonts/BMFontWriter.h"

using namespace ZorGui;

namespace
{
// Stands in for the game's sound output. It answers 7 so that a test can tell its result from the
// 0 the system gives when nothing is played.
class RecordingPlayer : public SoundPlayer
{
public:
    uint8_t Play(const char* name) override
    {
        // Makes a std::string, which must not be built from null. This relies on the system
        // holding null names back, as the sounds test below checks.
        m_played.emplace_back(name);
        return 7;
    }
    std::vector<std::string> m_played;
};

class GuiSystem : public GuiTest::GuiSystemFixture
{
protected:
    // default_bucket='0' puts this texture in the GUI bucket. Its one image covers the whole 8 by
    // 4 texture the tests write, so its texture rectangle comes out as 0 to 1 both ways.
    const char* kSet = "<Imageset name='menus' texture='gui/textures/menus.dds' default_bucket='0'>"
                       "<Image name='Frame' left='0' top='0' right='8' bottom='4'/></Imageset>";
    // Leaves default_bucket out, so its texture does not depend on the GUI bucket.
    const char* kDefaultSet = "<Imageset name='cursor' texture='gui/textures/cursor.dds'>"
                              "<Image name='Arrow' left='0' top='0' right='4' bottom='4'/></Imageset>";
};

TEST_F(GuiSystem, ConstructionTakesTheShadersAndInitMakesTheWhiteImage)
{
    EXPECT_EQ(System::GetInstance(), m_system.get());
    ASSERT_NE(m_system->GetGuiShader(), nullptr);
    EXPECT_EQ(m_system->GetGuiShader()->GetFullName(), "gui");
    ASSERT_NE(m_system->GetFontShader(), nullptr);
    EXPECT_EQ(m_system->GetFontShader()->GetFullName(), "gui_font");
    ASSERT_NE(m_system->GetFontOutlineShader(), nullptr);
    EXPECT_EQ(m_system->GetFontOutlineShader()->GetFullName(), "gui_font_outline");
    // Construction leaves the GUI bucket out; it exists only after CreateBucket.
    EXPECT_EQ(m_system->GetBucket(), nullptr);
    EXPECT_EQ(m_system->GetSoundPlayer(), nullptr);
    EXPECT_EQ(m_system->GetDeviceGeneration(), 0u);
    // The pointer is tested against the tree of drawn objects, not against PointerObjRoot, which
    // is a root of its own.
    EXPECT_EQ(m_system->GetPointerManager().GetRoot(), &m_system->GetObjManager().GetDrawnObjRoot());
    EXPECT_STREQ(m_system->GetObjManager().GetDrawnObjRoot().GetName(), "DrawnObjRoot");
    EXPECT_STREQ(m_system->GetObjManager().GetPointerObjRoot().GetName(), "PointerObjRoot");
    EXPECT_STREQ(m_system->GetObjManager().GetLookRoot().GetName(), "LookRoot");
    EXPECT_STREQ(m_system->GetStringTable().GetText("__empty__"), "");

    Imageset* white = m_system->GetImagesetManager().FindImageset("WhiteBG");
    ASSERT_NE(white, nullptr);
    EXPECT_TRUE(white->IsDefaultBucket());
    ASSERT_NE(white->GetTexture(), nullptr);
    EXPECT_STREQ(white->GetTexture()->GetName(), "white_tex");
    EXPECT_EQ(white->GetTexture()->GetRefCount(), 2); // the registry and the imageset
    Image* image = white->FindImage("Img");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRefCount(), 2);
    EXPECT_EQ(image->GetPixelRect(), Rect(0, 0, 2, 2));
    // The texture object exists before its pixels are on the device. Width and texture rectangle
    // are therefore read only after the wait: 2 pixels over a width of 2 give 1.
    Flush();
    ASSERT_TRUE(RenderTest::WaitUntil([&] { return white->IsTextureReady(); }));
    EXPECT_EQ(white->GetTexture()->GetWidth(), 2u);
    EXPECT_EQ(image->GetTextureRect(), Rect(0, 0, 1, 1));
}

TEST_F(GuiSystem, FrameTimeUpdateDataPathAndSounds)
{
    // 16.5 has an exact float form, so the value can be compared without a tolerance.
    const float frame = 16.5f;
    m_system->SetFrameTime(&frame);
    EXPECT_EQ(m_system->GetScreen().GetFrameTime(), 16.5f);
    m_system->Update();
    m_system->RedrawAll();
    EXPECT_FALSE(m_system->IsInUpdate());

    m_system->SetDataPath("gui/textures");
    EXPECT_STREQ(m_system->GetDataPath(), "gui/textures");
    // Of the 600 characters the first 511 are kept, which with the terminator makes 512. A longer
    // path is cut, not refused.
    const std::string longPath(600, 'p');
    m_system->SetDataPath(longPath.c_str());
    EXPECT_EQ(std::string(m_system->GetDataPath()), std::string(511, 'p'));

    // Without a player the result is 0 and the call does nothing else that a caller has to handle.
    EXPECT_EQ(m_system->PlaySound("ui_click"), 0);
    RecordingPlayer player;
    m_system->SetSoundPlayer(&player);
    EXPECT_EQ(m_system->PlaySound("ui_click"), 7);
    // The null name gives 0 although a player is set, and the list below still holds one entry, so
    // the player was not called.
    EXPECT_EQ(m_system->PlaySound(nullptr), 0);
    EXPECT_EQ(player.m_played, std::vector<std::string>{"ui_click"});
    // The player is a local of this test while the system belongs to the fixture and lives longer,
    // so the pointer has to be taken back before the player is destroyed.
    m_system->SetSoundPlayer(nullptr);
}

TEST_F(GuiSystem, TheBucketIsMadeOnceAndRemadeWithItsTexturesLoadedAgain)
{
    WriteData("gui/textures/menus.dds", GuiTest::SolidDDS(8, 4));
    WriteData("gui/textures/cursor.dds", GuiTest::SolidDDS(4, 4));
    WriteData("gui/menus.imageset", kSet);
    WriteData("gui/cursor.imageset", kDefaultSet);
    Imageset* cursor = m_system->GetImagesetManager().LoadImageset("gui/cursor.imageset");
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsDefaultBucket()) << "no \"default_bucket\" reads as the default bucket";
    // Kept to show further down that making and deleting the GUI bucket leaves this very device
    // texture in place.
    ZorRenderer::Texture* cursorDevice = cursor->GetTexture()->GetDeviceTexture();
    ASSERT_NE(cursorDevice, nullptr);

    // Before the bucket the GUI-bucket texture waits with its path.
    Common::CAssertCapture asserts;
    // The load raises an assert but still returns the imageset. Its texture keeps name and path
    // without a device texture, and with no texture size to divide by, the image's texture
    // rectangle stays empty.
    Imageset* menus = m_system->GetImagesetManager().LoadImageset("gui/menus.imageset");
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(asserts.Contains("NULL bucket when trying to load a texture from file"));
    Texture* menuTexture = menus->GetTexture();
    EXPECT_STREQ(menuTexture->GetName(), "menus_texture");
    EXPECT_STREQ(menuTexture->GetPath(), "gui/textures/menus.dds");
    EXPECT_EQ(menuTexture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(menus->FindImage("Frame")->GetTextureRect(), Rect());

    ZorRenderer::Bucket* bucket = m_system->CreateBucket();
    ASSERT_NE(bucket, nullptr);
    EXPECT_STREQ(bucket->GetName(), "ZorGui_Bucket");
    // Counted after the first creation, so that an unchanged count shows the second CreateBucket
    // took no further slot.
    const int slots = m_thread->GetBucketSlotCount();
    EXPECT_EQ(m_system->CreateBucket(), bucket);
    EXPECT_EQ(m_thread->GetBucketSlotCount(), slots);
    // Nobody loaded the imageset again: CreateBucket itself has loaded the waiting texture from
    // the path it kept.
    ASSERT_NE(menuTexture->GetDeviceTexture(), nullptr);
    // The device texture exists at once but becomes ready later, so each try flushes before it
    // asks.
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return menus->IsTextureReady() && cursor->IsTextureReady();
        }));
    EXPECT_EQ(menuTexture->GetWidth(), 8u);
    EXPECT_EQ(menus->FindImage("Frame")->GetTextureRect(), Rect(0, 0, 1, 1));

    // Deleting the bucket drops the device textures made in it but not the texture objects or
    // their paths. The path is what the next CreateBucket loads from.
    m_system->DeleteBucket();
    EXPECT_EQ(m_system->GetBucket(), nullptr);
    EXPECT_EQ(menuTexture->GetDeviceTexture(), nullptr);
    EXPECT_STREQ(menuTexture->GetPath(), "gui/textures/menus.dds");
    EXPECT_EQ(cursor->GetTexture()->GetDeviceTexture(), cursorDevice) << "default-bucket textures stay";

    // The new bucket is only checked for null. Comparing it with the old pointer would prove
    // nothing, since a new object may get the same address.
    ASSERT_NE(m_system->CreateBucket(), nullptr);
    ASSERT_NE(menuTexture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(cursor->GetTexture()->GetDeviceTexture(), cursorDevice);
    // Only the menus are awaited, as the cursor's texture never left the device.
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return menus->IsTextureReady();
        }));
}

TEST_F(GuiSystem, AManualImagesetNeedsTheBucket)
{
    // WriteData takes the path below the data directory, while CreateManualImageset is given the
    // path with "data/" in front.
    WriteData("gui/logo.dds", GuiTest::SolidDDS(16, 8));
    Common::CAssertCapture asserts;
    m_system->CreateManualImageset("logo", "logo_tex", Rect(0, 0, 16, 8), "data/gui/logo.dds");
    // The whole list is compared, so a second assert would fail the test too. Nothing is
    // registered under the name, which lets the same call succeed once the bucket exists.
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"ZorGui bucket must be created"});
    EXPECT_EQ(m_system->GetImagesetManager().FindImageset("logo"), nullptr);

    m_system->CreateBucket();
    m_system->CreateManualImageset("logo", "logo_tex", Rect(0, 0, 16, 8), "data/gui/logo.dds");
    Imageset* logo = m_system->GetImagesetManager().FindImageset("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->IsDefaultBucket());
    // The second argument names the single image, so the image is found as "logo_tex" inside the
    // imageset "logo".
    ASSERT_NE(logo->FindImage("logo_tex"), nullptr);
    EXPECT_STREQ(logo->GetTexture()->GetPath(), "data/gui/logo.dds");
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return logo->IsTextureReady();
        }));
    EXPECT_EQ(logo->GetTexture()->GetWidth(), 16u);
}

TEST_F(GuiSystem, ProjectsReadFontsImagesetsAndLooksInThatOrder)
{
    WriteData("gui/textures/menus.dds", GuiTest::SolidDDS(8, 4));
    WriteData("gui/menus.imageset", kSet);
    FontTool::FontDesc body;
    body.lineHeight = 12;
    body.scaleW = 8;
    body.scaleH = 8;
    // The page is named without a directory, and its file is written beside the .fnt file.
    body.pages = {"body_0.dds"};
    const std::vector<uint8_t> bodyFile = FontTool::WriteBMFont(body);
    // The font file is binary. Copying by iterators keeps its zero bytes, where building the
    // string from a char pointer would end at the first one.
    WriteData("gui/fonts/body.fnt", std::string(bodyFile.begin(), bodyFile.end()));
    WriteData("gui/fonts/body_0.dds", GuiTest::SolidDDS(8, 8));
    // The root element is "P" here and "Project" in all.gui; both load, so its name does not
    // matter. Sections may be left out, as this project has only looks.
    WriteData("gui/looks.gui", "<P><Looks><Look path='gui/looks/a.look'/><Look path='gui/looks/b.look'/>"
                               "</Looks></P>");
    WriteData("gui/all.gui",
              "<Project><Looks><Look path='gui/looks/main.look'/></Looks>"
              "<Imagesets><Imageset path='gui/menus.imageset'/><Imageset path='gui/none.imageset'/>"
              "</Imagesets><Fonts><Font name='Body' path='gui/fonts/body.fnt'/></Fonts></Project>");
    // The elements are never closed, so the parse fails, which is another failure than that of the
    // missing file.
    WriteData("gui/broken.gui", "<Project><Looks>");
    WriteData("gui/looks/a.look", "<Look name='a'><Prototype type='Node' name='Group'/></Look>");
    WriteData("gui/looks/b.look", "<Look name='b'/>");
    WriteData("gui/looks/main.look", "<Look name='main'/>");

    std::vector<Imageset*> loaded;
    EXPECT_TRUE(m_system->LoadProject("gui/looks.gui", &loaded));
    EXPECT_TRUE(loaded.empty());
    ObjManager& objects = m_system->GetObjManager();
    EXPECT_EQ(objects.GetLookCount(), 2);
    ASSERT_NE(objects.FindLook("a"), nullptr);
    EXPECT_NE(objects.FindLook("a")->FindPrototype("Group"), nullptr);
    EXPECT_NE(objects.FindLook("b"), nullptr);

    Common::CAssertCapture asserts;
    EXPECT_FALSE(m_system->LoadProject("gui/broken.gui", &loaded));
    EXPECT_FALSE(m_system->LoadProject("gui/missing.gui", &loaded));
    // A project that cannot be read leaves the caller's list and the looks loaded earlier as they
    // were.
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(objects.GetLookCount(), 2);

    // The menus belong to the GUI bucket, so it is made first and their texture can load along
    // with the project.
    m_system->CreateBucket();
    // The project counts as loaded although one of its imagesets has no file. The list keeps one
    // entry for each listed imageset in file order, so an index matches its place in the file.
    EXPECT_TRUE(m_system->LoadProject("gui/all.gui", &loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], m_system->GetImagesetManager().FindImageset("menus"));
    EXPECT_NE(loaded[0], nullptr);
    EXPECT_EQ(loaded[1], nullptr) << "a listed imageset that does not load is listed as null";
    Font* font = m_system->GetFontManager().FindFont("Body");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetLineHeight(), 12);
    // Its page is let go only once it is on the device.
    EXPECT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return font->GetTexture()->IsReady();
        }));
    m_system->GetFontManager().ReleaseFont(font);
    // Looks add up over projects: a and b from the first, main from this one.
    EXPECT_EQ(objects.GetLookCount(), 3);
    EXPECT_NE(objects.FindLook("main"), nullptr);
}
} // namespace
