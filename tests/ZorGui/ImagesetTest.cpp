// Imagesets and GUI textures: the imageset file and its errors, shared textures and their
// counts, images and their texture rectangles, the XML written back, and the full registries.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"

using namespace ZorGui;

namespace
{
// Checks how imageset files turn into imagesets and counted textures in the two managers of one
// GUI system. File tests write their XML below the data folder, load it by its path relative to
// that folder, and compare the result and the exact list of assert messages. The texture counts
// checked here follow one rule: one more than the number of users, so a texture with a single
// imageset stands at 2. SetUp() makes a new System for each test, so names and counts do not carry
// over.
class ImagesetFiles : public GuiTest::GuiSystemFixture
{
protected:
    ImagesetManager& Sets() { return m_system->GetImagesetManager(); }
    TextureManager& Textures() { return m_system->GetTextureManager(); }
};

TEST_F(ImagesetFiles, TheSecondLoadOfAFileIsRefusedAndTheFirstStays)
{
    WriteData("gui/a.imageset", "<Imageset name='a' texture='gui/a.dds'><Image name='One' left='1' top='2' "
                                "right='3' bottom='4'/></Imageset>");
    Imageset* first = Sets().LoadImageset("gui/a.imageset");
    ASSERT_NE(first, nullptr);
    // The capture begins after the first load, so its list holds the messages of the refused load
    // alone.
    Common::CAssertCapture asserts;
    EXPECT_EQ(Sets().LoadImageset("gui/a.imageset"), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Imageset with same name already exists"});
    EXPECT_EQ(Sets().FindImageset("a"), first);
    EXPECT_EQ(first->GetImageCount(), 1);
    // Still one more than the single imageset; a count left behind by the refused load would make
    // it 3.
    EXPECT_EQ(first->GetTexture()->GetRefCount(), 2);
}

// A refused file may leave nothing behind. Apart from the case without a name, the cases all carry
// the name x, so a leftover imageset or "x_texture" would be found. The load after the loop uses x
// as well and would be refused as a duplicate if the name had been kept.
TEST_F(ImagesetFiles, BadFilesAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::string xml;
        // The whole expected list, so an extra assert fails the case just as a missing one does.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"unparsable", "<Imageset name='x' texture='t.dds'", {"Cannot open Imageset xml file"}},
        {"no Imageset element",
         "<Other name='x' texture='t.dds'/>",
         {"Imageset xml file has no Imageset element"}},
        {"no name", "<Imageset texture='t.dds'/>", {"Imageset must have a name"}},
        {"no texture", "<Imageset name='x'/>", {"Imageset must declare a texture file"}},
        {"texture path too long",
         "<Imageset name='x' texture='" + std::string(512, 't') + "'/>",
         {"Texture path too long"}},
    };
    for (const Case& c : cases)
    {
        WriteData("gui/bad.imageset", c.xml);
        Common::CAssertCapture asserts;
        EXPECT_EQ(Sets().LoadImageset("gui/bad.imageset"), nullptr) << c.what;
        EXPECT_EQ(asserts.Messages(), c.messages) << c.what;
        EXPECT_EQ(Sets().FindImageset("x"), nullptr) << c.what;
        EXPECT_FALSE(Textures().HasTexture("x_texture")) << c.what;
    }
    // A path of 511 characters still fits the record.
    WriteData("gui/fits.imageset", "<Imageset name='x' texture='" + std::string(511, 't') + "'/>");
    // No DDS file exists under this path, yet the load returns an imageset: it does not depend on
    // the texture file being there.
    Imageset* fits = Sets().LoadImageset("gui/fits.imageset");
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::string(fits->GetTexture()->GetPath()), std::string(511, 't'));
    // What loaded before stays: the white image is untouched.
    EXPECT_NE(Sets().FindImageset("WhiteBG"), nullptr);
}

// Coordinates carry over from one Image element to the next. B gives left alone, so its 5 joins
// the 2, 30 and 40 of A. In C, nan and inf are read as 0, while the word "zero" is no number and
// leaves bottom at 40. D inherits right 0 and bottom 40 from C, and its top of 1e300, beyond the
// range of a float, becomes 0. The refused second A takes no slot, so D has index 3.
TEST_F(ImagesetFiles, MissingCoordinatesKeepThePreviousImagesAndOddOnesReadZero)
{
    WriteData("gui/coords.imageset", "<Imageset name='c' texture='gui/c.dds'>"
                                     "<Image name='A' left='1.9' top='2' right='30' bottom='40'/>"
                                     "<Image name='B' left='5'/>"
                                     "<Image name='C' top='nan' right='inf' bottom='zero'/>"
                                     "<Image name='A' left='100'/>"
                                     "<Image name='D' left='-7.8' top='1e300'/>"
                                     "</Imageset>");
    Imageset* set = Sets().LoadImageset("gui/coords.imageset");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetImageCount(), 4) << "the second \"A\" is refused";
    EXPECT_EQ(set->GetImageAt(0)->GetPixelRect(), Rect(1.9f, 2, 30, 40));
    EXPECT_EQ(set->GetImageAt(1)->GetPixelRect(), Rect(5, 2, 30, 40));
    EXPECT_EQ(set->GetImageAt(2)->GetPixelRect(), Rect(5, 0, 0, 40));
    EXPECT_EQ(set->GetImageAt(3)->GetPixelRect(), Rect(-7.8f, 0, 0, 40));

    // Written back: "name", "left", "top", "right", "bottom" in order, truncated.
    TiXmlElement element("Imageset");
    // Passing true writes the set into the element. Fractions are cut towards zero: 1.9 gives 1
    // and -7.8 gives -7, where rounding down would give -8. A set that is written and read again
    // therefore loses its fractions.
    set->Xml(element, true);
    const TiXmlElement* first = element.FirstChildElement("Image");
    ASSERT_NE(first, nullptr);
    std::string attributes;
    // Joining the attributes into one string checks their order and that there are no others,
    // which looking them up by name would not.
    for (const TiXmlAttribute* a = first->FirstAttribute(); a; a = a->Next())
        attributes += std::string(a->Name()) + "=" + a->Value() + " ";
    EXPECT_EQ(attributes, "name=A left=1 top=2 right=30 bottom=40 ");
    // Three steps on from A lead to D, the fourth image; nothing may follow it.
    const TiXmlElement* last = first->NextSiblingElement()->NextSiblingElement()->NextSiblingElement();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->Attribute("left"), "-7");
    EXPECT_EQ(last->NextSiblingElement(), nullptr);
}

// Sharing goes by the texture's name, not by its path. The second imageset asks for "shared" with
// another path and gets the texture that already exists, which keeps its first path.
TEST_F(ImagesetFiles, ImagesetsOverOneTextureNameShareItAndGiveItBack)
{
    Common::CAssertCapture asserts;
    Imageset* a = Sets().CreateImagesetFromFile("a", "shared", "gui/shared.dds", true);
    Imageset* b = Sets().CreateImagesetFromFile("b", "shared", "gui/other.dds", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetTexture(), b->GetTexture());
    // Kept for the count check after a is gone. The pointer is good while b holds the texture;
    // once b is deleted, the test asks by name instead.
    Texture* shared = a->GetTexture();
    EXPECT_EQ(shared->GetRefCount(), 3);
    EXPECT_STREQ(shared->GetPath(), "gui/shared.dds") << "the second imageset loads nothing";
    // Without a path the texture must already exist under its name, and "nothing" does not. The
    // capacity test makes the same kind of call with "white_tex", which exists, and succeeds.
    EXPECT_EQ(Sets().CreateImagesetFromFile("c", "nothing", nullptr, true), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Cannot create Imageset"});

    Sets().DeleteImageset("a");
    EXPECT_EQ(Sets().FindImageset("a"), nullptr);
    EXPECT_EQ(shared->GetRefCount(), 2);
    Sets().DeleteImageset("b");
    EXPECT_FALSE(Textures().HasTexture("shared")) << "the last user's release deletes it";

    // Two files naming one texture file get a texture each, named after their imageset.
    WriteData("gui/one.imageset", "<Imageset name='one' texture='gui/same.dds'/>");
    WriteData("gui/two.imageset", "<Imageset name='two' texture='gui/same.dds'/>");
    Imageset* one = Sets().LoadImageset("gui/one.imageset");
    // A loaded file names its texture after the imageset with "_texture" added, so the two names
    // differ although both files give gui/same.dds.
    Imageset* two = Sets().LoadImageset("gui/two.imageset");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one->GetTexture(), two->GetTexture());
    EXPECT_STREQ(two->GetTexture()->GetName(), "two_texture");
}

// Builds a texture and an imageset without files. CreateImageset() does not raise the texture's
// count: it is 2 after CreateTexture() and reaches 3 only with the FindTexture() call near the
// end.
TEST_F(ImagesetFiles, HandMadeImagesetsAndImages)
{
    Texture* texture = Textures().CreateTexture("logo");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRefCount(), 2);
    Common::CAssertCapture asserts;
    EXPECT_EQ(Textures().CreateTexture("logo"), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Texture with same name already exists"});

    Imageset* set = Sets().CreateImageset("logos", texture, Rect(0, 0, 64, 32));
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->IsDefaultBucket());
    // The set comes with a first image that bears the texture's name, which is why "logo" is found
    // before AddImage() is called.
    Image* image = set->FindImage("logo");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageset(), set);
    EXPECT_EQ(image->GetTextureRect(), Rect()) << "no renderer texture yet";
    EXPECT_EQ(set->FindImage(nullptr), nullptr);
    EXPECT_EQ(set->FindImage("none"), nullptr);

    asserts.Clear();
    // A taken name is answered with the existing set here, whereas LoadImageset() returns null for
    // it.
    EXPECT_EQ(Sets().CreateImageset("logos", texture, Rect()), set);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"An imageset with the same name already exist"});
    EXPECT_EQ(set->AddImage("logo", Rect()), nullptr);
    EXPECT_NE(set->AddImage(nullptr, Rect()), nullptr);
    EXPECT_NE(set->AddImage(nullptr, Rect()), nullptr) << "unnamed images are not compared";

    // Found by name, counted; released, the count goes back.
    EXPECT_EQ(Textures().FindTexture("logo"), texture);
    // FindTexture() adds a count that the caller has to give back through ReleaseTexture().
    // Releasing null changes nothing.
    EXPECT_EQ(texture->GetRefCount(), 3);
    Textures().ReleaseTexture(texture);
    Textures().ReleaseTexture(nullptr);
    EXPECT_EQ(texture->GetRefCount(), 2);
    EXPECT_EQ(Textures().FindTexture("none"), nullptr);
}

// Fills an imageset, the texture manager and the imageset manager in turn, then checks that one
// element more is refused. The texture manager is already full when the imagesets are made, so
// they use the existing "white_tex" and pass no path.
TEST_F(ImagesetFiles, TheRegistriesAndAnImagesetHoldAtMost1024)
{
    Imageset* set = Sets().CreateImagesetFromFile("many", "white_tex", nullptr, true);
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < Imageset::kMaxImages; ++i)
        ASSERT_NE(set->AddImage(("i" + std::to_string(i)).c_str(), Rect(0, 0, 1, 1)), nullptr) << i;
    Common::CAssertCapture asserts;
    EXPECT_EQ(set->AddImage("one too many", Rect()), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    EXPECT_EQ(set->GetImageCount(), 1024);

    // Only "white_tex" exists so far: fill the rest.
    const int existing = Textures().GetCount();
    // Numbering starts at the present count, so the names end at t1023. The refused "t1024" is
    // thus a new name, and a duplicate cannot be the reason for the refusal.
    for (int i = existing; i < TextureManager::kCapacity; ++i)
        ASSERT_NE(Textures().CreateTexture(("t" + std::to_string(i)).c_str()), nullptr) << i;
    // The full imageset gave the same message, so the list has to be emptied before the next
    // refusal is compared.
    asserts.Clear();
    EXPECT_EQ(Textures().CreateTexture("t1024"), nullptr);
    EXPECT_EQ(Textures().GetCount(), 1024);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});

    const int sets = Sets().GetCount();
    for (int i = sets; i < ImagesetManager::kCapacity; ++i)
        ASSERT_NE(
            Sets().CreateImagesetFromFile(("s" + std::to_string(i)).c_str(), "white_tex", nullptr, true),
            nullptr)
            << i;
    Texture* white = Textures().FindTexture("white_tex");
    // Includes the count that FindTexture() has just added, which the last line gives back.
    const int count = white->GetRefCount();
    asserts.Clear();
    EXPECT_EQ(Sets().CreateImagesetFromFile("s1024", "white_tex", nullptr, true), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    EXPECT_EQ(white->GetRefCount(), count) << "the refused imageset gave its count back";
    Textures().ReleaseTexture(white);
}
} // namespace
