// Image sub-objects on the GUI system with the null device: the nine-slice layout their quads
// take (stretched and tiled parts, the half-pixel shift, the owner's alpha, clipping, parts
// waiting for their textures, images without pixels), their XML both ways, the images of
// object states and the "Image" overrides of an object against its prototype.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Support/XmlElement.h"
#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Obj/ImageObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/SubObj/ImgSubObj.h"
#include "ZorGui/Texture.h"

using namespace ZorGui;

namespace
{
// A 64 x 32 texture of the default bucket: all of it, a 16-pixel tile, an image without width.
const char* const kNine = "<Imageset name='nine' texture='gui/nine.dds' default_bucket='1'>"
                          "<Image name='Whole' left='0' top='0' right='64' bottom='32'/>"
                          "<Image name='Tile' left='0' top='0' right='16' bottom='16'/>"
                          "<Image name='Empty' left='8' top='0' right='8' bottom='16'/></Imageset>";
// One of the GUI bucket, which waits for that bucket.
const char* const kLate = "<Imageset name='late' texture='gui/late.dds' default_bucket='0'>"
                          "<Image name='Corner' left='0' top='0' right='8' bottom='8'/></Imageset>";

// Position and texture coordinates of a GuiVertex without its colour, so that layout can be
// compared apart from tint and alpha. A quad's four corners come in the order top left, bottom
// left, bottom right, top right.
struct Corner
{
    float x, y, u, v;
};

// Drives image sub-objects through whole frames and reads the quads back from their batches. Tests
// build pictures with Picture(), change the parts of their states, call Frame() and then look at
// Corners(), the vertex colours and IsDirty(). The XML tests go through Written() and
// WrittenSubObj() instead and compare text. Sizes are in pixels on an 800 x 600 screen, and the
// texture of "nine" is ready before a test begins.
class ImgSubObjs : public GuiTest::GuiSystemFixture
{
protected:
    // The files must be on disk before the load. "late" is written but not loaded, since the test
    // that waits for a texture loads it itself. The asserts raised during set-up are cleared at
    // the end, so a test sees its own alone.
    void SetUp() override
    {
        GuiTest::GuiSystemFixture::SetUp();
        m_system->GetScreen().SetSize(800, 600);
        WriteData("gui/nine.dds", GuiTest::SolidDDS(64, 32));
        WriteData("gui/nine.imageset", kNine);
        WriteData("gui/late.dds", GuiTest::SolidDDS(8, 8));
        WriteData("gui/late.imageset", kLate);
        Imageset* nine = m_system->GetImagesetManager().LoadImageset("gui/nine.imageset");
        ASSERT_NE(nine, nullptr);
        // Textures become ready some time after the load, so the condition flushes and asks again.
        // Without the wait, a first Frame() could find parts whose texture is missing and leave
        // the sub-object dirty.
        ASSERT_TRUE(RenderTest::WaitUntil(
            [&]
            {
                Flush();
                return nine->IsTextureReady() &&
                       m_system->GetImagesetManager().FindImageset("WhiteBG")->IsTextureReady();
            }));
        m_asserts.Clear();
    }
    ObjManager& Manager() { return m_system->GetObjManager(); }
    // UDim2 takes scale and offset for x, then scale and offset for y. Both scales are 0 here, so
    // position and size are plain pixels whatever the parent's size.
    ImageObj* Picture(const char* name, BaseObj* parent, float x, float y, float width, float height)
    {
        ImageObj* picture = Manager().CreateImage(name, parent);
        EXPECT_NE(picture, nullptr);
        picture->SetPosition(UDim2(0, x, 0, y), 0);
        picture->SetSize(UDim2(0, width, 0, height), 0);
        return picture;
    }
    // Meant for pictures whose image sub-object exists: the result of the cast is dereferenced
    // without a check.
    static ImgSubObj& Images(ImageObj& picture) { return *dynamic_cast<ImgSubObj*>(picture.GetImgSubObj()); }
    // A frame of the draw pass.
    void Frame()
    {
        // The same frame time is given twice in different units: 16 milliseconds to the GUI system
        // and 0.016 seconds to the render thread.
        float milliseconds = 16.0f;
        m_system->SetFrameTime(&milliseconds);
        m_thread->AddBeginSceneWork(0.016f, 0.0f);
        // Update() has to stand between the begin and end scene work to belong to the scene, and
        // Flush() comes last so that the batches are read after the frame.
        m_system->Update();
        m_thread->AddEndSceneWork();
        Flush();
    }
    // A group that does not exist gives an empty list instead of an access out of range, so a test
    // can ask for the corners of something that drew nothing.
    static std::vector<Corner> Corners(const ImgSubObj& images, int group = 0)
    {
        std::vector<Corner> corners;
        if (group >= images.GetBatch().GetGroupCount())
            return corners;
        for (const GuiVertex& vertex : images.GetBatch().GetGroup(group).m_vertices)
            corners.push_back({vertex.x, vertex.y, vertex.u, vertex.v});
        return corners;
    }
    static void ExpectCorners(const std::vector<Corner>& shown, const std::vector<Corner>& expected)
    {
        // Stops here on different sizes, because the loop indexes both lists by the size of one.
        // The assertion leaves this helper, not the test that called it.
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_FLOAT_EQ(shown[i].x, expected[i].x) << "corner " << i;
            EXPECT_FLOAT_EQ(shown[i].y, expected[i].y) << "corner " << i;
            EXPECT_FLOAT_EQ(shown[i].u, expected[i].u) << "corner " << i;
            EXPECT_FLOAT_EQ(shown[i].v, expected[i].v) << "corner " << i;
        }
    }
    // Being a member, it is already capturing while SetUp() runs.
    Common::CAssertCapture m_asserts;

    // Text of the whole object, including the "Image" overrides that are written against its
    // prototype.
    static std::string Written(BaseObj& object)
    {
        TiXmlElement element("Child");
        object.Xml(&element, true);
        TiXmlPrinter printer;
        element.Accept(&printer);
        return printer.CStr();
    }
    // Text of one sub-object without its name, so two sub-objects of different names can give
    // equal text. The indents and line ends come from TiXmlPrinter, and the expected strings
    // contain them.
    static std::string WrittenSubObj(SubObj& subObj)
    {
        TiXmlElement element("SubObj");
        subObj.SerializeXml(element, true);
        TiXmlPrinter printer;
        element.Accept(&printer);
        return printer.CStr();
    }
};

// Corners are relative to the object: its position of 30, 40 does not appear in them. The 200 x
// 100 area moves by half a pixel to -0.5..199.5 and -0.5..99.5, and the texture coordinates run
// from 0 to 1 because "Whole" covers the full 64 x 32 texture.
TEST_F(ImgSubObjs, ALoneMiddleStretchesOverTheObjectHalfAPixelUp)
{
    ImageObj* picture = Picture("Pic", &Manager().GetDrawnObjRoot(), 30, 40, 200, 100);
    picture->SetImage("nine", "Whole", StateImgSubObj::kMiddle);
    EXPECT_STREQ(picture->GetImage(StateImgSubObj::kMiddle), "Whole");
    EXPECT_STREQ(Images(*picture).GetCurrentState()->GetName(), "EnabledState");
    Frame();
    ExpectCorners(Corners(Images(*picture)),
                  {{-0.5f, -0.5f, 0, 0}, {-0.5f, 99.5f, 0, 1}, {199.5f, 99.5f, 1, 1}, {199.5f, -0.5f, 1, 0}});
    ASSERT_EQ(Images(*picture).GetBatch().GetGroupCount(), 1);
    EXPECT_EQ(Images(*picture).GetBatch().GetGroup(0).m_vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_FALSE(Images(*picture).IsDirty());
}

// Tiles of 16 pixels fill a width of 40 as 16 + 16 + 8. A full tile ends at u = 16 / 64 = 0.25,
// and the cut one at 8 / 64 = 0.125, so the image is cropped and not squeezed. Vertically the part
// is still stretched, but its height of 16 equals the tile's, which gives v = 16 / 32 = 0.5.
TEST_F(ImgSubObjs, AnUnstretchedImageTilesWithTheLastColumnCut)
{
    ImageObj* picture = Picture("Tiles", &Manager().GetDrawnObjRoot(), 0, 0, 200, 100);
    picture->SetImage("nine", "Tile", 1);
    // The part exists once SetImage() has given it an image. Its fields are changed before the
    // first Frame(), so the first build already uses them.
    ImgInfo& part = *Images(*picture).GetCurrentImgState()->GetPart(1);
    part.m_kSurfSize = UDim2(0, 40, 0, 16);
    part.m_bStretchedX = false;
    Frame();
    ExpectCorners(Corners(Images(*picture)), {{-0.5f, -0.5f, 0, 0},
                                              {-0.5f, 15.5f, 0, 0.5f},
                                              {15.5f, 15.5f, 0.25f, 0.5f},
                                              {15.5f, -0.5f, 0.25f, 0},
                                              {15.5f, -0.5f, 0, 0},
                                              {15.5f, 15.5f, 0, 0.5f},
                                              {31.5f, 15.5f, 0.25f, 0.5f},
                                              {31.5f, -0.5f, 0.25f, 0},
                                              {31.5f, -0.5f, 0, 0},
                                              {31.5f, 15.5f, 0, 0.5f},
                                              {39.5f, 15.5f, 0.125f, 0.5f},
                                              {39.5f, -0.5f, 0.125f, 0}});
}

// The owner's alpha is applied when the vertices are built and is not stored in the parts. After
// the tint, the part holds 0xFF20A040 while its vertices hold 0x7F20A040, with 127 = 0x7F in place
// of the full alpha.
TEST_F(ImgSubObjs, TheOwnersAlphaFadesTheTintAndATintColoursEveryPart)
{
    ImageObj* picture = Picture("Faded", &Manager().GetDrawnObjRoot(), 0, 0, 50, 50);
    picture->SetImage("nine", "Whole", StateImgSubObj::kMiddle);
    picture->SetImage("nine", "Tile", 0);
    Images(*picture).GetCurrentImgState()->GetPart(0)->m_kSurfSize = UDim2(0, 8, 0, 8);
    picture->SetAlpha(0.5f);
    Frame();
    // Both parts take their image from the texture of "nine" and share one group.
    ASSERT_EQ(Images(*picture).GetBatch().GetGroupCount(), 1);
    for (const GuiVertex& vertex : Images(*picture).GetBatch().GetGroup(0).m_vertices)
        EXPECT_EQ(vertex.colour, 0x7FFFFFFFu) << "trunc(0.5 x 255) = 127";

    Images(*picture).AddState("PointedState", nullptr);
    // Setting the tint marks the sub-object dirty by itself, so the next Frame() rebuilds the
    // vertices.
    Images(*picture).SetTint(0xFF20A040u);
    EXPECT_TRUE(Images(*picture).IsDirty());
    EXPECT_EQ(Images(*picture).GetCurrentImgState()->GetPart(0)->m_uColour, 0xFF20A040u);
    Frame();
    ASSERT_EQ(Images(*picture).GetBatch().GetGroupCount(), 1);
    const std::vector<GuiVertex>& vertices = Images(*picture).GetBatch().GetGroup(0).m_vertices;
    ASSERT_EQ(vertices.size(), 8u) << "the middle, then the corner over it";
    for (const GuiVertex& vertex : vertices)
        EXPECT_EQ(vertex.colour, 0x7F20A040u);
    // Vertices 4 to 7 are the corner part, drawn after the middle although its index is 0. It is 8
    // pixels wide, so its right edge lies at 8 - 0.5 = 7.5.
    EXPECT_FLOAT_EQ(vertices[4].x, -0.5f);
    EXPECT_FLOAT_EQ(vertices[6].x, 7.5f);
}

// The child begins at 50 in a parent 100 wide, so half of it is visible. Its 100 pixels need seven
// tiles of 16 in each direction, as six reach only 96. Clipping leaves four of the seven columns.
TEST_F(ImgSubObjs, TilesOutsideTheVisibleAreaAreDroppedWhenClippedByTheObject)
{
    ImageObj* frame = Picture("Frame", &Manager().GetDrawnObjRoot(), 0, 0, 100, 100);
    ImageObj* child = Picture("Child", frame, 50, 0, 100, 100);
    child->SetImage("nine", "Tile", StateImgSubObj::kMiddle);
    ImgInfo& part = *Images(*child).GetCurrentImgState()->GetPart(StateImgSubObj::kMiddle);
    part.m_bStretchedX = false;
    part.m_bStretchedY = false;
    Frame();
    // Columns at -0.5, 15.5, 31.5, 47.5 meet the visible -0.5..49.5; seven rows down to 100.
    EXPECT_EQ(Corners(Images(*child)).size(), 4u * 7u * 4u);
    // The change takes effect in the next frame without further calls: 7 x 7 tiles with four
    // corners each make 196 vertices, against 112 before.
    Images(*child).SetClippedByObj(false);
    Frame();
    EXPECT_EQ(Corners(Images(*child)).size(), 7u * 7u * 4u);
}

// "late" belongs to the GUI bucket, so its texture is not ready after the load as that of "nine"
// is. The part using it is left out of the batch, and the dirty flag stays set so that a later
// frame can add it.
TEST_F(ImgSubObjs, APartWaitingForItsTextureKeepsTheSubObjectDirtyWhileTheOthersDraw)
{
    Imageset* late = m_system->GetImagesetManager().LoadImageset("gui/late.imageset");
    ASSERT_NE(late, nullptr);
    ImageObj* picture = Picture("Waiting", &Manager().GetDrawnObjRoot(), 0, 0, 64, 64);
    picture->SetImage("nine", "Whole", StateImgSubObj::kMiddle);
    picture->SetImage("late", "Corner", 0);
    // A second frame shows that building an incomplete batch does not clear the flag and that the
    // drawn part is not added twice.
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        EXPECT_EQ(Images(*picture).GetBatch().GetGroupCount(), 1) << frame;
        EXPECT_EQ(Corners(Images(*picture)).size(), 4u) << frame;
        EXPECT_TRUE(Images(*picture).IsDirty()) << "rebuilt again next frame";
    }
    // This is the step that lets the texture of "late" become ready; the wait after it would not
    // succeed on frames alone.
    m_system->CreateBucket();
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Flush();
            return late->IsTextureReady();
        }));
    Frame();
    // The second group is the part from the other texture. With nothing left to wait for, the flag
    // is cleared without the test touching the picture.
    EXPECT_EQ(Images(*picture).GetBatch().GetGroupCount(), 2);
    EXPECT_FALSE(Images(*picture).IsDirty());
}

// Two ways of drawing nothing: an image 8 - 8 = 0 pixels wide, and an object that lies outside the
// screen.
TEST_F(ImgSubObjs, ARepeatedImageWithoutPixelsIsSkippedAndAnEmptyClipDrawsNothing)
{
    ImageObj* picture = Picture("Empty", &Manager().GetDrawnObjRoot(), 0, 0, 64, 64);
    picture->SetImage("nine", "Empty", StateImgSubObj::kMiddle);
    // Switching off the stretching is what matters here: repeating an image of width 0 would make
    // no progress across the object, so the part has to be skipped before it is tiled.
    Images(*picture).GetCurrentImgState()->GetPart(StateImgSubObj::kMiddle)->m_bStretchedX = false;
    picture->SetImage("nine", "Tile", 0);
    Frame();
    EXPECT_EQ(Corners(Images(*picture)).size(), 4u) << "only the corner";

    // At 900, 700 the picture begins beyond the right and bottom edges of the 800 x 600 screen.
    ImageObj* outside = Picture("Outside", &Manager().GetDrawnObjRoot(), 900, 700, 64, 64);
    outside->SetImage("nine", "Whole", StateImgSubObj::kMiddle);
    Frame();
    EXPECT_EQ(Images(*outside).GetBatch().GetGroupCount(), 0);
    // An empty clip leaves the sub-object dirty, so it is tried again in later frames and not
    // taken as finished.
    EXPECT_TRUE(Images(*outside).IsDirty());
}

// Bad input is put right piece by piece and does not stop the read: the state with the unknown
// place and the unknown imageset still arrives with its other values.
TEST_F(ImgSubObjs, ReadingPartsUnknownPlacesMissingImagesetsAndTwiceNamedStates)
{
    ImageObj* picture = Picture("Read", &Manager().GetDrawnObjRoot(), 0, 0, 64, 64);
    auto* images = new ImgSubObj("Face", picture);
    ASSERT_TRUE(picture->AddSubObj(images));
    const auto element = TestSupport::ParseElement(R"(<SubObj type="ImgSubObj" name="Face">
        <State name="Lit"><ImgInfo loc="NOWHERE"><Image set="nine" image="Tile"/></ImgInfo>
          <ImgInfo loc="BORDER_LEFT"><Image set="nope" image="Tile"/><Color r="1" g="2" b="3" a="4"/>
            <SurfPos scale_x="0.5" offset_x="2" scale_y="0" offset_y="-3"/><Stretched on_x="0" on_y="1"/></ImgInfo></State>
        <State name="Lit"><ImgInfo loc="CORNER_TOP_LEFT"/></State>
        <DefaultState name="Lit"/></SubObj>)");
    images->SerializeXml(*element, false);
    ASSERT_EQ(images->GetStateCount(), 1) << "the second Lit is skipped";
    const StateImgSubObj* lit = images->FindImgState("Lit");
    // The corner was in the second Lit, which is skipped whole and not merged into the first.
    EXPECT_EQ(lit->GetPart(0), nullptr);
    // The unknown place NOWHERE has fallen back to the middle.
    ASSERT_NE(lit->GetPart(StateImgSubObj::kMiddle), nullptr);
    EXPECT_STREQ(lit->GetPart(StateImgSubObj::kMiddle)->GetImageName(), "Tile");
    const ImgInfo* left = lit->GetPart(7);
    ASSERT_NE(left, nullptr);
    EXPECT_STREQ(left->GetImagesetName(), "WhiteBG") << "an unknown imageset leaves the part's image";
    // Alpha is the highest byte, followed by red, green and blue: a = 4, r = 1, g = 2, b = 3 give
    // 0x04010203.
    EXPECT_EQ(left->m_uColour, 0x04010203u);
    EXPECT_EQ(left->m_kSurfPos, UDim2(0.5f, 2, 0, -3));
    // The XML has no SurfSize for this part, so it keeps the default: the full size of the object
    // with no offset.
    EXPECT_EQ(left->m_kSurfSize, UDim2(1, 0, 1, 0));
    EXPECT_FALSE(left->m_bStretchedX);
    EXPECT_TRUE(left->m_bStretchedY);
    EXPECT_EQ(images->GetCurrentState(), lit);
    EXPECT_TRUE(m_asserts.Contains("This named state already exists"));

    // A plain StateSubObj lacks the parts of an image state, so it is refused as a model for a new
    // one.
    const StateSubObj plain("Plain");
    EXPECT_EQ(images->AddState("Plain", &plain), nullptr);
    EXPECT_TRUE(m_asserts.Contains("Incompatible types"));
    // A missing place name means the middle, as an unknown one does. In the other direction, 9 is
    // past the last part and has no name.
    EXPECT_EQ(ImgSubObj::GetPartIndex(nullptr), StateImgSubObj::kMiddle);
    EXPECT_EQ(ImgSubObj::GetPartName(9), nullptr);
}

// A picture to which no state was given still writes "EnabledState" with a bare middle part, while
// the same kind of sub-object on a Node writes no states.
TEST_F(ImgSubObjs, WritingGivesStatesPartsInOrderAndTheDefaultOfAStatelessPicture)
{
    ImageObj* picture = Picture("Write", &Manager().GetDrawnObjRoot(), 0, 0, 64, 64);
    EXPECT_EQ(
        WrittenSubObj(Images(*picture)),
        "<SubObj>\n    <State name=\"EnabledState\">\n        <ImgInfo loc=\"MIDDLE\" />\n    </State>\n"
        "    <DefaultState name=\"EnabledState\" />\n    <ClippedByObj value=\"1\" />\n</SubObj>\n");
    Node* holder = Manager().CreateNode("Holder", &Manager().GetDrawnObjRoot());
    auto* plain = new ImgSubObj("Plain", holder);
    ASSERT_TRUE(holder->AddSubObj(plain));
    EXPECT_EQ(WrittenSubObj(*plain), "<SubObj>\n    <ClippedByObj value=\"1\" />\n</SubObj>\n")
        << "only a picture writes the default state";

    // Part 4 is set before part 2, so the order in the text shows that parts are written by index
    // and not in the order they were set.
    picture->SetImage("nine", "Tile", 4);
    picture->SetImage("nine", "Whole", 2);
    const std::string written = WrittenSubObj(Images(*picture));
    EXPECT_LT(written.find("CORNER_TOP_RIGHT"), written.find("CORNER_BOTTOM_RIGHT"));
    EXPECT_NE(written.find("<Image set=\"nine\" image=\"Tile\" />"), std::string::npos) << written;
    EXPECT_NE(written.find("<Color r=\"255\" g=\"255\" b=\"255\" a=\"255\" />"), std::string::npos)
        << written;
    EXPECT_NE(written.find("<Stretched on_x=\"1\" on_y=\"1\" />"), std::string::npos) << written;
}

// Reads the fixture into one sub-object, writes it, reads that text into a second and compares the
// two texts. The fixture uses values unlike the defaults, such as a clip flag of 0 and a
// horizontal stretch of 0, so a lost value does not pass for a default.
TEST_F(ImgSubObjs, AFixtureSurvivesReadWriteRead)
{
    const auto fixture = TestSupport::ParseElement(R"(<SubObj type="ImgSubObj" name="Face">
        <State name="Lit"><ImgInfo loc="MIDDLE"><Image set="nine" image="Whole"/><Color r="10" g="20" b="30" a="40"/>
          <SurfPos scale_x="0.25" offset_x="4" scale_y="0.5" offset_y="-2"/><SurfSize scale_x="0" offset_x="12" scale_y="1" offset_y="-8"/>
          <Stretched on_x="0" on_y="1"/></ImgInfo><ImgInfo loc="BORDER_TOP"><Image set="nine" image="Tile"/></ImgInfo></State>
        <State name="Grey"/><ClippedByObj value="0"/><Link obj_state="DisabledState" subobj_state="Grey"/>
        <DefaultState name="Lit"/></SubObj>)");
    Node* holder = Manager().CreateNode("Holder", &Manager().GetDrawnObjRoot());
    auto* first = new ImgSubObj("First", holder);
    auto* second = new ImgSubObj("Second", holder);
    ASSERT_TRUE(holder->AddSubObj(first) && holder->AddSubObj(second));
    first->SerializeXml(*fixture, false);
    const std::string written = WrittenSubObj(*first);
    const auto again = TestSupport::ParseElement(written);
    second->SerializeXml(*again, false);
    EXPECT_EQ(WrittenSubObj(*second), written);
    // Equal texts alone would also result if the first read had dropped something, so a few values
    // are compared with the fixture itself.
    EXPECT_FALSE(second->IsClippedByObj());
    EXPECT_STREQ(second->GetLinkedState("DisabledState")->GetName(), "Grey");
    EXPECT_EQ(second->FindImgState("Lit")->GetPart(StateImgSubObj::kMiddle)->m_kSurfSize,
              UDim2(0, 12, 1, -8));
}

// A state is chosen by number here: 0 and 2 find the two states added below, and 4 stands for
// PushedState, which this picture lacks. Setting one state leaves the others alone, so index 0 has
// no image until both are set together.
TEST_F(ImgSubObjs, StateImagesAreSetByIndexAndForEveryState)
{
    ImageObj* picture = Picture("States", &Manager().GetDrawnObjRoot(), 0, 0, 64, 64);
    ImgSubObj& images = Images(*picture);
    images.AddState("EnabledState", nullptr);
    images.AddState("PointedState", nullptr);
    images.SetDefaultState("EnabledState");
    const char* name = ImageObj::kImgSubObjName;
    EXPECT_TRUE(picture->SetSubObjStateImage(name, "nine", "Tile", 2));
    EXPECT_STREQ(picture->GetSubObjStateImage(name, 2), "Tile");
    EXPECT_EQ(picture->GetSubObjStateImage(name, 0), nullptr);
    // A missing state or sub-object is reported by false and is not created.
    EXPECT_FALSE(picture->SetSubObjStateImage(name, "nine", "Tile", 4)) << "no PushedState";
    EXPECT_FALSE(picture->SetSubObjStateImage("Nothing", "nine", "Tile", 0));
    // Clears the dirty flag first, so that the redraw checked below comes from setting the images
    // and not from the set-up.
    Frame();
    EXPECT_FALSE(images.IsDirty());
    // Succeeds although some states, such as PushedState, are missing: the ones that exist are
    // set.
    EXPECT_TRUE(picture->SetSubObjStateImage(name, "nine", "Whole", BaseObj::kEveryState));
    EXPECT_STREQ(picture->GetSubObjStateImage(name, 0), "Whole");
    EXPECT_STREQ(picture->GetSubObjStateImage(name, 2), "Whole");
    Frame();
    ASSERT_EQ(Corners(images).size(), 4u) << "the current state redrew";
    // Corner 2 is the bottom right. "Whole" ends at u = 64 / 64 = 1, where "Tile" would end at
    // 0.25.
    EXPECT_FLOAT_EQ(Corners(images)[2].u, 1.0f);
}

// An instance made from a look starts with its prototype's images and writes just the parts that
// differ. Reading works the other way round: an override changes a part that is already there and
// creates neither states nor parts.
TEST_F(ImgSubObjs, ImageOverridesAreWrittenWherePartsDifferFromThePrototypeAndReadWhereTheyExist)
{
    ObjManager::Look* look = Manager().CreateLook("menus");
    ASSERT_NE(look, nullptr);
    ImageObj* prototype = Manager().CreateImage("Pic", look->m_pNode);
    ASSERT_NE(prototype, nullptr);
    prototype->SetImage("nine", "Whole", StateImgSubObj::kMiddle);
    prototype->SetImage("nine", "Tile", 0);
    Node* screen = Manager().CreateNode("Screen", &Manager().GetDrawnObjRoot());
    Node* holder = Manager().CreateNode("Holder", screen);
    // Takes the look's name and the prototype's name in that look, here the "Pic" created above.
    auto* instance = dynamic_cast<ImageObj*>(Manager().CreateFromLook("Inst", holder, "menus", "Pic"));
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->GetImage(StateImgSubObj::kMiddle), "Whole") << "the prototype's images";
    EXPECT_EQ(Written(*instance).find("<Image name="), std::string::npos) << "nothing differs";

    // The prototype has "Tile" in part 0, so this makes one difference; the middle still matches
    // and must not be written.
    instance->SetImage("nine", "Whole", 0);
    const std::string written = Written(*instance);
    EXPECT_NE(written.find("<Image name=\"ImgSubObj__auto__\" state=\"EnabledState\" set=\"nine\" "
                           "image=\"Whole\" loc=\"CORNER_TOP_LEFT\" />"),
              std::string::npos)
        << written;
    // The first and last find agree when the text occurs once and also when it is absent, so this
    // rules out a second occurrence.
    EXPECT_EQ(written.find("loc=\"MIDDLE\" />"), written.rfind("loc=\"MIDDLE\" />"));
    EXPECT_EQ(written.find("image=\"Whole\" loc=\"MIDDLE\""), std::string::npos);

    // Without a prototype every part with an image is written (this one has only the border).
    ImageObj* loose = Picture("Loose", holder, 0, 0, 8, 8);
    // With no prototype to compare with, having an image is enough for a part to be written. Index
    // 3 is written as BORDER_RIGHT.
    loose->SetImage("nine", "Tile", 3);
    const std::string looseWritten = Written(*loose);
    EXPECT_NE(looseWritten.find("image=\"Tile\" loc=\"BORDER_RIGHT\""), std::string::npos) << looseWritten;
    EXPECT_EQ(looseWritten.find("<Image name="), looseWritten.rfind("<Image name="))
        << "one part, one override";

    // The first override has a target. The others name a state, a part and a sub-object that the
    // instance does not have, and are passed over.
    const auto read = TestSupport::ParseElement(R"(<Child>
        <Image name="ImgSubObj__auto__" state="EnabledState" set="nine" image="Tile" loc="MIDDLE"/>
        <Image name="ImgSubObj__auto__" state="PushedState" set="nine" image="Tile" loc="MIDDLE"/>
        <Image name="ImgSubObj__auto__" state="EnabledState" set="nine" image="Tile" loc="BORDER_LEFT"/>
        <Image name="Nothing" state="EnabledState" set="nine" image="Tile" loc="MIDDLE"/></Child>)");
    instance->XmlProperties(read.get(), false);
    EXPECT_STREQ(instance->GetImage(StateImgSubObj::kMiddle), "Tile");
    // Index 7 is BORDER_LEFT, the place named by the third override.
    EXPECT_EQ(instance->GetImage(7), nullptr) << "a part that does not exist is not made";
}
} // namespace
