// CGameControls: the game's one key and mouse listener. It owns the input library, hands every
// event to the game's listeners in three layers, remembers who took the last key and button
// press, and keeps the table from key codes to the configurable actions.
#pragma once

#include <cstdint>

#include "Common/Utils/SlotList.h"
#include "Src/Config/Config.h"
#include "ZorInput/Input.h"
#include "ZorInput/KeyCodes.h"
#include "ZorInput/KeyListener.h"
#include "ZorInput/MouseListener.h"

namespace Platform
{
class CMessageWindow;
class CRenderWindow;
} // namespace Platform

namespace ZorInput
{
class CKeyboardWin32;
class CMouseWin32;
} // namespace ZorInput

namespace Gnar
{
class CGameControlsListener;

class CGameControls : public ZorInput::CKeyListener, public ZorInput::CMouseListener
{
public:
    static constexpr int kLayerCapacity = 5;

    CGameControls();
    ~CGameControls() override;
    CGameControls(const CGameControls&) = delete;
    CGameControls& operator=(const CGameControls&) = delete;

    bool OnKeyDown(const ZorInput::CKeyEvent& event) override;
    bool OnKeyUp(const ZorInput::CKeyEvent& event) override;
    // Makes the input controller on the input window, listens to its devices and builds the
    // key table from the configuration; false when the controller cannot be made.
    virtual bool Init(int width, int height, int unused, Platform::CRenderWindow* renderWindow,
                      Platform::CMessageWindow* inputWindow);
    // Delivers every event queued this frame.
    virtual void Update(float frameMs);
    bool OnMouseMove(const ZorInput::CMouseEvent& event) override;
    bool OnMouseDown(const ZorInput::CMouseEvent& event) override;
    bool OnMouseUp(const ZorInput::CMouseEvent& event) override;

    // Appends the listener to its layer unless it is already there (or its layer is not 0..2).
    void AddListener(CGameControlsListener* listener);
    void RemoveListener(CGameControlsListener* listener, int layer);
    void GetMousePosition(float& x, float& y) const;
    // Rebuilds the key table from the bindings of the configuration (or of two arrays).
    void RebuildKeyTable();
    void RebuildKeyTable(const int32_t* primary, const int32_t* secondary);

    ZorInput::CInput& GetInput() { return m_kInput; }
    ZorInput::CKeyboardWin32* GetKeyboard() const { return m_pKeyboard; }
    ZorInput::CMouseWin32* GetMouse() const { return m_pMouse; }
    CGameControlsListener* GetMouseCapture() const { return m_pMouseCapture; }
    CGameControlsListener* GetKeyCapture() const { return m_pKeyCapture; }
    const Common::TSlotList<CGameControlsListener*>& GetLayer(int layer) const { return m_akLayers[layer]; }

    // The action of each key code, -1 for none; read directly by the listeners.
    int32_t m_aKeyToAction[ZorInput::kKeyCodeCount];
    int32_t m_aPrimaryKeys[CConfig::kActionCount];
    int32_t m_aSecondaryKeys[CConfig::kActionCount];

private:
    template <typename TCall> CGameControlsListener* Walk(TCall call);
    void BindKey(int action, int32_t code, int32_t* keys);

    CGameControlsListener* m_pMouseCapture = nullptr;
    CGameControlsListener* m_pKeyCapture = nullptr;
    Common::TSlotList<CGameControlsListener*> m_akLayers[3];
    ZorInput::CKeyboardWin32* m_pKeyboard = nullptr;
    ZorInput::CMouseWin32* m_pMouse = nullptr;
    ZorInput::CInput m_kInput;
};
} // namespace Gnar
