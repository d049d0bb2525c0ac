// The input library's controller list and its dispatch.
#include "ZorInput/Input.h"

#include "Common/Assert.h"
#include "ZorInput/InputWin32.h"

namespace ZorInput
{
// Owns the input controllers and passes calls on to them in list order. Updates and resets reach
// them all, while a message stops at the first controller that takes it.
CInput* CInput::s_pInstance = nullptr;

CInput::CInput()
{
    if (s_pInstance)
        Common::ShowAssert("CInput is a singleton");
    s_pInstance = this;
}

CInput::~CInput()
{
    // This instance is withdrawn from the singleton pointer after its controllers are gone, not
    // before.
    while (m_kControllers.Count() > 0)
        delete m_kControllers.RemoveAt(0);
    // A later instance may have taken the pointer over, and its registration must then stay.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CInputWin32* CInput::CreateController(Platform::CRenderWindow* renderWindow,
                                      Platform::CMessageWindow* inputWindow)
{
    // Checked before the allocation, so a refusal leaves nothing to free.
    if (m_kControllers.Count() >= m_kControllers.Capacity())
    {
        Common::ShowAssert("CInput: Controller creation failed.");
        return nullptr;
    }
    auto* controller = new CInputWin32(renderWindow, inputWindow);
    m_kControllers.Append(controller);
    return controller;
}

void CInput::Update()
{
    for (int i = 0; i < m_kControllers.Count(); ++i)
        m_kControllers.GetAt(i)->Update();
}

int CInput::HandleMessage(const Platform::WindowMessage& message)
{
    m_bDispatching = true;
    int result = 1;
    // If the first controller answers 1 and the second 0, the loop ends with 0 and a third is not
    // asked.
    for (int i = 0; i < m_kControllers.Count() && result != 0; ++i)
        if (m_kControllers.GetAt(i)->HandleMessage(message) == 0)
            result = 0;
    m_bDispatching = false;
    return result;
}

void CInput::Reset()
{
    for (int i = 0; i < m_kControllers.Count(); ++i)
        m_kControllers.GetAt(i)->Reset();
}
} // namespace ZorInput
