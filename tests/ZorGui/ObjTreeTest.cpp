// The object tree: paths and ids, the order of normal and always-on-top children, full lists,
// sub-objects, states, the properties and their derived flags, and tooltip lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "ObjTestSupport.h"
#include "ZorGui/StringTable.h"

using namespace ZorGui;
using GuiTest::EventRecorder;
using GuiTest::ObjTreeFixture;

namespace
{
class ObjTree : public ObjTreeFixture
{
protected:
    // Gives the children's names in list order, so that one comparison checks both which children
    // there are and how they are placed.
    std::vector<std::string> Names(const BaseObj& parent) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent.GetChildCount(); ++i)
            names.emplace_back(parent.GetChildAt(i)->GetName());
        return names;
    }
};

TEST_F(ObjTree, PathsIdsAndRootIndexesFollowTheTree)
{
    Node* menu = Manager().CreateNode("Menu", &Root());
    ASSERT_NE(menu, nullptr);
    BaseObj* button = Manager().CreateBaseObj("Btn", menu);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetPath(), "DrawnObjRoot/Menu/Btn");
    // The id is worked out from the whole path and not from the name, so two objects called "Btn"
    // under different parents have different ids.
    EXPECT_EQ(button->GetId(), Common::Crc32String("DrawnObjRoot/Menu/Btn", 0xFFFFFFFFu));
    EXPECT_EQ(Manager().FindObject(button->GetId()), button);
    EXPECT_EQ(button->GetParent(), menu);
    EXPECT_EQ(menu->FindChild("Btn"), button);
    EXPECT_EQ(Root().FindChild("Btn"), nullptr); // not recursive
    EXPECT_EQ(button->GetRootIndex(), BaseObj::ROOT_DRAWN);

    // The root index comes from the root at the top of the chain, so the same creators serve all
    // three trees.
    BaseObj* cursor = Manager().CreateImage("Arrow", &Manager().GetPointerObjRoot());
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->GetPath(), "PointerObjRoot/Arrow");
    EXPECT_EQ(cursor->GetRootIndex(), BaseObj::ROOT_POINTER);
    EXPECT_STREQ(cursor->TypeName(), "ImageObj");
    BaseObj* prototype = Manager().CreateNode("Proto", &Manager().GetLookRoot());
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetRootIndex(), BaseObj::ROOT_LOOK);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(ObjTree, RefusedChildrenAreLoggedAndMakeNothing)
{
    Node* menu = Manager().CreateNode("Menu", &Root());
    ASSERT_NE(Manager().CreateNode("Btn", menu), nullptr);
    Node* deep = Manager().CreateNode("Deep", menu);
    ASSERT_NE(Manager().CreateNode("x", deep), nullptr);
    // Taken after the good objects are made, so that any entry left by a refused one shows as a
    // difference.
    const size_t registered = Manager().GetRegistryCount();

    struct Case
    {
        const char* name;
        BaseObj* parent;
        const char* message;
    };
    // Must outlive the table of cases, which keeps just a pointer to its characters.
    const std::string longName(600, 'a');
    const Case cases[] = {
        {"Btn", menu, "An object with the same name already exists"},
        // The path "DrawnObjRoot/Menu/Deep/x" of a living object, spelt through a slash.
        {"Deep/x", menu, "An object with the same name already exists"},
        {longName.c_str(), menu, "Object path is too long"},
        {nullptr, menu, "Invalid parameters"},
        {"Orphan", nullptr, "Invalid parameters"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the comparison sees the message of this one call and no
        // other.
        m_asserts.Clear();
        // "Deep/x" is not the name of any child of Menu, so a search among the children would let
        // it pass. It is caught because its full path, and with it the id, belongs to the living
        // object x.
        EXPECT_EQ(Manager().CreateNode(c.name, c.parent), nullptr) << c.message;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
    }
    // Btn and Deep. The node x is a child of Deep and is not counted here.
    EXPECT_EQ(menu->GetChildCount(), 2);
    EXPECT_EQ(Manager().GetRegistryCount(), registered);
}

TEST_F(ObjTree, AlwaysOnTopChildrenStayAfterTheNormalOnes)
{
    Node* panel = Manager().CreateNode("Panel", &Root());
    Manager().CreateNode("A", panel);
    BaseObj* top = Manager().CreateNode("Top", panel);
    // Top is made second, so B and C, which come later, show whether new normal children go in
    // before it.
    top->SetAlwaysOnTop(true);
    Manager().CreateNode("B", panel);
    Manager().CreateNode("C", panel);
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"A", "B", "C", "Top"}));
    EXPECT_EQ(panel->GetNormalChildCount(), 3);

    // A normal child comes to the front of the normal group only.
    panel->BringChildToFront(panel->FindChild("A"));
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"B", "C", "A", "Top"}));
    panel->SendChildToBack(panel->FindChild("A"));
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"A", "B", "C", "Top"}));
    // An always-on-top child goes to the back of its own group.
    BaseObj* second = Manager().CreateNode("Top2", panel);
    second->SetAlwaysOnTop(true);
    // The back of the always-on-top group is the index equal to the normal count, here 3, so Top2
    // lands before Top and after C.
    panel->SendChildToBack(second);
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"A", "B", "C", "Top2", "Top"}));
    panel->BringChildToFront(second);
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"A", "B", "C", "Top", "Top2"}));

    // Set and cleared again, a child goes to index 0, not to its old place.
    top->SetAlwaysOnTop(false);
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Top", "A", "B", "C", "Top2"}));
    EXPECT_EQ(panel->GetNormalChildCount(), 4);
    BaseObj* b = panel->FindChild("B");
    // The count falls to 3 and rises to 4 again, but B's old place between A and C is lost and it
    // comes first.
    b->SetAlwaysOnTop(true);
    b->SetAlwaysOnTop(false);
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"B", "Top", "A", "C", "Top2"}));
    EXPECT_EQ(panel->GetNormalChildCount(), 4);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(ObjTree, FullListsRefuseTheExtraEntry)
{
    Node* panel = Manager().CreateNode("Panel", &Root());
    // Fills the 512 places, c0 to c511, so that the next name is the first one refused.
    for (int i = 0; i < BaseObj::kMaxChildren; ++i)
        ASSERT_NE(Manager().CreateNode(("c" + std::to_string(i)).c_str(), panel), nullptr) << i;
    EXPECT_EQ(Manager().CreateNode("c512", panel), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    EXPECT_EQ(panel->GetChildCount(), 512);
    // The id must be unknown too: a refused child that stayed registered would block its path for
    // later use.
    EXPECT_EQ(Manager().FindObject(Common::Crc32String("DrawnObjRoot/Panel/c512", 0xFFFFFFFFu)), nullptr);

    m_asserts.Clear();
    BaseObj* holder = Manager().CreateNode("Holder", &Root());
    for (int i = 0; i < BaseObj::kMaxSubObjs; ++i)
        ASSERT_NE(AddTestSubObj(*holder, ("s" + std::to_string(i)).c_str()), nullptr) << i;
    // AddSubObj does not take over what it refuses, so the helper deletes the sub-object itself
    // and returns null.
    EXPECT_EQ(AddTestSubObj(*holder, "s128"), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    EXPECT_EQ(holder->GetSubObjCount(), 128);
}

TEST_F(ObjTree, ChildrenAndSubObjectsAnnounceThemselves)
{
    std::vector<std::string> log;
    // One recorder for each kind of event, all writing to the same log, so the order between
    // different events can be compared as well.
    EventRecorder attached(log, "attached"), detached(log, "detached"), added(log, "added"),
        removed(log, "removed");
    Node* panel = Manager().CreateNode("Panel", &Root());
    panel->SubscribeEvent("ChildAttachedEvent", &attached.m_callback);
    panel->SubscribeEvent("ChildDetachedEvent", &detached.m_callback);
    panel->SubscribeEvent("SubObjAddedEvent", &added.m_callback);
    panel->SubscribeEvent("SubObjRemovedEvent", &removed.m_callback);

    BaseObj* child = Manager().CreateNode("Child", panel);
    GuiTest::TestSubObj* face = AddTestSubObj(*panel, "Face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(panel->FindSubObj("Face"), face);
    EXPECT_TRUE(panel->RemoveSubObj(face, true));
    EXPECT_FALSE(panel->RemoveSubObj(face, true)); // no longer there
    Manager().DeleteObject(child);
    // The recorder writes "-" when the event carries no object, as with the two sub-object events;
    // the child events carry the child.
    EXPECT_EQ(log, (std::vector<std::string>{"attached:DrawnObjRoot/Panel/Child", "added:-", "removed:-",
                                             "detached:DrawnObjRoot/Panel/Child"}));

    // Another object's sub-object and a taken name are refused.
    Node* other = Manager().CreateNode("Other", &Root());
    // It lives on the stack, with Other as its owner. The refusal leaves it with this test, so the
    // panel must never have taken it in.
    GuiTest::TestSubObj foreign("Foreign", other);
    EXPECT_FALSE(panel->AddSubObj(&foreign));
    // The name is free again, because the first "Face" was removed above. The next call finds it
    // taken.
    ASSERT_NE(AddTestSubObj(*panel, "Face"), nullptr);
    EXPECT_EQ(AddTestSubObj(*panel, "Face"), nullptr);
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Cannot add a SubObj of another object",
                                        "Sub object with same name already composes this object"}));
    EXPECT_EQ(panel->GetSubObjCount(), 1);
}

TEST_F(ObjTree, ImageObjectsKnowTheirImageSubObject)
{
    ImageObj* image = Manager().CreateImage("Picture", &Root());
    ASSERT_NE(image, nullptr);
    // Made without a prototype, it made its image sub-object; deleting that one forgets it.
    ASSERT_NE(image->GetImgSubObj(), nullptr);
    EXPECT_STREQ(image->GetImgSubObj()->GetTypeName(), "ImgSubObj");
    EXPECT_STREQ(image->GetImgSubObj()->GetName(), "ImgSubObj__auto__");
    image->DeleteSubObj(image->GetImgSubObj());
    EXPECT_EQ(image->GetImgSubObj(), nullptr);
    EXPECT_EQ(image->GetSubObjCount(), 0);
    // The list holds the names the class declares, not the sub-objects present, so the name stays
    // after the sub-object is deleted.
    EXPECT_STREQ(image->GetOwnSubObjNames().GetAt(0), "ImgSubObj__auto__");
    AddTestSubObj(*image, "Other");
    // The image sub-object is known by its name: one of another class is taken as such when it
    // bears kImgSubObjName, while "Other" is not.
    GuiTest::TestSubObj* face = AddTestSubObj(*image, ImageObj::kImgSubObjName);
    EXPECT_EQ(image->GetImgSubObj(), face);
    image->DeleteSubObj(face);
    EXPECT_EQ(image->GetImgSubObj(), nullptr);
    // "Other" is the one left, so deleting the image sub-object touched nothing else.
    EXPECT_EQ(image->GetSubObjCount(), 1);
    // Removing it with deletion by the base operation forgets it too.
    face = AddTestSubObj(*image, ImageObj::kImgSubObjName);
    EXPECT_TRUE(image->RemoveSubObj(face, true));
    EXPECT_EQ(image->GetImgSubObj(), nullptr);
}

TEST_F(ObjTree, EveryObjectDeclaresItsStatesAndEvents)
{
    BaseObj* object = Manager().CreateBaseObj("Object", &Root());
    // Copies the names into strings, so that the comparison is by characters and in list order.
    const auto list = [](const Common::TSlotList<const char*>& names)
    {
        std::vector<std::string> out;
        for (int i = 0; i < names.Count(); ++i)
            out.emplace_back(names.GetAt(i));
        return out;
    };
    // A plain object declares four of the ten state names; the pushed and selected ones are not
    // among them.
    EXPECT_EQ(list(object->GetDeclaredStates()),
              (std::vector<std::string>{"EnabledState", "DisabledState", "PointedState", "FocusedState"}));
    EXPECT_EQ(list(object->GetDeclaredEvents()),
              (std::vector<std::string>{
                  "ChildAttachedEvent", "ChildDetachedEvent", "SubObjAddedEvent", "SubObjRemovedEvent",
                  "DeleteEvent", "FocusGotEvent", "FocusLostEvent", "EndEase", "PointerMovedEvent",
                  "PointerEnteredEvent", "PointerLeftEvent", "ButtonPressedEvent", "ButtonReleasedEvent",
                  "ButtonRightPressedEvent", "ButtonRightReleasedEvent", "PointerScrolledEvent"}));
    // A BaseObj brings no parts of its own, unlike ImageObj, whose list names its image
    // sub-object.
    EXPECT_EQ(object->GetOwnChildNames().Count(), 0);
    EXPECT_EQ(object->GetOwnSubObjNames().Count(), 0);
}

TEST_F(ObjTree, StateNamesAndTheCurrentState)
{
    const char* const names[] = {"EnabledState",          "DisabledState",        "PointedState",
                                 "FocusedState",          "PushedState",          "SelectedEnabledState",
                                 "SelectedDisabledState", "SelectedPointedState", "SelectedFocusedState",
                                 "SelectedPushedState"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(BaseObj::GetStateName(i), names[i]);
    // -1 and 10 are the values just outside the range 0 to 9. They give a readable name and not
    // null, so the result can be printed or compared directly.
    for (const int other : {-1, 10, 11, 1000})
        EXPECT_STREQ(BaseObj::GetStateName(other), "Undefined") << other;

    Node* panel = Manager().CreateNode("Panel", &Root());
    BaseObj* child = Manager().CreateNode("Child", panel);
    EXPECT_STREQ(child->GetState(), "EnabledState");
    EXPECT_STREQ(child->CurrentStateName(), "EnabledState");
    // The pointer gives the focus; until it comes, the focus change is made as it will make it.
    PointerEventArgs focus(nullptr, child);
    EXPECT_TRUE(child->OnFocusGot(&focus));
    EXPECT_TRUE(child->IsAbsFocused());
    EXPECT_STREQ(child->GetState(), "FocusedState");
    // Only the parent is switched off. The child's own flag is still on, but its derived flag goes
    // off with the parent's, and its state name changes with it.
    panel->SetEnabled(false);
    EXPECT_FALSE(child->IsAbsEnabled());
    EXPECT_STREQ(child->CurrentStateName(), "DisabledState"); // disabled wins over focused
    // The object is now disabled both by itself and through its parent, and the state name is the
    // same as with one of the two.
    child->SetEnabled(false);
    EXPECT_STREQ(child->GetState(), "DisabledState");
    EXPECT_TRUE(child->OnFocusLost(&focus));
    EXPECT_FALSE(child->IsFocused());

    // A state name keeps 63 characters; null and the current name change nothing.
    const std::string longState(80, 's');
    child->SetState(longState.c_str());
    EXPECT_EQ(std::string(child->GetState()), std::string(63, 's'));
    child->SetState(nullptr);
    EXPECT_EQ(std::string(child->GetState()), std::string(63, 's'));
}

TEST_F(ObjTree, DerivedFlagsFollowTheParentChain)
{
    Node* panel = Manager().CreateNode("Panel", &Root());
    Node* middle = Manager().CreateNode("Middle", panel);
    BaseObj* leaf = Manager().CreateNode("Leaf", middle);

    panel->SetAlpha(0.5f);
    middle->SetAlpha(0.5f);
    // Alphas multiply down the chain: 0.5 for Panel, 0.5 for Middle and 1 for Leaf give 0.25.
    EXPECT_FLOAT_EQ(leaf->GetAbsoluteAlpha(), 0.25f);
    middle->SetInheritAlpha(false);
    // Middle no longer takes in Panel's alpha, so its own 0.5 is where the product begins for
    // Leaf. The break in the chain holds for everything below it.
    EXPECT_FLOAT_EQ(leaf->GetAbsoluteAlpha(), 0.5f);
    // Values are held to the range 0 to 1. NaN needs its own case, since it compares false with
    // both limits and a simple clamp could let it through; here it becomes 0.
    for (const auto& [given, kept] : {std::pair{1.5f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {0.3f, 0.3f}})
    {
        leaf->SetAlpha(given);
        EXPECT_EQ(leaf->GetAlpha(), kept) << given;
    }

    // The owner of the focus is the nearest focusable object, starting from the object itself and
    // going up. Nothing is focusable yet, so there is none.
    EXPECT_EQ(leaf->GetFocusOwner(), nullptr);
    panel->SetFocusable(true);
    EXPECT_EQ(leaf->GetFocusOwner(), panel);
    leaf->SetFocusable(true);
    EXPECT_EQ(leaf->GetFocusOwner(), leaf);

    // The focus reaches only the children that inherit it.
    PointerEventArgs focus(nullptr, panel);
    panel->OnFocusGot(&focus);
    EXPECT_FALSE(middle->IsAbsFocused());
    // Turned on while Panel already has the focus: the derived flag follows at once, with no new
    // focus event. Leaf does not inherit, so the focus stops at Middle.
    middle->SetInheritFocus(true);
    EXPECT_TRUE(middle->IsAbsFocused());
    EXPECT_FALSE(leaf->IsAbsFocused());

    // Interaction: enabling clears transparency; transparency clears interaction and focus.
    EXPECT_FALSE(leaf->IsInteractEnabled());
    EXPECT_TRUE(leaf->IsInteractTransparent());
    leaf->SetInteractEnabled(true);
    EXPECT_FALSE(leaf->IsInteractTransparent());
    // Leaf was made focusable above, and this call takes that away along with the interaction.
    leaf->SetInteractTransparent(true);
    EXPECT_FALSE(leaf->IsInteractEnabled());
    EXPECT_FALSE(leaf->IsFocusable());
    // With Leaf no longer focusable the search goes up again, past Middle, which never was, to
    // Panel.
    EXPECT_EQ(leaf->GetFocusOwner(), panel);
}

TEST_F(ObjTree, TooltipLines)
{
    BaseObj* button = Manager().CreateBaseObj("Button", &Root());
    StringTable& texts = m_system.GetStringTable();

    button->SetTooltipText("Dig here", true);
    EXPECT_STREQ(button->GetTooltipText(), "Dig here");
    ASSERT_EQ(button->GetTooltipTextLines().Count(), 1);
    // A text set directly still makes one line: it has no child name, the automatic sub-object
    // name and opaque white, and it holds the id of the text rather than the characters.
    const BaseObj::TooltipTextLine& line = button->GetTooltipTextLines()[0];
    EXPECT_STREQ(line.m_szChildName, "");
    EXPECT_STREQ(line.m_szSubObjName, "PrintableText__auto__");
    EXPECT_EQ(line.m_uTextId, StringTable::MakeId("Dig here"));
    EXPECT_STREQ(texts.GetTextById(line.m_uTextId), "Dig here");
    EXPECT_EQ(line.m_uColour, 0xFFFFFFFFu);

    // An empty text replaces TooltipText and clears the tooltip, adding no line.
    button->SetTooltipPrototype("BigTip");
    button->AddTooltipImage("Gold", "icons", "Icon", "Img");
    button->SetTooltipText("", true);
    // An empty string and not null: an empty text is stored, while a null one, as below, leaves no
    // text at all.
    EXPECT_STREQ(button->GetTooltipText(), "");
    EXPECT_EQ(button->GetTooltipTextLines().Count(), 0);
    EXPECT_EQ(button->GetTooltipImageLines().Count(), 0);
    EXPECT_EQ(button->GetTooltipPrototype(), nullptr);
    // Null only frees TooltipText.
    button->SetTooltipTextId(77);
    button->SetTooltipText(nullptr, true);
    EXPECT_EQ(button->GetTooltipText(), nullptr);
    // The line made by SetTooltipTextId is still there, so null must not be used to clear a
    // tooltip's lines.
    EXPECT_EQ(button->GetTooltipTextLines().Count(), 1);
    EXPECT_EQ(button->GetTooltipTextLines()[0].m_uTextId, 77u);

    const std::string longName(70, 'n');
    // The child name is cut to 63 characters, and the null sub-object name is kept as an empty
    // string, so readers of a line need no null check.
    button->AddTooltipText("Gold", longName.c_str(), nullptr, false);
    // This call and the three after it add nothing: the text is empty or null, the image name is
    // empty, or the imageset is null. The last image call is kept, since a null child name is
    // allowed.
    button->AddTooltipText("", "Ignored", "x", false);
    button->AddTooltipText(nullptr, "Ignored", "x", false);
    button->AddTooltipImage("", "icons", "c", "s");
    button->AddTooltipImage("Gold", nullptr, "c", "s");
    button->AddTooltipImage("Gold", "icons", nullptr, "Img");
    // The two are the line with id 77 and "Gold"; the refused calls took no places between them.
    ASSERT_EQ(button->GetTooltipTextLines().Count(), 2);
    EXPECT_EQ(std::string(button->GetTooltipTextLines()[1].m_szChildName), std::string(63, 'n'));
    EXPECT_STREQ(button->GetTooltipTextLines()[1].m_szSubObjName, "");
    ASSERT_EQ(button->GetTooltipImageLines().Count(), 1);
    EXPECT_STREQ(button->GetTooltipImageLines()[0].m_szImageset, "icons");
    EXPECT_STREQ(button->GetTooltipImageLines()[0].m_szImage, "Gold");
    EXPECT_STREQ(button->GetTooltipImageLines()[0].m_szChildName, "");

    // The colour of the first line of a child name, as its four bytes.
    const uint8_t red[4] = {0x00, 0x00, 0xFF, 0xFF};
    // The name is given as the line keeps it, with 63 of the 70 characters, because that is what
    // it is compared with.
    button->SetTooltipTextColor(longName.substr(0, 63).c_str(), red);
    EXPECT_EQ(button->GetTooltipTextLines()[1].m_uColour, 0xFFFF0000u);
    // The first line has an empty child name, does not match and stays white.
    EXPECT_EQ(button->GetTooltipTextLines()[0].m_uColour, 0xFFFFFFFFu);

    BaseObj* copy = Manager().CreateBaseObj("Copy", &Root());
    copy->CopyTooltip(*button);
    EXPECT_EQ(copy->GetTooltipTextLines().Count(), 2);
    EXPECT_EQ(copy->GetTooltipImageLines().Count(), 1);
    // The source has no text at this point, so the copy has none either; the lines are what it
    // takes over.
    EXPECT_EQ(copy->GetTooltipText(), nullptr);
    copy->SetTooltipText("Kept", true);
    // Clears the lines but not TooltipText, so the two have to be reset separately.
    copy->ClearTooltip();
    EXPECT_STREQ(copy->GetTooltipText(), "Kept");
    EXPECT_EQ(copy->GetTooltipTextLines().Count(), 0);
}
} // namespace
