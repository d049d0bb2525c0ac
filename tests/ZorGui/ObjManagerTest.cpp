// The object manager's creation core: the roots, copies of prototypes and the names they
// record, the type table, the typed creators, looks in memory, and deletion with its deferred
// free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "ObjTestSupport.h"
#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/PointerManager.h"

using namespace ZorGui;
using GuiTest::EventRecorder;
using GuiTest::ObjTreeFixture;
using GuiTest::TestSubObj;

namespace
{
// An object of a class that no file registers.
class StrayObj : public BaseObj
{
public:
    using BaseObj::BaseObj;
    // The name is one the type table lists, but no maker is registered for it, so a copy of this
    // object names a known type that nothing can build.
    const char* TypeName() const override { return "ButtonObj"; }
};

// Each test gets a fresh manager from the base fixture, so registry counts start at the three
// roots and asserts from the system's own start are already cleared.
class ObjManagerCore : public ObjTreeFixture
{
protected:
    // EXPECT rather than ASSERT, because the fatal macros return void and cannot stand in a
    // function that returns a value. Call it once in a test: the name is then taken, and a second
    // call would log a message and return null.
    ObjManager::Look* CommonLook()
    {
        ObjManager::Look* look = Manager().CreateLook("common");
        EXPECT_NE(look, nullptr);
        return look;
    }
};

TEST_F(ObjManagerCore, TheThreeRootsAreRegisteredNodes)
{
    const char* const names[] = {"DrawnObjRoot", "PointerObjRoot", "LookRoot"};
    Node* const roots[] = {&Manager().GetDrawnObjRoot(), &Manager().GetPointerObjRoot(),
                           &Manager().GetLookRoot()};
    // The order of the two arrays is the order of the root indexes, so DrawnObjRoot must be 0,
    // PointerObjRoot 1 and LookRoot 2.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(roots[i]->GetName(), names[i]);
        EXPECT_STREQ(roots[i]->GetPath(), names[i]);
        EXPECT_STREQ(roots[i]->TypeName(), "Node");
        EXPECT_EQ(roots[i]->GetRootIndex(), i);
        EXPECT_EQ(roots[i]->GetParent(), nullptr);
        // An id is the CRC-32 of the object's path with the seed 0xFFFFFFFF. A root has no parent,
        // so its path is its bare name.
        EXPECT_EQ(Manager().FindObject(Common::Crc32String(names[i], 0xFFFFFFFFu)), roots[i]);
        // Refused, with one message for each root, which makes the three equal messages compared
        // after the loop. The root stays registered and usable.
        Manager().DeleteObject(roots[i]);
    }
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(3, "Cannot delete root"));
    EXPECT_EQ(Manager().GetRegistryCount(), 3u);
    EXPECT_EQ(m_system.GetPointerManager().GetRoot(), &Root());
}

TEST_F(ObjManagerCore, TheTypeTableListsTheClassesInOrder)
{
    const char* const order[] = {"BaseObj",    "ButtonObj",  "CheckboxObj",    "ComboboxObj",
                                 "EditboxObj", "ImageObj",   "ItemListboxObj", "LabelObj",
                                 "ListboxObj", "Node",       "PointerObj",     "ScrollbarObj",
                                 "SliderObj",  "TooltipObj", "ToolboxObj",     "GaugeObj"};
    // A type's number is its place in this list, so inserting or moving a name renumbers the ones
    // after it. The order is not quite alphabetical: ToolboxObj follows TooltipObj, and GaugeObj
    // comes last.
    for (int i = 0; i < ObjFactory::kTypeCount; ++i)
    {
        EXPECT_STREQ(ObjFactory::GetTypeName(i), order[i]);
        EXPECT_EQ(ObjFactory::FindType(order[i]), i);
    }
    // Sixteen names take the indexes 0 to 15, so 16 is the first one out of range and gives null
    // instead of reading past the table.
    EXPECT_EQ(ObjFactory::GetTypeName(16), nullptr);
    EXPECT_EQ(ObjFactory::FindType("Widget"), -1);
    // The classes of this toolkit so far register themselves from their own files.
    for (const char* registered : {"BaseObj", "Node", "ImageObj"})
        EXPECT_NE(ObjFactory::FindMaker(registered), nullptr) << registered;
    // A listed name and a registered maker are separate things: ButtonObj has its number in the
    // table, yet asking for its maker gives null.
    EXPECT_EQ(ObjFactory::FindMaker("ButtonObj"), nullptr);
    EXPECT_FALSE(ObjFactory::Register("Widget", nullptr));
}

TEST_F(ObjManagerCore, CopiesRecordTheirLookAndPrototype)
{
    ObjManager::Look* look = CommonLook();
    ImageObj* panel = Manager().CreateImage("Panel", look->m_pNode);
    ASSERT_NE(panel, nullptr);
    // The prototype is a child of the look's node, so the look name recorded is the name of the
    // prototype's parent, "common", and the prototype name is its own, "Panel". The class comes
    // from the prototype too: an ImageObj, though the creator returns a BaseObj.
    BaseObj* tooltip = Manager().CreateObject("Tooltip__auto__", &Root(), panel);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_STREQ(tooltip->TypeName(), "ImageObj");
    EXPECT_STREQ(tooltip->GetLookName(), "common");
    EXPECT_STREQ(tooltip->GetProtoName(), "Panel");

    // A copy of the instance named with "auto" records that instance's own names.
    BaseObj* copy = Manager().CreateObject("Copy", &Root(), tooltip);
    // Without the rule for "auto" names these would be "DrawnObjRoot" and "Tooltip__auto__", the
    // parent and name of the object copied, and the link back to the look would be lost.
    EXPECT_STREQ(copy->GetLookName(), "common");
    EXPECT_STREQ(copy->GetProtoName(), "Panel");
    // A copy of any other object records its parent's name and its name.
    BaseObj* frame = Manager().CreateNode("Frame", &Root());
    // The object copied here has recorded "common" and "Panel" itself, but its name has no "auto"
    // in it. So the new copy gets that object's parent, DrawnObjRoot, and its name, Copy.
    BaseObj* copyOfCopy = Manager().CreateObject("Again", frame, copy);
    EXPECT_STREQ(copyOfCopy->GetLookName(), "DrawnObjRoot");
    EXPECT_STREQ(copyOfCopy->GetProtoName(), "Copy");
    // Objects made without prototype take their parent's names.
    BaseObj* inner = Manager().CreateNode("Inner", tooltip);
    EXPECT_STREQ(inner->GetLookName(), "common");
    EXPECT_STREQ(inner->GetProtoName(), "Panel");

    // One side is a std::string, so the characters are compared and not the two pointers.
    EXPECT_EQ(Manager().CreateFromLook("FromLook", &Root(), "common", "Panel")->GetProtoName(),
              std::string("Panel"));
    // A missing prototype, an unknown look and a null name each give null without a message, as
    // the empty assert list below shows. A caller has to test the result.
    EXPECT_EQ(Manager().CreateFromLook("None", &Root(), "common", "Missing"), nullptr);
    EXPECT_EQ(Manager().CreateFromLook("None", &Root(), "other", "Panel"), nullptr);
    EXPECT_EQ(Manager().CreateFromLook("None", &Root(), nullptr, "Panel"), nullptr);
    EXPECT_EQ(Manager().CreateFromLook("None", &Root(), "common", nullptr), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(ObjManagerCore, ACopyTakesThePrototypesChildrenSubObjectsAndProperties)
{
    ObjManager::Look* look = CommonLook();
    BaseObj* window = Manager().CreateNode("Window", look->m_pNode);
    window->SetPosition(UDim2(0.1f, 2.0f, 0.2f, 3.0f), 0);
    window->SetSize(UDim2(0.0f, 300.0f, 0.0f, 200.0f), 0);
    window->SetRotation(180);
    window->SetInheritSize(false);
    window->SetVisible(false);
    window->SetEnabled(false);
    window->SetAlpha(0.75f);
    window->SetClippedByParent(false);
    // Enabling interaction also clears the transparent flag, which the copy is checked for below
    // although nothing here sets it. It comes before SetFocusable because making an object
    // transparent would take the focusable flag away.
    window->SetInteractEnabled(true);
    window->SetFocusable(true);
    window->SetFocusKept(true);
    window->SetInheritFocus(true);
    window->SetAutoRepeatPressEnabled(true);
    window->SetAutoRepeatPressRate(30);
    window->SetAutoRepeatPressDelay(100);
    window->SetChangePointerEnabled(true);
    window->SetChangePointerState("Grab");
    window->SetTooltipText("Window", true);
    window->SetAlwaysOnTop(true);
    // The child gets a value of its own, so the test sees that properties are copied at the levels
    // below the prototype too, and not just the names of the children.
    Manager().CreateNode("Title", window)->SetAlpha(0.5f);
    Manager().CreateImage("Close", window);
    // The note "wood" reaches the copy through TestSubObj::Clone alone, so finding it there shows
    // that the sub-object was cloned and not made anew.
    AddTestSubObj(*window, "Back", "wood");

    Node* screen = Manager().CreateNode("Screen", &Root());
    // One sibling is made before the copy and one after it, to test both the place where the copy
    // goes in and the place where a later normal child goes in.
    Manager().CreateNode("Before", screen);
    BaseObj* copy = Manager().CreateFromLook("Dialog", screen, "common", "Window");
    ASSERT_NE(copy, nullptr);
    Manager().CreateNode("After", screen);

    EXPECT_EQ(copy->GetPosition(), UDim2(0.1f, 2.0f, 0.2f, 3.0f));
    EXPECT_EQ(copy->GetSize(), UDim2(0.0f, 300.0f, 0.0f, 200.0f));
    EXPECT_EQ(copy->GetRotation(), 180);
    EXPECT_FALSE(copy->IsInheritSize());
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_FALSE(copy->IsEnabled());
    // No state was set on the prototype by name; the state follows from its enabled flag being
    // off.
    EXPECT_STREQ(copy->GetState(), "DisabledState");
    EXPECT_EQ(copy->GetAlpha(), 0.75f);
    EXPECT_FALSE(copy->IsClippedByParent());
    EXPECT_TRUE(copy->IsInteractEnabled());
    EXPECT_FALSE(copy->IsInteractTransparent());
    EXPECT_TRUE(copy->IsFocusable());
    EXPECT_TRUE(copy->IsFocusKept());
    EXPECT_TRUE(copy->IsInheritFocus());
    EXPECT_TRUE(copy->IsAutoRepeatPressEnabled());
    EXPECT_EQ(copy->GetAutoRepeatPressRate(), 30);
    EXPECT_EQ(copy->GetAutoRepeatPressDelay(), 100);
    EXPECT_TRUE(copy->IsChangePointerEnabled());
    EXPECT_STREQ(copy->GetChangePointerState(), "Grab");
    EXPECT_STREQ(copy->GetTooltipText(), "Window");
    ASSERT_EQ(copy->GetChildCount(), 2);
    // The path is built from the new parents. The prototype's own child is at
    // LookRoot/common/Window/Title, so the two have different ids and can live side by side.
    EXPECT_STREQ(copy->GetChildAt(0)->GetPath(), "DrawnObjRoot/Screen/Dialog/Title");
    EXPECT_EQ(copy->GetChildAt(0)->GetAlpha(), 0.5f);
    EXPECT_STREQ(copy->GetChildAt(1)->TypeName(), "ImageObj");
    ASSERT_EQ(copy->GetSubObjCount(), 1);
    // The clone must belong to the copy. An owner left pointing at the prototype would tie the
    // sub-object to the wrong object's state and lifetime.
    EXPECT_EQ(copy->GetSubObjAt(0)->GetOwner(), copy);
    EXPECT_EQ(static_cast<TestSubObj*>(copy->GetSubObjAt(0))->m_note, "wood");
    // An always-on-top prototype's copy is placed after the normal children, counted right.
    EXPECT_TRUE(copy->IsAlwaysOnTop());
    EXPECT_STREQ(screen->GetChildAt(0)->GetName(), "Before");
    EXPECT_STREQ(screen->GetChildAt(1)->GetName(), "After");
    EXPECT_EQ(screen->GetChildAt(2), copy);
    // The copy is not counted as normal. With a count of 3, "After" would have been placed behind
    // the copy instead of before it.
    EXPECT_EQ(screen->GetNormalChildCount(), 2);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(ObjManagerCore, CreatorsRefuseBadArgumentsAndUnknownClasses)
{
    // Built by its constructor and not by the manager, so it has no registry entry, and the count
    // at the end is still the three roots.
    StrayObj stray("Stray", nullptr, nullptr, nullptr);
    // The five calls match the five messages below in order. The first and third fail for want of
    // a maker, the others because the prototype, the name or the parent is null.
    EXPECT_EQ(Manager().CreateObject("Button", &Root(), &stray), nullptr);
    EXPECT_EQ(Manager().CreateObject("Button", &Root(), nullptr), nullptr);
    EXPECT_EQ(Manager().CreateByType("ButtonObj", "Button", &Root()), nullptr);
    EXPECT_EQ(Manager().CreateBaseObj(nullptr, &Root()), nullptr);
    EXPECT_EQ(Manager().CreateImage("Picture", nullptr), nullptr);
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{
                  "Anormal behavior! Check the file which enumerates all type of Obj (ObjEnum).",
                  "Invalid parameters",
                  "Anormal behavior! Check the file which enumerates all type of Obj (ObjEnum).",
                  "Invalid parameters", "Invalid parameters"}));
    // A refusal must come before anything is attached or registered, so that no half-made object
    // is left in the tree or under an id.
    EXPECT_EQ(Root().GetChildCount(), 0);
    EXPECT_EQ(Manager().GetRegistryCount(), 3u);
}

TEST_F(ObjManagerCore, LooksAreNamedOnceAndAtMost128)
{
    EXPECT_NE(CommonLook(), nullptr);
    // A taken name gives null and a message, not the look that already exists; FindLook is the
    // call that returns that one.
    EXPECT_EQ(Manager().CreateLook("common"), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Look with same name already exists"});
    EXPECT_EQ(Manager().FindLook("common")->m_pNode, Manager().GetLookRoot().FindChild("common"));
    EXPECT_EQ(Manager().FindLook("other"), nullptr);
    // Starts at 1 because "common" already fills a place: 127 more make the full 128.
    for (int i = 1; i < ObjManager::kMaxLooks; ++i)
        ASSERT_NE(Manager().CreateLook(("look" + std::to_string(i)).c_str()), nullptr) << i;
    // Drops the message of the refused duplicate, which would otherwise stand first in the list
    // compared next.
    m_asserts.Clear();
    EXPECT_EQ(Manager().CreateLook("one too many"), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    EXPECT_EQ(Manager().GetLookCount(), 128);
    // The node count equals the look count, so the refused look left no node behind under
    // LookRoot.
    EXPECT_EQ(Manager().GetLookRoot().GetChildCount(), 128);

    // A look whose node is deleted has no prototypes left.
    ObjManager::Look* look = Manager().FindLook("look5");
    Manager().CreateNode("Proto", look->m_pNode);
    // The look's own entry outlives its node, so the pointer to it can still be asked for a
    // prototype and answers null.
    Manager().DeleteObject(look->m_pNode);
    EXPECT_EQ(look->FindPrototype("Proto"), nullptr);
    EXPECT_EQ(Manager().CreateFromLook("Copy", &Root(), "look5", "Proto"), nullptr);
}

TEST_F(ObjManagerCore, DeletingAParentDeletesItsChildrenFirst)
{
    std::vector<std::string> log;
    Node* panel = Manager().CreateNode("Panel", &Root());
    BaseObj* first = Manager().CreateNode("First", panel);
    BaseObj* second = Manager().CreateImage("Second", panel);
    BaseObj* grandchild = Manager().CreateNode("Leaf", first);
    EventRecorder deleted(log, "deleted"), detached(log, "detached");
    // A braced list in a range-for needs elements of one type, hence the cast of the Node pointer.
    for (BaseObj* object : {static_cast<BaseObj*>(panel), first, second, grandchild})
    {
        object->SubscribeEvent("DeleteEvent", &deleted.m_callback);
        // The event is raised on the parent but carries the child, so "detached" entries show the
        // path of the child that left. Root has no recorder here, so Panel gets a "deleted" entry
        // and no "detached" one.
        object->SubscribeEvent("ChildDetachedEvent", &detached.m_callback);
    }
    AddTestSubObj(*second, "Face");
    // Read before the delete, since the id is needed later to look for the object in the registry.
    const uint32_t id = first->GetId();
    const size_t registered = Manager().GetRegistryCount();

    Manager().DeleteObject(panel);
    // Children go depth first in their list order: Leaf, then First, then Second, then Panel. For
    // each one the parent is told before the object raises its own DeleteEvent, and the paths are
    // still readable at that moment.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "detached:DrawnObjRoot/Panel/First/Leaf", "deleted:DrawnObjRoot/Panel/First/Leaf",
                       "detached:DrawnObjRoot/Panel/First", "deleted:DrawnObjRoot/Panel/First",
                       "detached:DrawnObjRoot/Panel/Second", "deleted:DrawnObjRoot/Panel/Second",
                       "deleted:DrawnObjRoot/Panel"}));
    EXPECT_EQ(Root().GetChildCount(), 0);
    // The registry keeps its entries, without their objects.
    EXPECT_EQ(Manager().GetRegistryCount(), registered);
    EXPECT_EQ(Manager().FindObject(id), nullptr);
    // Panel, First, Second and Leaf wait to be freed, which is why the next line can still read
    // through a deleted object's pointer. Its sub-objects are already gone by then.
    EXPECT_EQ(Manager().GetDeferredCount(), 4);
    EXPECT_EQ(second->GetSubObjCount(), 0);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A second delete is refused and changes nothing.
    Manager().DeleteObject(first);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Cannot Match Object, Possibly Object has already been destroyed."});
    EXPECT_EQ(Manager().GetDeferredCount(), 4);
    Manager().DeleteObject(nullptr);

    // The same path can be made again, into the entry the old one left.
    m_system.Update();
    EXPECT_EQ(Manager().GetDeferredCount(), 0);
    Node* again = Manager().CreateNode("Panel", &Root());
    EXPECT_EQ(Manager().FindObject(again->GetId()), again);
    // The same path gives the same id, so the new Panel fills the empty entry and the count does
    // not grow.
    EXPECT_EQ(Manager().GetRegistryCount(), registered);
}
} // namespace
