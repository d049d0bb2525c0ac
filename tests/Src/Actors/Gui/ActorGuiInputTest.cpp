// The GUI actor at work on the sample data: it starts the interface with the game's controller,
// listens to the game's controls at layer 0, and the keys, moves with the wheel and buttons
// those deliver reach a panel of the "common" look through the interface's pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Game/GameControls.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/ObjTestSupport.h"
#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorGui/Win32/Controller.h"
#include "ZorInput/ControllerEventArg.h"

namespace
{
class ActorGuiInput : public ::testing::Test
{
protected:
    ActorGuiInput()
    {
        m_system.Init(); // without a render thread its white image and bucket are refused
        m_system.GetScreen().SetSize(800, 600);
        m_actor.SetGameControls(&m_controls);
        m_actor.Init();
    }
    ~ActorGuiInput() override { m_actor.Shutdown(); }

    static ZorInput::CMouseEvent Mouse(int32_t x, int32_t y, int32_t wheel = 0, int32_t button = 0)
    {
        ZorInput::CMouseEvent event;
        event.m_kState.m_aAxes[ZorInput::MouseState::kAxisX].m_iAbsolute = x;
        event.m_kState.m_aAxes[ZorInput::MouseState::kAxisY].m_iAbsolute = y;
        event.m_kState.m_aAxes[ZorInput::MouseState::kAxisWheel].m_iRelative = wheel;
        event.m_iButton = button;
        return event;
    }
    static ZorInput::CKeyEvent Key(int32_t code, uint16_t character = 0, uint8_t flag = 0)
    {
        ZorInput::CKeyEvent event;
        event.m_iKeyCode = code;
        event.m_uCharacter = character;
        event.m_uFlag = flag;
        return event;
    }

    Common::CAssertCapture m_asserts;
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    // Outlives the system, whose objects hold its callbacks until they go.
    GuiTest::EventLog m_log;
    ZorGui::System m_system{nullptr, nullptr};
    Gnar::CGameControls m_controls;
    Gnar::CActorGui m_actor;
};

TEST_F(ActorGuiInput, TheControlsReachAPanelOfTheCommonLookThroughTheController)
{
    ZorGui::Win32::Controller* controller = m_actor.GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(m_controls.GetLayer(0).Find(&m_actor), 0);
    ZorGui::PointerManager& pointers = m_system.GetPointerManager();
    EXPECT_EQ(pointers.FindPointer("Pointer Win32"), controller->GetPointer());
    // The game's keys map to the edit keys.
    EXPECT_EQ(controller->KeyId(105), 5);
    EXPECT_EQ(controller->KeyId(67), 11);

    ZorGui::ObjManager& manager = m_system.GetObjManager();
    ZorGui::BaseObj* panel = manager.CreateFromLook("Panel1", &manager.GetDrawnObjRoot(), "common", "Panel");
    ASSERT_NE(panel, nullptr);
    panel->SetFocusable(true);
    m_log.Listen(panel, {"PointerEnteredEvent", "PointerLeftEvent", "FocusGotEvent", "FocusLostEvent",
                         "ButtonPressedEvent", "ButtonReleasedEvent", "PointerScrolledEvent"});

    const auto frame = [&] { m_system.Update(); };
    m_controls.OnMouseMove(Mouse(100, 60));
    frame();
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusGotEvent Panel1", "PointerEnteredEvent Panel1"}));
    m_controls.OnMouseDown(Mouse(100, 60, 0, 0));
    m_controls.OnMouseMove(Mouse(100, 60, 120));
    m_controls.OnMouseUp(Mouse(100, 60, 0, 0));
    frame();
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"FocusGotEvent Panel1", "ButtonPressedEvent Panel1",
                                                      "PointerScrolledEvent Panel1", "FocusLostEvent Panel1",
                                                      "ButtonReleasedEvent Panel1"}));

    // A key reaches the pointer as its id and character; its release ends the press.
    m_controls.OnKeyDown(Key(99));
    EXPECT_EQ(controller->GetPointer()->GetPressedId(), 9);
    m_controls.OnKeyUp(Key(99));
    EXPECT_EQ(controller->GetPointer()->GetPressedId(), -1);

    m_controls.OnMouseMove(Mouse(700, 500));
    frame();
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"PointerLeftEvent Panel1"}));
}

TEST_F(ActorGuiInput, TheShutDownStopsListeningAndDeletesThePointer)
{
    m_actor.Shutdown();
    EXPECT_EQ(m_actor.GetController(), nullptr);
    EXPECT_EQ(m_controls.GetLayer(0).Count(), 0);
    EXPECT_EQ(m_system.GetPointerManager().FindPointer("Pointer Win32"), nullptr);
    // Input after it reaches nothing: the actor's handlers have no controller to hand it to,
    // and a press through the controls is taken by no one.
    EXPECT_FALSE(m_actor.MouseMove(Mouse(10, 10, 120)));
    EXPECT_FALSE(m_actor.KeyDown(Key(99, 'a')));
    m_controls.OnMouseDown(Mouse(10, 10, 0, 0));
    EXPECT_EQ(m_controls.GetMouseCapture(), nullptr);
}
} // namespace
