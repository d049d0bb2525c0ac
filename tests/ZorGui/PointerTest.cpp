// Pointers driven as a player drives them, through the toolkit's controller with the game's
// settings, and hit-tested in the frames of the GUI system: hover order, shielding, focus,
// presses and releases, the wheel, key ids and modifiers, and deleted objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/Win32/Controller.h"

using namespace ZorGui;
using GuiTest::EventLog;
using GuiTest::EventRecorder;
using GuiTest::ObjTreeFixture;

namespace
{
Win32::Controller::Settings GameSettings()
{
    // As the game makes it: its edit keys, modifier masks, buttons 0 and 1, wheel steps of 120.
    return {{105, 106, 103, 104, 102, 72, 99, 100, 67}, {4, 2, 1}, 0, 0, 1, 1.0f / 120.0f};
}

struct KeyPress
{
    int32_t id;
    int32_t character;
    int32_t modifiers;
    bool operator==(const KeyPress&) const = default;
};
std::vector<KeyPress> s_keys;

// Takes key presses as the edit box does (no edit box exists yet): records each one.
class KeyField : public Node
{
public:
    using Node::Node;
    bool OnButtonPressed(PointerEventArgs* args) override
    {
        s_keys.push_back({args->m_iButtonId, args->m_iCharacter, args->m_iModifiers});
        return true;
    }
};

class Pointers : public ObjTreeFixture
{
protected:
    Pointers() : m_controller(m_system.GetPointerManager(), GameSettings()) {}

    Pointer& Cursor() { return *m_controller.GetPointer(); }
    // An interactive panel at a pixel rectangle.
    Node* Target(const char* name, BaseObj* parent, float x, float y, float width, float height)
    {
        Node* node = Panel(name, parent, x, y, width, height);
        node->SetInteractEnabled(true);
        return node;
    }
    // A key field made in place of a node: the node's maker is swapped for the call only.
    Node* KeyFieldAt(float x, float y, float width, float height)
    {
        const ObjFactory::Maker nodeMaker = ObjFactory::FindMaker("Node");
        ObjFactory::Register("Node", &ObjFactory::Registration<KeyField>::Make);
        Node* field = Target("Field", &Root(), x, y, width, height);
        ObjFactory::Register("Node", nodeMaker);
        s_keys.clear();
        return field;
    }
    void MoveTo(uint32_t x, uint32_t y)
    {
        m_controller.Move(x, y);
        m_system.Update();
    }
    void Frames(int count, float milliseconds)
    {
        for (int i = 0; i < count; ++i)
        {
            m_now += int(milliseconds);
            m_system.SetFrameTime(&milliseconds);
            m_system.Update();
        }
    }
    // The times (in frame milliseconds) of an object's left presses.
    struct Presses
    {
        const int* now;
        std::vector<int> at;
        bool OnPress(EventArgs*)
        {
            at.push_back(*now);
            return true;
        }
    };

    Win32::Controller m_controller;
    EventLog m_log;
    int m_now = 0;
};

TEST_F(Pointers, TheFrontMostObjectTakesTheHover)
{
    Node* back = Target("Back", &Root(), 0.0f, 0.0f, 200.0f, 200.0f);
    Node* front = Target("Front", &Root(), 50.0f, 50.0f, 200.0f, 200.0f);
    m_log.Listen(back, {"PointerEnteredEvent", "PointerLeftEvent"});
    m_log.Listen(front, {"PointerEnteredEvent", "PointerLeftEvent"});
    MoveTo(100, 100);
    EXPECT_EQ(Cursor().GetHovered(), front);
    EXPECT_TRUE(front->IsPointed());
    MoveTo(20, 20);
    EXPECT_EQ(Cursor().GetHovered(), back);
    // An always-on-top child made first still covers its later siblings.
    Node* top = Target("Top", &Root(), 0.0f, 0.0f, 60.0f, 60.0f);
    top->SetAlwaysOnTop(true);
    Target("Later", &Root(), 0.0f, 0.0f, 60.0f, 60.0f);
    MoveTo(30, 30);
    EXPECT_EQ(Cursor().GetHovered(), top);
    // Over nothing, the root clears the hover.
    MoveTo(1000, 800);
    EXPECT_EQ(Cursor().GetHovered(), nullptr);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"PointerEnteredEvent Front", "PointerLeftEvent Front",
                                                      "PointerEnteredEvent Back", "PointerLeftEvent Back"}));
    // Without a move, nothing is tested again.
    EXPECT_EQ(m_system.GetPointerManager().GetMovedCount(), 0);
}

TEST_F(Pointers, AnObjectOnceInteractiveShieldsWhatIsBehindIt)
{
    Node* behind = Target("Behind", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    Node* glass = Target("Glass", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    glass->SetInteractEnabled(false);
    Panel("Picture", &Root(), 0.0f, 0.0f, 100.0f, 100.0f); // never interactive: transparent
    m_log.Listen(glass, {"PointerEnteredEvent", "ButtonPressedEvent"});
    m_log.Listen(behind, {"PointerEnteredEvent"});
    MoveTo(50, 50);
    EXPECT_EQ(Cursor().GetHovered(), glass);
    m_controller.ButtonDown(0);
    EXPECT_TRUE(m_log.Take().empty()); // it receives no pointer events
    glass->SetInteractTransparent(true);
    MoveTo(51, 50);
    EXPECT_EQ(Cursor().GetHovered(), behind);
    EXPECT_EQ(m_log.Take(), std::vector<std::string>{"PointerEnteredEvent Behind"});
}

TEST_F(Pointers, APressOverAChildFocusesItsPanelAndReachesTheChild)
{
    Node* panel = Target("Panel", &Root(), 0.0f, 0.0f, 400.0f, 200.0f);
    panel->SetFocusable(true);
    Node* left = Target("Left", panel, 0.0f, 0.0f, 100.0f, 100.0f);
    Node* right = Target("Right", panel, 200.0f, 0.0f, 100.0f, 100.0f);
    for (BaseObj* object : std::initializer_list<BaseObj*>{panel, left, right})
        m_log.Listen(object,
                     {"FocusGotEvent", "FocusLostEvent", "ButtonPressedEvent", "ButtonReleasedEvent"});
    MoveTo(50, 50);
    // The hover moved the focus to the panel; moving over its other child focuses it again,
    // without losing it in between.
    MoveTo(250, 50);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusGotEvent Panel", "FocusGotEvent Panel"}));
    EXPECT_STREQ(panel->GetState(), "FocusedState");

    EXPECT_FALSE(m_controller.ButtonDown(0));
    EXPECT_EQ(Cursor().GetFocused(), panel);
    EXPECT_EQ(Cursor().GetPressed(), right);
    // The child does not take it, so its focus owner hears it too.
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusGotEvent Panel", "ButtonPressedEvent Right",
                                                      "ButtonPressedEvent Panel"}));
    EXPECT_TRUE(m_controller.ButtonUp(0));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusLostEvent Panel", "ButtonReleasedEvent Right",
                                                      "ButtonReleasedEvent Panel"}));
    EXPECT_EQ(Cursor().GetPressed(), nullptr);
}

TEST_F(Pointers, AReleaseOutsideIsDroppedUnlessAskedFor)
{
    Node* button = Target("Button", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    Node* other = Target("Other", &Root(), 200.0f, 0.0f, 100.0f, 100.0f);
    button->SetFocusable(true);
    other->SetFocusable(true);
    m_log.Listen(button, {"ButtonReleasedEvent", "ButtonRightPressedEvent", "ButtonRightReleasedEvent"});
    m_log.Listen(other, {"ButtonReleasedEvent"});
    MoveTo(50, 50);
    m_controller.ButtonDown(0);
    MoveTo(250, 50);
    EXPECT_TRUE(m_controller.ButtonUp(0));
    EXPECT_TRUE(m_log.Take().empty());

    button->SetReleaseOutside(true);
    MoveTo(50, 50);
    m_controller.ButtonDown(1);
    MoveTo(250, 50);
    m_controller.ButtonUp(1);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"ButtonRightPressedEvent Button",
                                                      "ButtonRightReleasedEvent Button"}));

    // Release-on-hover delivers to the hovered object with nothing pressed there.
    other->SetReleaseOnHover(true);
    EXPECT_TRUE(m_controller.ButtonUp(0));
    EXPECT_EQ(m_log.Take(), std::vector<std::string>{"ButtonReleasedEvent Other"});
    EXPECT_FALSE(m_controller.ButtonUp(7));
    EXPECT_FALSE(m_controller.ButtonDown(7));
}

TEST_F(Pointers, TheWheelScrollsTheFocusedObjectByNotches)
{
    Node* list = Target("List", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    list->SetFocusable(true);
    float scrolled = 0.0f;
    struct Scroll
    {
        float& out;
        bool OnScroll(EventArgs* args)
        {
            out = static_cast<PointerEventArgs*>(args)->m_fScroll;
            return true;
        }
    } scroll{scrolled};
    EventCallbackFunctorMember<Scroll> callback(&scroll, &Scroll::OnScroll);
    list->SubscribeEvent("PointerScrolledEvent", &callback);
    EXPECT_FALSE(m_controller.Wheel(120)); // nothing focused yet
    MoveTo(50, 50);
    EXPECT_TRUE(m_controller.Wheel(120));
    EXPECT_FLOAT_EQ(scrolled, 1.0f);
    EXPECT_TRUE(m_controller.Wheel(-240));
    EXPECT_FLOAT_EQ(scrolled, -2.0f);
    EXPECT_FALSE(m_controller.Wheel(0));
}

TEST_F(Pointers, KeysMapToTheirIdsAndATypedLetterTwiceCountsTwice)
{
    struct Case
    {
        uint32_t key;
        int32_t id;
    };
    const Case cases[] = {{105, 5}, {106, 7},  {103, 4}, {104, 6}, {102, 2}, {72, 3},
                          {99, 9},  {100, 10}, {67, 11}, {61, 8},  {0, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(m_controller.KeyId(c.key), c.id) << c.key;

    Node* field = KeyFieldAt(0.0f, 0.0f, 100.0f, 100.0f);
    ASSERT_NE(field, nullptr);
    field->SetFocusable(true);
    MoveTo(50, 50);

    // A held key repeats its press: the repeat is taken and dropped.
    EXPECT_TRUE(m_controller.KeyDown(76, 'l', 0));
    EXPECT_EQ(Cursor().GetPressedId(), 8);
    EXPECT_EQ(Cursor().GetPressedCharacter(), 'l');
    EXPECT_TRUE(m_controller.KeyDown(76, 'l', 0));
    // Released and typed again, it is a new press that reaches the field.
    m_controller.KeyUp(76);
    EXPECT_EQ(Cursor().GetPressedId(), -1);
    EXPECT_EQ(Cursor().GetPressedCharacter(), 0);
    EXPECT_TRUE(m_controller.KeyDown(76, 'l', 0));
    EXPECT_EQ(Cursor().GetPressedCharacter(), 'l');
    m_controller.KeyUp(76);
    EXPECT_EQ(Cursor().GetFocused(), field); // a key's release keeps the focus

    // Both presses reached the field, without modifiers; the repeat did not.
    EXPECT_EQ(s_keys, (std::vector<KeyPress>{{8, 'l', 0}, {8, 'l', 0}}));
    s_keys.clear();
    // Modifier masks 4, 2, 1 give the bits 0, 1, 2.
    for (const uint32_t word : {4u, 2u, 1u, 7u, 8u})
    {
        m_controller.KeyDown(99, 0, word);
        m_controller.KeyUp(99);
    }
    EXPECT_EQ(s_keys, (std::vector<KeyPress>{{9, 0, 1}, {9, 0, 2}, {9, 0, 4}, {9, 0, 7}, {9, 0, 0}}));
}

TEST_F(Pointers, AFifthPointerAndATakenNameAreRefused)
{
    PointerManager& manager = m_system.GetPointerManager();
    Common::CAssertCapture asserts;
    EXPECT_EQ(manager.CreatePointer(Win32::Controller::kPointerName), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Pointer with same name already exists"});
    EXPECT_NE(manager.CreatePointer("Second"), nullptr);
    EXPECT_NE(manager.CreatePointer("Third"), nullptr);
    EXPECT_NE(manager.CreatePointer("Fourth"), nullptr);
    EXPECT_EQ(manager.CreatePointer("Fifth"), nullptr);
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"Pointer with same name already exists",
                                                            "Cannot add more elements"}));
    EXPECT_EQ(manager.GetPointerCount(), 4);
    EXPECT_EQ(manager.FindPointer("Fifth"), nullptr);
    manager.DeletePointer(manager.FindPointer("Third"));
    EXPECT_EQ(manager.GetPointerCount(), 3);
    // Without the only-moved flag every pointer is tested in every frame.
    manager.SetOnlyMoved(false);
    manager.Update();
    EXPECT_EQ(manager.GetMovedCount(), 3);
}

TEST_F(Pointers, DeletingTheHoveredFocusedObjectLeavesItAndClearsThePointer)
{
    Node* window = Target("Window", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    window->SetFocusable(true);
    m_log.Listen(window, {"PointerLeftEvent", "FocusLostEvent", "DeleteEvent"});
    MoveTo(50, 50);
    m_controller.ButtonDown(0);
    ASSERT_EQ(Cursor().GetPressed(), window);
    Manager().DeleteObject(window);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusLostEvent Window", "PointerLeftEvent Window",
                                                      "DeleteEvent Window"}));
    EXPECT_EQ(Cursor().GetHovered(), nullptr);
    EXPECT_EQ(Cursor().GetPressed(), nullptr);
    EXPECT_EQ(Cursor().GetFocused(), nullptr);
    EXPECT_FALSE(m_controller.ButtonUp(0));
    m_system.Update();
}
} // namespace

TEST_F(Pointers, AHeldPressRepeatsAfterItsDelayAtItsRateOnlyWhenEnabled)
{
    Node* button = Target("Button", &Root(), 0.0f, 0.0f, 100.0f, 100.0f);
    button->SetFocusable(true);
    Presses presses{&m_now, {}};
    EventCallbackFunctorMember<Presses> callback(&presses, &Presses::OnPress);
    button->SubscribeEvent("ButtonPressedEvent", &callback);
    MoveTo(50, 50);
    const int updaters = button->GetUpdaterCount();

    // Not enabled: a held press stays single.
    m_controller.ButtonDown(0);
    Frames(30, 20.0f);
    m_controller.ButtonUp(0);
    EXPECT_EQ(presses.at, std::vector<int>{0});

    button->SetAutoRepeatPressEnabled(true);
    button->SetAutoRepeatPressDelay(300);
    button->SetAutoRepeatPressRate(60);
    EXPECT_EQ(button->GetUpdaterCount(), updaters + 1);
    presses.at.clear();
    m_now = 0;
    m_controller.ButtonDown(0);
    Frames(23, 20.0f);
    EXPECT_EQ(presses.at, (std::vector<int>{0, 300, 360, 420}));
    // The release stops it.
    m_controller.ButtonUp(0);
    Frames(20, 20.0f);
    EXPECT_EQ(presses.at.size(), 4u);

    // So does leaving the object.
    presses.at.clear();
    m_now = 0;
    m_controller.ButtonDown(0);
    Frames(15, 20.0f);
    MoveTo(500, 500);
    Frames(20, 20.0f);
    EXPECT_EQ(presses.at, (std::vector<int>{0, 300}));
    m_controller.ButtonUp(0);

    // Cleared, the repeat leaves the updater list and a held press is single again.
    button->SetAutoRepeatPressEnabled(false);
    EXPECT_EQ(button->GetUpdaterCount(), updaters);
    MoveTo(50, 50);
    presses.at.clear();
    m_now = 0;
    m_controller.ButtonDown(0);
    Frames(30, 20.0f);
    EXPECT_EQ(presses.at, std::vector<int>{0});
}
