// The game's input layers and its key bindings.
#include "Src/Game/GameControls.h"

#include "Src/Game/GameControlsListener.h"
#include "ZorInput/ControllerEventArg.h"
#include "ZorInput/InputWin32.h"

namespace Gnar
{
// Offers each key and mouse event to the registered listeners until one takes it. Init connects
// this object to the keyboard and mouse; Update then drives the input library, whose events reach
// the On handlers, and these all go through Walk. Listeners are held as plain pointers, so each
// must be removed before it is destroyed. The key table is separate state, which BindKey fills
// from the two binding arrays.
CGameControls::CGameControls()
{
    for (auto& layer : m_akLayers)
        layer.Reset(kLayerCapacity);
    for (int32_t& action : m_aKeyToAction)
        action = -1;
    // With no code stored yet, the first BindKey for an action has no old table entry to clear.
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        m_aPrimaryKeys[i] = ZorInput::kNoKeyCode;
        m_aSecondaryKeys[i] = ZorInput::kNoKeyCode;
    }
}

CGameControls::~CGameControls()
{
    for (auto& layer : m_akLayers)
        layer.Clear();
}

bool CGameControls::Init(int, int, int, Platform::CRenderWindow* renderWindow,
                         Platform::CMessageWindow* inputWindow)
{
    ZorInput::CInputWin32* controller = m_kInput.CreateController(renderWindow, inputWindow);
    // After a failed first Init the device pointers stay null, and GetMousePosition reports 0, 0.
    if (!controller)
        return false;
    m_pKeyboard = controller->GetKeyboard();
    m_pMouse = controller->GetMouse();
    m_pKeyboard->SetListener(this);
    m_pMouse->SetListener(this);
    RebuildKeyTable();
    return true;
}

void CGameControls::Update(float)
{
    m_kInput.Update();
}

// Returns the first listener whose call gives true, or null. With A and B in layer 0, a true from
// B means that layers 1 and 2 never see the event.
template <typename TCall> CGameControlsListener* CGameControls::Walk(TCall call)
{
    for (auto& layer : m_akLayers)
        for (int i = 0; i < layer.Count(); ++i)
        {
            CGameControlsListener* listener = layer.GetAt(i);
            if (call(*listener))
                return listener;
        }
    return nullptr;
}

bool CGameControls::OnKeyDown(const ZorInput::CKeyEvent& event)
{
    // A press that no listener takes leaves the earlier capture in place.
    if (CGameControlsListener* taker = Walk([&](CGameControlsListener& l) { return l.KeyDown(event); }))
        m_pKeyCapture = taker;
    return true;
}

bool CGameControls::OnKeyUp(const ZorInput::CKeyEvent& event)
{
    Walk([&](CGameControlsListener& l) { return l.KeyUp(event); });
    return true;
}

bool CGameControls::OnMouseMove(const ZorInput::CMouseEvent& event)
{
    Walk([&](CGameControlsListener& l) { return l.MouseMove(event); });
    return true;
}

bool CGameControls::OnMouseDown(const ZorInput::CMouseEvent& event)
{
    if (CGameControlsListener* taker =
            Walk([&](CGameControlsListener& l) { return l.MouseDown(event, event.m_iButton); }))
        m_pMouseCapture = taker;
    return true;
}

bool CGameControls::OnMouseUp(const ZorInput::CMouseEvent& event)
{
    if (CGameControlsListener* taker =
            Walk([&](CGameControlsListener& l) { return l.MouseUp(event, event.m_iButton); }))
        m_pMouseCapture = taker;
    return true;
}

void CGameControls::AddListener(CGameControlsListener* listener)
{
    if (!listener || listener->m_iLayer < 0 || listener->m_iLayer >= CGameControlsListener::kLayerCount)
        return;
    auto& layer = m_akLayers[listener->m_iLayer];
    // A second entry would be offered the same event twice and would survive one RemoveListener
    // call.
    if (layer.Find(listener) < 0)
        layer.Append(listener);
}

// The layer must be the one the listener was added to; in another layer it is not found and
// nothing changes.
void CGameControls::RemoveListener(CGameControlsListener* listener, int layer)
{
    if (layer < 0 || layer >= CGameControlsListener::kLayerCount)
        return;
    const int position = m_akLayers[layer].Find(listener);
    if (position >= 0)
        m_akLayers[layer].RemoveAt(position);
}

void CGameControls::GetMousePosition(float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
    if (!m_pMouse)
        return;
    const ZorInput::MouseState& state = m_pMouse->GetState();
    x = static_cast<float>(state.m_aAxes[ZorInput::MouseState::kAxisX].m_iAbsolute);
    y = static_cast<float>(state.m_aAxes[ZorInput::MouseState::kAxisY].m_iAbsolute);
}

void CGameControls::RebuildKeyTable()
{
    const CConfig& config = CConfig::GetInstance();
    RebuildKeyTable(config.m_aPrimaryKeys, config.m_aSecondaryKeys);
}

void CGameControls::BindKey(int action, int32_t code, int32_t* keys)
{
    // Only key codes 0..144 are taken; 144 unbinds.
    if (code < 0 || code > ZorInput::kNoKeyCode)
        return;
    const int32_t old = keys[action];
    keys[action] = code;
    // The old entry is cleared before the new one is written, so binding the same code again still
    // ends with the action in the table. Moving action 3 from code 30 to 31 sets entry 30 to -1
    // and entry 31 to 3.
    if (old >= 0 && old < ZorInput::kNoKeyCode)
        m_aKeyToAction[old] = -1;
    if (code != ZorInput::kNoKeyCode)
        m_aKeyToAction[code] = action;
}

void CGameControls::RebuildKeyTable(const int32_t* primary, const int32_t* secondary)
{
    for (int i = 0; i < CConfig::kActionCount; ++i)
    {
        BindKey(i, primary[i], m_aPrimaryKeys);
        BindKey(i, secondary[i], m_aSecondaryKeys);
    }
}
} // namespace Gnar
