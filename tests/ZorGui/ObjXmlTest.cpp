// The object XML: properties read through their setters and written in their order (only the
// placement under the DrawnObjRoot), children made as nodes or from looks, sub-objects by
// their registered kind, bad values and paths refused, and a layout file from the data folder
// read and written back the same.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "GuiTestSupport.h"
#include "ObjTestSupport.h"
#include "Support/XmlElement.h"

using namespace ZorGui;
using GuiTest::ObjTreeFixture;
using GuiTest::TestSubObj;

namespace
{
// Registers the kind under its name during static initialization, before any test runs, so that a
// SubObj element with this type can be turned into an object.
const SubObj::Registration<TestSubObj> s_testKind("TestSubObj");

// Stream printing leaves out indentation and line breaks, which lets the result be compared
// directly with the one-line texts below. The returned string is a copy, made before the printer
// and its buffer go away.
std::string Print(const TiXmlNode& node)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.Str();
}

// Goes through the direct child elements in document order; text, comments and deeper elements are
// left out.
std::vector<std::string> ElementNames(const TiXmlElement& element)
{
    std::vector<std::string> names;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

// Every property element, written as a deeper object writes them.
const char* const kTitleProperties =
    "<Position scale_x=\"0.5\" offset_x=\"-40\" scale_y=\"0\" offset_y=\"8\" />"
    "<Size scale_x=\"0\" offset_x=\"80\" scale_y=\"0\" offset_y=\"20\" />"
    "<Rotation value=\"90\" />"
    "<InheritOrientation value=\"0\" />"
    "<InheritPosition value=\"1\" />"
    "<InheritSize value=\"0\" />"
    "<Visible value=\"0\" />"
    "<Enabled value=\"0\" />"
    "<Alpha value=\"0.25\" />"
    "<InheritAlpha value=\"0\" />"
    "<ClippedByParent value=\"0\" />"
    "<InteractEnabled value=\"1\" />"
    "<InteractTransparent value=\"0\" />"
    "<FocusKept value=\"1\" />"
    "<Focusable value=\"1\" />"
    "<InheritFocus value=\"1\" />"
    "<AutoRepeatPressEnabled value=\"1\" />"
    "<AutoRepeatPressRate value=\"45\" />"
    "<AutoRepeatPressDelay value=\"250\" />"
    "<ChangePointerEnabled value=\"1\" />"
    "<ChangePointerState name=\"HandState\" />"
    "<TooltipText value=\"Pick a room\" />"
    "<AlwaysOnTop value=\"1\" />";

// The elements after the placement of a deeper object whose properties keep their defaults.
const char* const kDefaults =
    "<Rotation value=\"0\" /><InheritOrientation value=\"1\" />"
    "<InheritPosition value=\"1\" /><InheritSize value=\"1\" /><Visible value=\"1\" />"
    "<Enabled value=\"1\" /><Alpha value=\"1\" /><InheritAlpha value=\"1\" />"
    "<ClippedByParent value=\"1\" /><InteractEnabled value=\"0\" />"
    "<InteractTransparent value=\"1\" /><FocusKept value=\"0\" /><Focusable value=\"0\" />"
    "<InheritFocus value=\"0\" /><AutoRepeatPressEnabled value=\"0\" />"
    "<AutoRepeatPressRate value=\"60\" /><AutoRepeatPressDelay value=\"300\" />"
    "<ChangePointerEnabled value=\"0\" /><ChangePointerState name=\"\" />"
    "<TooltipText value=\"\" /><AlwaysOnTop value=\"0\" />";

// Has to match what the writer produces character for character, since the round trip compares the
// two texts. Within an object the children and sub-objects come before the properties. Body stands
// before Title because Title is always on top and is kept behind its normal siblings; the other
// order would be read but written back differently. The leading std::string makes the + operators
// join strings, as two plain literals cannot be added.
const std::string kLayout = std::string("<Layout>"
                                        "<Child name=\"Frame\">"
                                        "<Child name=\"Body\">") +
                            "<Position scale_x=\"0\" offset_x=\"0\" scale_y=\"0\" offset_y=\"30\" />"
                            "<Size scale_x=\"1\" offset_x=\"0\" scale_y=\"1\" offset_y=\"-30\" />" +
                            kDefaults +
                            "</Child>"
                            "<Child name=\"Title\">"
                            "<SubObj type=\"TestSubObj\" name=\"Face\"><Note value=\"title\" /></SubObj>" +
                            kTitleProperties +
                            "</Child>"
                            "<Position scale_x=\"0.25\" offset_x=\"0\" scale_y=\"0.25\" offset_y=\"0\" />"
                            "<Size scale_x=\"0.5\" offset_x=\"0\" scale_y=\"0.5\" offset_y=\"0\" />" +
                            kDefaults +
                            "</Child>"
                            "<Position scale_x=\"0\" offset_x=\"0\" scale_y=\"0\" offset_y=\"0\" />"
                            "<Size scale_x=\"1\" offset_x=\"0\" scale_y=\"1\" offset_y=\"0\" />"
                            "</Layout>";

class ObjXml : public ObjTreeFixture
{
protected:
    // The text read into a new node under the DrawnObjRoot.
    Node* Read(const char* name, const std::string& text)
    {
        // The parsed element is owned here and freed on return. A text that does not parse still
        // gives back the new node, but without children, so the lookups in the tests fail instead
        // of the read itself.
        const std::unique_ptr<TiXmlElement> element = TestSupport::ParseElement(text);
        Node* node = Manager().CreateNode(name, &Root());
        if (element && node)
            node->Xml(element.get(), false);
        return node;
    }
    // Writes into a temporary element that the caller names, not the object: the object's own name
    // is not part of the result, so two nodes with different names can give equal texts.
    static std::string Write(BaseObj& object)
    {
        TiXmlElement element("Layout");
        object.Xml(&element, true);
        return Print(element);
    }
};

// Title carries values that mostly differ from the defaults, so a property that was skipped, or
// passed to the wrong setter, shows up in its getter.
TEST_F(ObjXml, PropertiesAreReadThroughTheirSetters)
{
    Node* menu = Read("Menu", kLayout);
    BaseObj* frame = menu->FindChild("Frame");
    ASSERT_NE(frame, nullptr);
    BaseObj* title = frame->FindChild("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetPosition(), UDim2(0.5f, -40.0f, 0.0f, 8.0f));
    EXPECT_EQ(title->GetSize(), UDim2(0.0f, 80.0f, 0.0f, 20.0f));
    EXPECT_EQ(title->GetRotation(), 90);
    EXPECT_FALSE(title->IsInheritOrientation());
    EXPECT_TRUE(title->IsInheritPosition());
    EXPECT_FALSE(title->IsInheritSize());
    EXPECT_FALSE(title->IsVisible());
    EXPECT_FALSE(title->IsEnabled());
    // No frame is run in this test: the object's own state follows SetEnabled at once, unlike that
    // of its descendants, which waits for an update.
    EXPECT_STREQ(title->GetState(), "DisabledState");
    EXPECT_FLOAT_EQ(title->GetAlpha(), 0.25f);
    EXPECT_FALSE(title->IsInheritAlpha());
    EXPECT_FALSE(title->IsClippedByParent());
    EXPECT_TRUE(title->IsInteractEnabled());
    EXPECT_FALSE(title->IsInteractTransparent());
    EXPECT_TRUE(title->IsFocusKept());
    EXPECT_TRUE(title->IsFocusable());
    EXPECT_TRUE(title->IsInheritFocus());
    EXPECT_TRUE(title->IsAutoRepeatPressEnabled());
    EXPECT_EQ(title->GetAutoRepeatPressRate(), 45);
    EXPECT_EQ(title->GetAutoRepeatPressDelay(), 250);
    EXPECT_TRUE(title->IsChangePointerEnabled());
    EXPECT_STREQ(title->GetChangePointerState(), "HandState");
    EXPECT_STREQ(title->GetTooltipText(), "Pick a room");
    ASSERT_EQ(title->GetTooltipTextLines().Count(), 1);
    EXPECT_TRUE(title->IsAlwaysOnTop());
    // Frame has two children, but Title is always on top and is not counted among the normal ones,
    // leaving Body.
    EXPECT_EQ(frame->GetNormalChildCount(), 1);
    ASSERT_EQ(title->GetSubObjCount(), 1);
    auto* face = dynamic_cast<TestSubObj*>(title->FindSubObj("Face"));
    ASSERT_NE(face, nullptr);
    // The sub-object reads its own content from inside its SubObj element, here the Note.
    EXPECT_EQ(face->m_note, "title");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Every case starts from a fresh object with default values and gives it one bad element. Enabled
// and Visible start out true, so a text that was taken for 0 instead of being refused would be
// noticed.
TEST_F(ObjXml, AMissingOrUnreadableValueLeavesThePropertyUnchanged)
{
    struct Case
    {
        const char* element;
        // The lambdas below capture nothing, which is what allows them to be stored as plain
        // function pointers.
        bool (*unchanged)(BaseObj& object);
    };
    // Covers a missing attribute, text that is no number, an empty value, and numbers that are not
    // finite or do not fit: 1e400 is beyond the range of a double. In the Size case two attributes
    // are bad and two are missing, and all four parts must stay as they were.
    const Case cases[] = {
        {"<Rotation />", [](BaseObj& o) { return o.GetRotation() == 0; }},
        {"<Rotation value=\"east\" />", [](BaseObj& o) { return o.GetRotation() == 0; }},
        {"<Enabled value=\"no\" />", [](BaseObj& o) { return o.IsEnabled(); }},
        {"<Visible />", [](BaseObj& o) { return o.IsVisible(); }},
        {"<Alpha value=\"nan\" />", [](BaseObj& o) { return o.GetAlpha() == 1.0f; }},
        {"<Alpha value=\"1e400\" />", [](BaseObj& o) { return o.GetAlpha() == 1.0f; }},
        {"<AutoRepeatPressRate value=\"\" />", [](BaseObj& o) { return o.GetAutoRepeatPressRate() == 60; }},
        {"<ChangePointerState />", [](BaseObj& o) { return *o.GetChangePointerState() == 0; }},
        {"<TooltipText />", [](BaseObj& o) { return o.GetTooltipText() == nullptr; }},
        {"<Size scale_x=\"inf\" offset_y=\"x\" />",
         [](BaseObj& o) { return o.GetSize() == UDim2(1, 0, 1, 0); }},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // The index gives every holder its own name, as a second object of the same name under one
        // parent is refused.
        Node* holder = Read(("Holder" + std::to_string(index++)).c_str(),
                            std::string("<Layout><Child name=\"Object\">") + c.element + "</Child></Layout>");
        BaseObj* object = holder->FindChild("Object");
        ASSERT_NE(object, nullptr) << c.element;
        EXPECT_TRUE(c.unchanged(*object)) << c.element;
    }
    // Only the attributes given change; Alpha is clamped after it is read.
    Node* holder = Read("Partial", "<Layout><Child name=\"Object\"><Position offset_x=\"7\" />"
                                   "<Alpha value=\"1.5\" /></Child></Layout>");
    // Just offset_x is given, so the other three parts keep their 0 while the offset becomes 7.
    EXPECT_EQ(holder->FindChild("Object")->GetPosition(), UDim2(0.0f, 7.0f, 0.0f, 0.0f));
    EXPECT_EQ(holder->FindChild("Object")->GetAlpha(), 1.0f);
    holder = Read("Low", "<Layout><Child name=\"Object\"><Alpha value=\"-3\" /></Child></Layout>");
    // The lower end of the range: -3 becomes 0, as 1.5 became 1 above. A finite number out of
    // range is clamped, while an unreadable one is ignored.
    EXPECT_EQ(holder->FindChild("Object")->GetAlpha(), 0.0f);
}

TEST_F(ObjXml, UnderTheDrawnRootOnlyThePlacementIsWritten)
{
    Node* menu = Read("Menu", kLayout);
    TiXmlElement top("Layout");
    // XmlProperties is called directly because Xml would also write the children, and their
    // elements would appear among the names.
    menu->XmlProperties(&top, true);
    EXPECT_EQ(ElementNames(top), (std::vector<std::string>{"Position", "Size"}));

    TiXmlElement deeper("Child");
    // Frame is one level deeper than Menu, and that alone brings the full list of properties. The
    // order is checked too, as it is the order in which kLayout is written.
    menu->FindChild("Frame")->XmlProperties(&deeper, true);
    EXPECT_EQ(ElementNames(deeper), (std::vector<std::string>{"Position",
                                                              "Size",
                                                              "Rotation",
                                                              "InheritOrientation",
                                                              "InheritPosition",
                                                              "InheritSize",
                                                              "Visible",
                                                              "Enabled",
                                                              "Alpha",
                                                              "InheritAlpha",
                                                              "ClippedByParent",
                                                              "InteractEnabled",
                                                              "InteractTransparent",
                                                              "FocusKept",
                                                              "Focusable",
                                                              "InheritFocus",
                                                              "AutoRepeatPressEnabled",
                                                              "AutoRepeatPressRate",
                                                              "AutoRepeatPressDelay",
                                                              "ChangePointerEnabled",
                                                              "ChangePointerState",
                                                              "TooltipText",
                                                              "AlwaysOnTop"}));
    // Writing a null element, or reading one, does nothing.
    menu->Xml(nullptr, true);
    // Returning at once for null matters in both directions, as either one would otherwise use the
    // element.
    menu->Xml(nullptr, false);
}

TEST_F(ObjXml, ALayoutReadWrittenAndReadAgainStaysTheSame)
{
    Node* first = Read("First", kLayout);
    const std::string written = Write(*first);
    // Comparing with the source text catches a value that is lost on reading and then written as
    // its default; comparing two written texts alone would miss that.
    EXPECT_EQ(written, kLayout);
    Node* second = Read("Second", written);
    // The second node is built from the written text, so this shows that the output can be read
    // again without any drift.
    EXPECT_EQ(Write(*second), written);
}

// Top is read first and already marked when A and B arrive, so they have to be inserted in front
// of it rather than appended.
TEST_F(ObjXml, AnAlwaysOnTopChildReadBeforeItsSiblingsStaysAfterThem)
{
    Node* bar = Read("Bar", "<Layout><Child name=\"Top\"><AlwaysOnTop value=\"1\" /></Child>"
                            "<Child name=\"A\" /><Child name=\"B\" /></Layout>");
    ASSERT_EQ(bar->GetChildCount(), 3);
    EXPECT_STREQ(bar->GetChildAt(0)->GetName(), "A");
    EXPECT_STREQ(bar->GetChildAt(1)->GetName(), "B");
    EXPECT_STREQ(bar->GetChildAt(2)->GetName(), "Top");
    // Normal children come first, so this count is also the index of the first child that is
    // always on top: 2, where Top stands.
    EXPECT_EQ(bar->GetNormalChildCount(), 2);
}

TEST_F(ObjXml, ChildrenComeFromLooksOrAsNodes)
{
    ObjManager::Look* look = Manager().CreateLook("common");
    ASSERT_NE(look, nullptr);
    ImageObj* prototype = Manager().CreateImage("Panel", look->m_pNode);
    // Differs from the default of 1, so that the copy made from the prototype can be told from a
    // plain new object.
    prototype->SetAlpha(0.5f);
    AddTestSubObj(*prototype, "Face", "from the look");

    // Longer than a whole object path may be, so the child with this name must be refused with a
    // message.
    const std::string longName(600, 'n');
    Node* menu = Read(
        "Menu", "<Layout>"
                "<Child name=\"Picture\" look=\"common\" proto=\"Panel\"><Rotation value=\"30\" /></Child>"
                "<Child name=\"Lost\" look=\"missing\" proto=\"Panel\" />"
                "<Child name=\"Half\" look=\"common\" />"
                "<Child look=\"common\" proto=\"Panel\" />"
                "<Child name=\"Picture\" />"
                "<Child name=\"" +
                    longName +
                    "\" />"
                    "<SubObj type=\"TestSubObj\" name=\"Face\" />"
                    "<SubObj type=\"TestSubObj\" name=\"Face\" />"
                    "<SubObj type=\"ImgSubObj\" name=\"Image\" />"
                    "<SubObj type=\"TestSubObj\" />"
                    "</Layout>");
    std::vector<std::string> names;
    for (int i = 0; i < menu->GetChildCount(); ++i)
        names.emplace_back(menu->GetChildAt(i)->GetName());
    // Two of the six children remain. Lost names a look that does not exist, the fourth has no
    // name, the second Picture is a duplicate and the last path is too long. Half gives a look
    // without a prototype and still becomes a plain node.
    EXPECT_EQ(names, (std::vector<std::string>{"Picture", "Half"}));
    BaseObj* picture = menu->FindChild("Picture");
    EXPECT_STREQ(picture->TypeName(), "ImageObj");
    EXPECT_STREQ(picture->GetLookName(), "common");
    EXPECT_STREQ(picture->GetProtoName(), "Panel");
    EXPECT_EQ(picture->GetAlpha(), 0.5f);
    // The element's own properties are applied on top of the copied ones: rotation comes from the
    // layout, alpha from the prototype.
    EXPECT_EQ(picture->GetRotation(), 30);
    ASSERT_NE(picture->FindSubObj("Face"), nullptr);
    EXPECT_EQ(static_cast<TestSubObj*>(picture->FindSubObj("Face"))->m_note, "from the look");
    EXPECT_STREQ(menu->FindChild("Half")->TypeName(), "Node");
    // Of four sub-objects the second Face is refused as a duplicate and the one without a name is
    // left out; Face and Image remain.
    ASSERT_EQ(menu->GetSubObjCount(), 2);
    EXPECT_STREQ(menu->FindSubObj("Image")->GetTypeName(), "ImgSubObj");
    // The messages come in reading order. The missing look, the nameless child and the nameless
    // sub-object are passed over silently, so they add nothing to this list.
    EXPECT_EQ(
        m_asserts.Messages(),
        (std::vector<std::string>{"An object with the same name already exists", "Object path is too long",
                                  "Sub object with same name already composes this object"}));

    // A child made from a look is written with its look and prototype.
    TiXmlElement written("Layout");
    menu->XmlChildren(&written, true);
    const TiXmlElement* child = written.FirstChildElement("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->Attribute("look"), "common");
    EXPECT_STREQ(child->Attribute("proto"), "Panel");
    ASSERT_NE(child->NextSiblingElement("Child"), nullptr);
    // Half was read with a look attribute but was not made from that look, so nothing about it is
    // written back.
    EXPECT_EQ(child->NextSiblingElement("Child")->Attribute("look"), nullptr);
}

// The game's path: a layout file in the data folder, loaded as a data file, read into a node
// of the drawn tree of a GUI system on its render thread.
class LayoutFile : public GuiTest::GuiSystemFixture
{
};

TEST_F(LayoutFile, ALayoutFromTheDataFolderIsReadAndWrittenBackTheSame)
{
    // A size at which the quarter and half scales of the layout give whole pixels, so the
    // rectangles below can be compared exactly.
    m_system->GetScreen().SetSize(1600, 900);
    // The file as the toolkit's XML library saves it.
    TiXmlDocument source;
    source.Parse(kLayout.c_str());
    ASSERT_FALSE(source.Error());
    // The folders must exist first, as SaveFile creates the file but no directories.
    std::filesystem::create_directories(m_folder.Path() / "data/gui/layouts");
    ASSERT_TRUE(source.SaveFile((m_folder.Path() / "data/gui/layouts/menu.layout").c_str()));

    TiXmlDocument document;
    // The name is relative to the data folder, so it leaves out the leading "data/" of the path
    // used for saving.
    ASSERT_TRUE(Common::LoadXmlDocument(document, "gui/layouts/menu.layout", Common::DATA_KIND_ANY));
    TiXmlElement* layout = document.FirstChildElement("Layout");
    ASSERT_NE(layout, nullptr);
    ObjManager& manager = m_system->GetObjManager();
    Node* menu = manager.CreateNode("Menu", &manager.GetDrawnObjRoot());
    ASSERT_NE(menu, nullptr);
    menu->Xml(layout, false);

    struct Expected
    {
        const char* path;
        Rect clip;
    };
    // The frame covers the middle of the screen; the title, clipped by nobody, stands turned by
    // a quarter with its size taken from itself; the body fills the frame below 30 pixels.
    const Expected expected[] = {
        {"DrawnObjRoot/Menu", Rect(0.0f, 0.0f, 1600.0f, 900.0f)},
        {"DrawnObjRoot/Menu/Frame", Rect(400.0f, 225.0f, 1200.0f, 675.0f)},
        {"DrawnObjRoot/Menu/Frame/Body", Rect(400.0f, 255.0f, 1200.0f, 675.0f)},
        {"DrawnObjRoot/Menu/Frame/Title", Rect(760.0f, 153.0f, 780.0f, 233.0f)},
    };
    for (const Expected& e : expected)
    {
        // Objects are looked up by the CRC-32 of their full path, so the start value must be the
        // one the manager uses. The path is then compared as text, since a hash alone does not
        // prove which object was found.
        BaseObj* object = manager.FindObject(Common::Crc32String(e.path, 0xFFFFFFFFu));
        ASSERT_NE(object, nullptr) << e.path;
        EXPECT_STREQ(object->GetPath(), e.path);
        EXPECT_EQ(object->GetClipRect(), e.clip) << e.path;
    }
    BaseObj* title = menu->FindChild("Frame")->FindChild("Title");
    EXPECT_STREQ(title->GetTooltipText(), "Pick a room");
    EXPECT_EQ(title->GetAutoRepeatPressDelay(), 250);

    TiXmlDocument back;
    // The document takes ownership of the linked element and frees it, so it is not deleted here.
    back.LinkEndChild(new TiXmlElement("Layout"));
    menu->Xml(back.FirstChildElement("Layout"), true);
    ASSERT_TRUE(back.SaveFile((m_folder.Path() / "data/gui/layouts/menu_back.layout").c_str()));
    // Both files are saved by the same library and so share its indentation. That lets them be
    // compared as whole texts: any difference comes from reading the layout or writing it back.
    EXPECT_EQ(TestSupport::ReadFile((m_folder.Path() / "data/gui/layouts/menu_back.layout").string()),
              TestSupport::ReadFile((m_folder.Path() / "data/gui/layouts/menu.layout").string()));
}
} // namespace
