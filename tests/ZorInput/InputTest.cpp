// The input library on synthetic window events: key codes, press pairs, repeats, the queue
// bound, mouse buttons and the wheel.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Platform/Window/MessageWindow.h"
#include "Platform/Window/SdlEventTranslator.h"
#include "Support/AssertCapture.h"
#include "ZorInput/ControllerEventArg.h"
#include "ZorInput/Input.h"
#include "ZorInput/InputWin32.h"
#include "ZorInput/KeyListener.h"
#include "ZorInput/MouseListener.h"

namespace
{
// SDL events are turned into window messages, drained into the input library and delivered to one
// recording listener, whose entries the tests compare. Feed only posts messages; the listener
// hears of them when Deliver has handed them to the library and called Update. Everything fed
// between two deliveries therefore belongs to one frame. Keyboard and mouse entries share one list
// in arrival order, and it keeps growing until a test clears it. Some tests skip Feed or Deliver
// and call the translator or a device directly, to see a single step.
struct Heard
{
    std::string kind;
    // A key code for keyboard entries, a button index for mouse entries. The value -1 marks a
    // "down" entry that carries a typed character instead of a key.
    int32_t code = 0;
    // Stays 0 for mouse entries and for the key half of a press, so a nonzero value shows the
    // character half.
    uint16_t character = 0;
    int32_t wheelRelative = 0;
    int32_t wheelTotal = 0;
};

// One object serves as both listeners, so the order of keyboard and mouse events in a frame can be
// read from a single list.
class CRecorder : public ZorInput::CKeyListener, public ZorInput::CMouseListener
{
public:
    bool OnKeyDown(const ZorInput::CKeyEvent& e) override { return Add("down", e); }
    bool OnKeyUp(const ZorInput::CKeyEvent& e) override { return Add("up", e); }
    bool OnMouseMove(const ZorInput::CMouseEvent& e) override { return Add("move", e); }
    bool OnMouseDown(const ZorInput::CMouseEvent& e) override { return Add("press", e); }
    bool OnMouseUp(const ZorInput::CMouseEvent& e) override { return Add("release", e); }

    std::vector<Heard> heard;

private:
    bool Add(const char* kind, const ZorInput::CKeyEvent& e)
    {
        heard.push_back(Heard{kind, e.m_iKeyCode, e.m_uCharacter});
        return true;
    }
    bool Add(const char* kind, const ZorInput::CMouseEvent& e)
    {
        // The wheel values come from the state carried in the event itself, so presses and
        // releases record them as well as moves.
        const ZorInput::MouseAxis& wheel = e.m_kState.m_aAxes[ZorInput::MouseState::kAxisWheel];
        heard.push_back(Heard{kind, e.m_iButton, 0, wheel.m_iRelative, wheel.m_iAbsolute});
        return true;
    }
};

// Registering a window class takes a procedure. This one answers 0 to everything, because the
// tests take messages out with Peek and pass them to the library themselves.
intptr_t NoProc(Platform::CMessageWindow*, const Platform::WindowMessage&)
{
    return 0;
}

// An input window, one controller listening to a recorder, and a way to feed it SDL events
// the way the window thread and the main loop do.
class InputTest : public ::testing::Test
{
protected:
    // The class must be registered before a window of it is created, and the window must exist
    // before the controller that is given it. Both devices get their listener before the first
    // delivery.
    InputTest()
    {
        Platform::CMessageWindow::RegisterClass("InputTestClass", &NoProc);
        m_pWindow = Platform::CMessageWindow::Create("InputTestClass", "InputTestWindow");
        m_pController = m_kInput.CreateController(nullptr, m_pWindow);
        m_pController->GetKeyboard()->SetListener(&m_kRecorder);
        m_pController->GetMouse()->SetListener(&m_kRecorder);
        // Whatever setup left in the message queue is flushed here and then forgotten, so that
        // each test starts with an empty list and its counts hold only its own events.
        Deliver();
        m_kRecorder.heard.clear();
    }
    ~InputTest() override
    {
        // This body runs before the members are destroyed, so the input library still exists while
        // its window goes away. The window goes before its class.
        Platform::CMessageWindow::Destroy(m_pWindow);
        Platform::CMessageWindow::UnregisterClass("InputTestClass");
    }

    void Feed(const SDL_Event& event)
    {
        const Platform::SdlTranslation t = Platform::CSdlEventTranslator::Translate(event, 7, 9);
        // One event can give a raw message, a text unit or both: Return gives both. The raw
        // message is posted first, so the key is heard before its character.
        if (t.hasRaw)
            Platform::CMessageWindow::PostRawInput(t.raw);
        if (t.hasText)
            Platform::CMessageWindow::PostKeyboardText(t.textUnit);
    }
    // Drains the main thread's messages into the library, then delivers the frame's events.
    void Deliver()
    {
        Platform::WindowMessage message;
        // The queue is emptied completely before Update, otherwise part of what was fed would slip
        // into a later frame.
        while (Platform::CMessageWindow::Peek(message))
            m_kInput.HandleMessage(message);
        m_kInput.Update();
    }

    // Callers in these tests leave the scan code unknown, so the expected codes rest on the key
    // symbol. Modifiers are set by the caller on the returned event.
    static SDL_Event Key(SDL_Keycode key, bool down, bool repeat = false,
                         SDL_Scancode scan = SDL_SCANCODE_UNKNOWN)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scan;
        event.key.repeat = repeat ? 1 : 0;
        return event;
    }
    static SDL_Event Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The text goes into a fixed array inside the event; snprintf cuts what does not fit and
        // still ends it with a zero.
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        return event;
    }
    static SDL_Event Button(uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        return event;
    }

    ZorInput::CInput m_kInput;
    Platform::CMessageWindow* m_pWindow = nullptr;
    // Handed out by the input object, which the fixture leaves in charge of it: nothing here
    // deletes it.
    ZorInput::CInputWin32* m_pController = nullptr;
    CRecorder m_kRecorder;
};

struct KeyCase
{
    const char* name;
    SDL_Keycode key;
    int32_t code;
    uint16_t character = 0; // what the press types where SDL sends no text
};

TEST_F(InputTest, KeysGiveTheirCodes)
{
    // The codes can be checked by counting: A is 10 and Z is 35, which fits 26 letters; F1 follows
    // at 36 and F15 is 50; keypad 0 follows at 51. Return and keypad Enter share 61. A key with no
    // mapping still gives events, with code 144.
    const KeyCase cases[] = {
        {"A", SDLK_a, 10},
        {"F1", SDLK_F1, 36},
        {"keypad 0", SDLK_KP_0, 51},
        {"Return", SDLK_RETURN, 61, 13},
        {"keypad Enter", SDLK_KP_ENTER, 61, 13},
        {"Escape", SDLK_ESCAPE, 64, 27},
        {"right Shift", SDLK_RSHIFT, 73},
        {"left Control", SDLK_LCTRL, 75},
        {"right Alt", SDLK_RALT, 77},
        {"Left", SDLK_LEFT, 103},
        {"Page Up", SDLK_PAGEUP, 133},
        {"digit 1", SDLK_1, 1},
        {"Z", SDLK_z, 35},
        {"F15", SDLK_F15, 50},
        {"unmapped", SDLK_CALCULATOR, 144},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_kRecorder.heard.clear();
        Feed(Key(c.key, true));
        Feed(Key(c.key, false));
        Deliver();
        // A typed character adds one entry between press and release. Return gives three: down 61,
        // down -1 with character 13, up 61. The key A gives two, because no text event is fed for
        // it.
        const size_t typed = c.character ? 1 : 0;
        // A fatal check, since the lines below index the list by this size.
        ASSERT_EQ(m_kRecorder.heard.size(), 2u + typed);
        EXPECT_EQ(m_kRecorder.heard[0].kind, "down");
        EXPECT_EQ(m_kRecorder.heard[0].code, c.code);
        if (typed)
        {
            EXPECT_EQ(m_kRecorder.heard[1].kind, "down");
            EXPECT_EQ(m_kRecorder.heard[1].code, -1);
            EXPECT_EQ(m_kRecorder.heard[1].character, c.character);
        }
        EXPECT_EQ(m_kRecorder.heard[1 + typed].kind, "up");
        EXPECT_EQ(m_kRecorder.heard[1 + typed].code, c.code);
    }
}

// The keys SDL sends no text for type what the window's keyboard layout gives them; Control and
// Alt together type nothing, and a key's release types nothing.
TEST_F(InputTest, ControlKeysTypeTheirCharacters)
{
    struct Case
    {
        const char* name;
        SDL_Keycode key;
        uint16_t mod;
        uint16_t character;
    };
    // A letter with Control types its place in the alphabet: A is 1, V is 22, Z is 26. Plain V
    // expects 0 because its character would come from a separate SDL text event.
    const Case cases[] = {
        {"Return", SDLK_RETURN, KMOD_NONE, 13},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
        {"Tab", SDLK_TAB, KMOD_NONE, 9},
        {"Shift Tab", SDLK_TAB, KMOD_LSHIFT, 9},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
        {"Control A", SDLK_a, KMOD_LCTRL, 1},
        {"Control V", SDLK_v, KMOD_RCTRL, 22},
        {"Control Z", SDLK_z, KMOD_LCTRL, 26},
        {"Control Alt V", SDLK_v, KMOD_LCTRL | KMOD_RALT, 0},
        {"plain V", SDLK_v, KMOD_NONE, 0},
        {"Control 1", SDLK_1, KMOD_LCTRL, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDL_Event down = Key(c.key, true);
        down.key.keysym.mod = c.mod;
        const Platform::SdlTranslation pressed = Platform::CSdlEventTranslator::Translate(down, 0, 0);
        EXPECT_TRUE(pressed.hasRaw);
        // A 0 in the table means no text at all, not a text unit of value 0.
        EXPECT_EQ(pressed.hasText, c.character != 0);
        EXPECT_EQ(pressed.textUnit, c.character);
        // The release carries the same modifiers as the press, so a missing character is due to
        // the direction alone.
        SDL_Event up = Key(c.key, false);
        up.key.keysym.mod = c.mod;
        EXPECT_FALSE(Platform::CSdlEventTranslator::Translate(up, 0, 0).hasText);
    }
    // Through the library, Control V reaches the listener as the key and then its character.
    SDL_Event paste = Key(SDLK_v, true);
    paste.key.keysym.mod = KMOD_LCTRL;
    Feed(paste);
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 2u);
    EXPECT_EQ(m_kRecorder.heard[0].kind, "down");
    EXPECT_EQ(m_kRecorder.heard[1].code, -1);
    EXPECT_EQ(m_kRecorder.heard[1].character, 22);
}

TEST_F(InputTest, AHeldKeyGivesOnePressPairAndOneRelease)
{
    Feed(Key(SDLK_a, true));
    Feed(Text("a"));
    // Each round imitates auto-repeat: a key-down flagged as a repeat, then its text. None of the
    // three rounds may add an entry, so the total stays at press, character and release.
    for (int i = 0; i < 3; ++i)
    {
        Feed(Key(SDLK_a, true, true));
        Feed(Text("a"));
    }
    Feed(Key(SDLK_a, false));
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 3u);
    EXPECT_EQ(m_kRecorder.heard[0].kind, "down");
    EXPECT_EQ(m_kRecorder.heard[0].code, 10);
    EXPECT_EQ(m_kRecorder.heard[0].character, 0);
    EXPECT_EQ(m_kRecorder.heard[1].kind, "down");
    EXPECT_EQ(m_kRecorder.heard[1].code, -1);
    EXPECT_EQ(m_kRecorder.heard[1].character, u'a');
    EXPECT_EQ(m_kRecorder.heard[2].kind, "up");
    EXPECT_EQ(m_kRecorder.heard[2].code, 10);
}

TEST_F(InputTest, TheCharacterOfAPressIsItsFirstUtf16Unit)
{
    Feed(Key(SDLK_e, true));
    // These two bytes are UTF-8 for one character: 0xC3 gives 3, shifted left by six is 0xC0, and
    // the low bits of 0xA9 add 0x29, which makes 0xE9.
    Feed(Text("\xC3\xA9"));
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 2u);
    EXPECT_EQ(m_kRecorder.heard[1].character, 0x00E9);
}

TEST_F(InputTest, TheFiftyFirstEventOfAFrameIsDropped)
{
    // Twenty-six pairs make 52 events. The first 50 are 25 whole pairs, so the last one kept is a
    // release and the 26th pair is lost entirely.
    for (int i = 0; i < 26; ++i)
    {
        Feed(Button(SDL_BUTTON_LEFT, true));
        Feed(Button(SDL_BUTTON_LEFT, false));
    }
    Platform::WindowMessage message;
    // Deliver is not used here because its Update would hand the events over before the queue
    // length could be read.
    while (Platform::CMessageWindow::Peek(message))
        m_kInput.HandleMessage(message);
    EXPECT_EQ(m_pController->GetMouse()->QueuedEvents(), 50);
    m_kInput.Update();
    ASSERT_EQ(m_kRecorder.heard.size(), 50u);
    EXPECT_EQ(m_kRecorder.heard.back().kind, "release");
    // The next frame has room again.
    Feed(Button(SDL_BUTTON_LEFT, true));
    Deliver();
    // The list was not cleared, so this is the 50 earlier entries plus the new press.
    EXPECT_EQ(m_kRecorder.heard.size(), 51u);
}

TEST_F(InputTest, AKeyPressNeedsRoomForItsCharacter)
{
    // The characters go straight to the keyboard and fill its queue to 49. That leaves too little
    // room for a key press together with its character, so the press is refused whole.
    for (int i = 0; i < 49; ++i)
        m_pController->GetKeyboard()->HandleMessage(
            Platform::WindowMessage{nullptr, Platform::kWmChar, 'x', 0, {}});
    Feed(Key(SDLK_b, true));
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 49u);
    // The last entry is still one of the characters; a press of B would have ended the list with a
    // real key code.
    EXPECT_EQ(m_kRecorder.heard.back().code, -1);
}

TEST_F(InputTest, ButtonsGiveTheirIndices)
{
    const uint8_t buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                               SDL_BUTTON_X2};
    // Index 3 is skipped: the two extra buttons are 4 and 5. The table follows the order of the
    // array above, not SDL's own numbering, where the middle button comes before the right one.
    const int32_t indices[] = {0, 1, 2, 4, 5};
    for (uint8_t button : buttons)
        Feed(Button(button, true));
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_kRecorder.heard[i].kind, "press");
        EXPECT_EQ(m_kRecorder.heard[i].code, indices[i]);
    }
    // Nothing was released, so bits 0, 1, 2, 4 and 5 are all set and bit 3 stays clear.
    EXPECT_EQ(m_pController->GetMouse()->GetState().m_iButtons, 0b110111);
}

TEST_F(InputTest, AWheelStepDownIsMinus120)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    Feed(wheel);
    Deliver();
    ASSERT_EQ(m_kRecorder.heard.size(), 1u);
    EXPECT_EQ(m_kRecorder.heard[0].kind, "move");
    EXPECT_EQ(m_kRecorder.heard[0].wheelRelative, -120);
    EXPECT_EQ(m_kRecorder.heard[0].wheelTotal, -120);
    Feed(wheel);
    Deliver();
    // The relative value belongs to one event, while the total runs on across frames: -120 and
    // another -120 make -240.
    EXPECT_EQ(m_kRecorder.heard[1].wheelTotal, -240);
}

TEST_F(InputTest, PointerMovesAndActivationReset)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    motion.motion.xrel = 3;
    Feed(motion);
    Feed(Key(SDLK_a, true));
    Deliver();
    // The absolute position and the relative step are separate inputs: x is 30 with a step of 3,
    // and neither is computed from the other here.
    const ZorInput::MouseState& state = m_pController->GetMouse()->GetState();
    EXPECT_EQ(state.m_aAxes[0].m_iAbsolute, 30);
    EXPECT_EQ(state.m_aAxes[1].m_iAbsolute, 40);
    EXPECT_EQ(state.m_aAxes[0].m_iRelative, 3);
    EXPECT_TRUE(m_pController->GetKeyboard()->IsKeyDown(10));
    // Passed directly to the library, without the message queue, so the key state is cleared at
    // once and no Update is needed before the next check.
    m_kInput.HandleMessage(Platform::WindowMessage{nullptr, Platform::kWmActivate, 1, 0, {}});
    EXPECT_FALSE(m_pController->GetKeyboard()->IsKeyDown(10));
    // After the reset the same key counts as a new press.
    m_kRecorder.heard.clear();
    Feed(Key(SDLK_a, true));
    Deliver();
    // A single entry also shows that the reset queued no release of its own; that would have been
    // delivered here as a second one.
    EXPECT_EQ(m_kRecorder.heard.size(), 1u);
}

// The fixture is not used because it owns an input object itself, and this test needs to control
// which one is created first.
TEST(InputSingletonTest, ASecondInstanceAssertsAndReplacesTheFirst)
{
    ZorInput::CInput first;
    // Capturing starts after the first object exists, so the assertion found below comes from
    // creating the second.
    Common::CAssertCapture asserts;
    {
        ZorInput::CInput second;
        // Checked inside the inner block, while the second object is still alive.
        EXPECT_EQ(ZorInput::CInput::GetInstance(), &second);
    }
    EXPECT_TRUE(asserts.Contains("CInput is a singleton"));
}
} // namespace
