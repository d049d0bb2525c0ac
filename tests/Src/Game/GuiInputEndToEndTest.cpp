// Input end to end: the program started as a player starts it, a layout of the sample look read
// from a data folder, and SDL mouse and key events pushed into the game window's queue. They
// travel the program's own path (the window thread, the input window, the input library, the
// game's controls, the GUI actor and its controller) and each frame's GUI update turns them into
// the layout's events, in order. Run on SDL's dummy driver and in a real window under Xvfb.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Window/MessageWindow.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Game/Game.h"
#include "Src/Game/HeadlessProgramFolder.h"
#include "Src/Gfx/Renderer.h"
#include "Support/TempFolder.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/ObjTestSupport.h"
#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/System.h"
#include "ZorGui/Win32/Controller.h"
#include "ZorRenderer/RenderThread.h"

namespace
{
using Gnar::CGame;

struct KeyPress
{
    int32_t id;
    int32_t character;
    bool operator==(const KeyPress&) const = default;
};
std::vector<KeyPress> s_keys;

// No edit box exists yet: this node takes key presses as one does and records them; the left
// and right buttons go on to the node's own handling.
class KeyField : public ZorGui::Node
{
public:
    using Node::Node;
    bool OnButtonPressed(ZorGui::PointerEventArgs* args) override
    {
        if (args->m_iButtonId == 0 || args->m_iButtonId == 12)
            return Node::OnButtonPressed(args);
        s_keys.push_back({args->m_iButtonId, args->m_iCharacter});
        return true;
    }
};

// A box of the sample look's panel (40, 30, 256 x 128) that takes the focus, holding a key field
// at (56, 46), 64 x 32.
constexpr const char* kLayout = "<Layout>"
                                "<Size scale_x='1' offset_x='0' scale_y='1' offset_y='0'/>"
                                "<Child name='Box' look='common' proto='Panel'>"
                                "<Position scale_x='0' offset_x='40' scale_y='0' offset_y='30'/>"
                                "<Focusable value='1'/>"
                                "<Child name='Field'>"
                                "<Position scale_x='0' offset_x='16' scale_y='0' offset_y='16'/>"
                                "<Size scale_x='0' offset_x='64' scale_y='0' offset_y='32'/>"
                                "<InteractEnabled value='1'/>"
                                "</Child></Child></Layout>";

class GuiInputEndToEnd : public ::testing::TestWithParam<bool>
{
protected:
    GuiInputEndToEnd() : m_folder(GetParam()) {}

    void SetUp() override
    {
        if (GetParam() && !std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display to open the window on";
        if (!m_folder.IsOwnConfiguration())
            GTEST_SKIP() << "the configuration of this process was made elsewhere: " << m_folder.UserFolder();
        CGame& game = CGame::GetInstance();
        game.SetClock([this] { return m_uNow; });
        ASSERT_TRUE(game.Init(640, 480, nullptr, false, false, nullptr));
        m_bStarted = true;
        m_pWindow = static_cast<SDL_Window*>(game.GetRenderer()->GetRenderThread()->GetWindow().GetHandle());
        ASSERT_NE(m_pWindow, nullptr);
        ZorGui::System* gui = ZorGui::System::GetInstance();
        ASSERT_NE(gui, nullptr);
        m_pPointer = gui->GetPointerManager().FindPointer(ZorGui::Win32::Controller::kPointerName);
        ASSERT_NE(m_pPointer, nullptr);
        ASSERT_EQ(m_pPointer, game.GetGuiActor()->GetController()->GetPointer());
        LoadLayout(*gui);
        ASSERT_NE(m_pBox, nullptr);
        ASSERT_NE(m_pField, nullptr);
        for (ZorGui::BaseObj* object : {m_pBox, m_pField})
            m_log.Listen(object,
                         {"PointerEnteredEvent", "PointerLeftEvent", "FocusGotEvent", "FocusLostEvent",
                          "ButtonPressedEvent", "ButtonReleasedEvent", "PointerScrolledEvent"});
        s_keys.clear();
        // What the window system sends of itself at the start is over before the test's events.
        Frames(20);
        m_log.Take();
        Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        ASSERT_TRUE(RunUntil(
            [] { return CGame::GetInstance().GetRenderer()->GetRenderThread()->GetWindow().HasFocus(); }));
    }
    void TearDown() override
    {
        if (m_bStarted)
            CGame::GetInstance().Shutdown();
        m_bStarted = false;
    }

    // The layout from a data folder of its own, its untyped children made as key fields.
    void LoadLayout(ZorGui::System& gui)
    {
        const std::string data = m_folder.Folder() / "layouts";
        TestSupport::WriteFile(data + "/gui/layouts/input.layout", kLayout);
        TestSupport::CDataFolderGuard folder(data);
        const ZorGui::ObjFactory::Maker nodeMaker = ZorGui::ObjFactory::FindMaker("Node");
        ZorGui::ObjFactory::Register("Node", &ZorGui::ObjFactory::Registration<KeyField>::Make);
        ZorGui::ObjManager& manager = gui.GetObjManager();
        ZorGui::Node* layout =
            manager.LoadLayout("Input", &manager.GetDrawnObjRoot(), "gui/layouts/input.layout");
        ZorGui::ObjFactory::Register("Node", nodeMaker);
        if (!layout)
            return;
        m_pBox = layout->FindChild("Box");
        m_pField = m_pBox ? m_pBox->FindChild("Field") : nullptr;
    }

    // One turn of the main loop: the waiting messages, then a frame of 16 ms.
    void Frame()
    {
        Platform::WindowMessage message;
        while (Platform::CMessageWindow::Peek(message))
            Platform::CMessageWindow::Dispatch(message);
        m_uNow += 16;
        CGame::GetInstance().Frame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Frames until done, at most 500; then two more, so that nothing trails behind.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            Frame();
        Frames(2);
        return done();
    }
    bool PointerAt(int32_t x, int32_t y) const
    {
        int32_t px = 0, py = 0;
        m_pPointer->GetPosition(px, py);
        return px == x && py == y;
    }

    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    SDL_Event WindowEvent(Uint8 kind) const
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(m_pWindow);
        event.window.event = kind;
        return event;
    }
    void MoveTo(int32_t x, int32_t y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(m_pWindow);
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = x - m_iX;
        event.motion.yrel = y - m_iY;
        m_iX = x;
        m_iY = y;
        Push(event);
    }
    void Button(Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(m_pWindow);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = m_iX;
        event.button.y = m_iY;
        Push(event);
    }
    void Wheel(int32_t notches)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(m_pWindow);
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }
    void Key(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(m_pWindow);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        Push(event);
    }
    void Tap(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE)
    {
        Key(SDL_KEYDOWN, key, scancode, modifiers);
        Key(SDL_KEYUP, key, scancode, modifiers);
    }
    // The events heard since the last call, once as many as expected have come (or the frames
    // ran out).
    std::vector<std::string> Await(const std::vector<std::string>& expected)
    {
        std::vector<std::string> heard;
        const auto gather = [&]
        {
            for (std::string& entry : m_log.Take())
                heard.push_back(std::move(entry));
            return heard.size() >= expected.size();
        };
        RunUntil(gather);
        gather();
        return heard;
    }

    GameTest::CHeadlessProgramFolder m_folder;
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    // Outlives the program's GUI, whose objects hold its callbacks.
    GuiTest::EventLog m_log;
    uint64_t m_uNow = 1000;
    bool m_bStarted = false;
    SDL_Window* m_pWindow = nullptr;
    ZorGui::Pointer* m_pPointer = nullptr;
    ZorGui::BaseObj* m_pBox = nullptr;
    ZorGui::BaseObj* m_pField = nullptr;
    int32_t m_iX = 320;
    int32_t m_iY = 240;
};

TEST_P(GuiInputEndToEnd, PushedEventsReachTheLayoutThroughTheProgramsPath)
{
    // Into the box: it takes the focus and the pointer.
    MoveTo(200, 100);
    EXPECT_EQ(Await({"FocusGotEvent Box", "PointerEnteredEvent Box"}),
              (std::vector<std::string>{"FocusGotEvent Box", "PointerEnteredEvent Box"}));
    EXPECT_TRUE(PointerAt(200, 100));
    EXPECT_EQ(m_pPointer->GetHovered(), m_pBox);

    // Onto the key field: the box keeps the focus and hears the field's entry too.
    MoveTo(80, 60);
    const std::vector<std::string> ontoField = {"FocusGotEvent Box", "PointerLeftEvent Box",
                                                "PointerEnteredEvent Field", "PointerEnteredEvent Box"};
    EXPECT_EQ(Await(ontoField), ontoField);
    EXPECT_EQ(m_pPointer->GetHovered(), m_pField);
    EXPECT_EQ(m_pPointer->GetFocused(), m_pBox);

    // Return, then Control with V: each press, then its character, reach the field.
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Key(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    Tap(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    Key(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE);
    const std::vector<KeyPress> keys = {{8, 0}, {8, 13}, {8, 0}, {8, 22}};
    EXPECT_TRUE(RunUntil([&] { return s_keys.size() >= keys.size(); }));
    EXPECT_EQ(s_keys, keys);
    EXPECT_EQ(m_pPointer->GetPressedId(), -1) << "the releases ended the presses";
    EXPECT_TRUE(m_log.Take().empty()) << "keys fire no pointer events";

    // A click with a notch of the wheel while held: the field is pressed, the box scrolled,
    // the release drops the focus and reaches the field.
    Button(SDL_MOUSEBUTTONDOWN);
    Wheel(1);
    Button(SDL_MOUSEBUTTONUP);
    const std::vector<std::string> click = {"FocusGotEvent Box",      "ButtonPressedEvent Field",
                                            "ButtonPressedEvent Box", "PointerScrolledEvent Box",
                                            "FocusLostEvent Box",     "ButtonReleasedEvent Field",
                                            "ButtonReleasedEvent Box"};
    EXPECT_EQ(Await(click), click);
    EXPECT_EQ(m_pPointer->GetFocused(), nullptr);

    // Out of the window's layout: the field, and the box through it, are left.
    MoveTo(600, 400);
    const std::vector<std::string> out = {"PointerLeftEvent Field", "PointerLeftEvent Box"};
    EXPECT_EQ(Await(out), out);
    EXPECT_TRUE(PointerAt(600, 400));
    EXPECT_EQ(m_pPointer->GetHovered(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Window, GuiInputEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "XvfbWindow" : "DummyDriver"; });
} // namespace
