// BaseObj: a node of the interface's object tree. Every panel, widget, picture and pointer is
// one: a name unique among its siblings, ordered children (normal ones, then always-on-top
// ones), owned sub-objects that draw it, a unified position and size, a rotation, inherited
// orientation, position, size, alpha, enabled and focus state, clipping, tooltip lines and named
// events. Objects are made and deleted only by the ObjManager, which also registers them by the
// CRC of their path. Main thread only.
//
// Derived values (absolute orientation, size, position, transform, clip rectangles, alpha,
// enabled, focus) each belong to an updater that a change invalidates and that recomputes the
// value, through one member function each, when it is read or when the frame runs the object's
// updaters; so a value read right after its setter is current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/Math/Matrix4.h"
#include "Common/Math/Quaternion.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/SlotList.h"
#include "ZorGui/Rect.h"
#include "ZorGui/UDim.h"

class TiXmlElement;

namespace ZorGui
{
class AlphaUpdater;
class ClippingUpdater;
class EaseFunction;
template <typename T> class EaseValueUpdater;
class EnabledUpdater;
class EventArgs;
class EventCallbackFunctorBase;
class FocusableObjUpdater;
class FocusedUpdater;
class ObjUpdater;
class OrientationUpdater;
class PointerUpdater;
class AutoRepeatPressUpdater;
class PositionUpdater;
class RedrawUpdater;
class SizeUpdater;
class StateUpdater;
class SubObjUpdater;
class PointerEventArgs;
class ObjEventArgs;
class SubObj;

class BaseObj
{
public:
    static constexpr int kMaxChildren = 512;
    static constexpr int kMaxSubObjs = 128;
    static constexpr int kMaxEvents = 20;
    static constexpr int kMaxCallbacks = 5;
    static constexpr int kMaxDeclarations = 128;
    static constexpr int kMaxUpdaters = 128;
    static constexpr size_t kPathSize = 512;
    // States, event names, the pointer state and the fields of tooltip lines: 63 characters.
    static constexpr size_t kShortNameSize = 64;
    static constexpr int kStateCount = 10;
    // A state index that operations accepting it read as every state.
    static constexpr int kEveryState = 10;
    static constexpr uint32_t kTooltipColour = 0xFFFFFFFFu;

    enum ERootIndex : int32_t
    {
        ROOT_DRAWN = 0,
        ROOT_POINTER = 1,
        ROOT_LOOK = 2,
    };

    struct TooltipTextLine
    {
        char m_szChildName[kShortNameSize];
        char m_szSubObjName[kShortNameSize];
        uint32_t m_uTextId;
        uint32_t m_uColour;
    };
    struct TooltipImageLine
    {
        char m_szChildName[kShortNameSize];
        char m_szSubObjName[kShortNameSize];
        char m_szImageset[kShortNameSize];
        char m_szImage[kShortNameSize];
    };

    // The path of an object named name under parent ("%s/%s", or the name without a parent);
    // false, with out emptied, when it would pass 511 characters or name is null.
    static bool MakePath(const BaseObj* parent, const char* name, char (&out)[kPathSize]);
    // "EnabledState" .. "SelectedPushedState" for 0..9, "Undefined" for any other index.
    static const char* GetStateName(int index);

    // Copies the names (null look or prototype names become empty), builds the path and id,
    // takes the parent's root index, declares the states and events. Not yet in the parent's
    // child list: Init attaches it.
    BaseObj(const char* name, BaseObj* parent, const char* lookName, const char* protoName);
    BaseObj(const BaseObj&) = delete;
    BaseObj& operator=(const BaseObj&) = delete;

    // The class's type name, which the object manager dispatches on.
    virtual const char* TypeName() const { return "BaseObj"; }
    virtual ~BaseObj();
    // Copies the prototype (its children through the object manager, its sub-objects, its
    // properties), attaches to the parent and applies the current state.
    virtual void Init(BaseObj* prototype);
    // Frees everything the object owns but its memory; a second call frees nothing twice.
    virtual void Release();
    // A clone of each of the prototype's sub-objects, in order.
    virtual void CopySubObjs(BaseObj* prototype);
    // The hit tests of the frame's pointer pass.
    virtual void RunPointerUpdaters();
    // What changed for the derived values: the position, size and orientation take the
    // transform with them.
    virtual void InvalidateRedraw();
    virtual void InvalidatePosition();
    virtual void InvalidateSize();
    virtual void InvalidateOrientation();
    virtual void InvalidateEnabled();
    virtual void InvalidateAlpha();
    virtual void InvalidateClipping();
    virtual void InvalidateFocusOwner();
    virtual void InvalidateFocused();
    // The sub-object's per-frame call, from the next frame on.
    virtual void UpdateSubObjEachFrame(SubObj* subObj);
    // An always-on-top child at the end, a normal one after the normal children; refused
    // when the list is full.
    virtual void AddChild(BaseObj* child);
    // "ChildDetachedEvent" first, then out of the list; the child loses its parent.
    virtual void RemoveChild(BaseObj* child);
    // Refuses another object's sub-object, a taken name or a full list.
    virtual bool AddSubObj(SubObj* subObj);
    // "SubObjRemovedEvent" first, then out of the list, deleted with the flag; false when it
    // was not in the list.
    virtual bool RemoveSubObj(SubObj* subObj, bool deleteIt);
    virtual SubObj* FindSubObj(const char* name) const;
    // Mode 0 stores the value; mode 1 stores the difference between the value in screen pixels
    // and the current absolute pixel position as pure pixel offsets.
    virtual void SetPosition(const UDim2& position, int mode);
    // Eases from the current value to the target over seconds along the function (null: the
    // toolkit's BackEase) in mode 0 In, 1 Out, 2 InOut (any other mode holds the start);
    // "EndEase" when the time is up. A duration of 0 or less does nothing.
    virtual void EasePosition(const UDim2& target, float seconds, const EaseFunction* function, int mode);
    // Mode 0 adds the four components; mode 1 adds the value's screen pixels to the offsets.
    virtual void MoveBy(const UDim2& delta, int mode);
    // Modes as SetPosition, against the absolute pixel size.
    virtual void SetSize(const UDim2& size, int mode);
    virtual void EaseSize(const UDim2& target, float seconds, const EaseFunction* function, int mode);
    // Multiplies each size component by the factor's; mode 1 tests the factor for zero in
    // screen pixels.
    virtual void ResizeBy(const UDim2& factor, int mode);
    // Degrees brought into 0..359.
    virtual void SetRotation(int degrees);
    // Whole degrees, truncated toward zero on the way.
    virtual void EaseRotation(int target, float seconds, const EaseFunction* function, int mode);
    virtual void RotateBy(int degrees);
    virtual void SetInheritOrientation(bool inherit);
    virtual void SetInheritPosition(bool inherit);
    virtual void SetInheritSize(bool inherit);
    // Then the current state again.
    virtual void SetEnabled(bool enabled);
    virtual void SetInheritAlpha(bool inherit);
    // The clip rectangle contains the point.
    virtual bool HitTest(float x, float y);
    // The pointer handlers fire their events; the press and release only for their button ids.
    virtual bool OnPointerMoved(PointerEventArgs* args);
    virtual bool OnPointerEntered(PointerEventArgs* args);
    virtual bool OnPointerLeft(PointerEventArgs* args);
    virtual bool OnPointerScrolled(PointerEventArgs* args);
    virtual bool OnButtonPressed(PointerEventArgs* args);
    virtual bool OnButtonReleased(PointerEventArgs* args);
    virtual bool OnFocusGot(PointerEventArgs* args);
    virtual bool OnFocusLost(PointerEventArgs* args);
    virtual bool OnEaseEnd(ObjEventArgs* args);
    // Ignored for null or the current state; at most 63 characters kept.
    virtual void SetState(const char* name);
    // "DisabledState" when not absolutely enabled, else "FocusedState" when absolutely
    // focused, else "EnabledState".
    virtual const char* CurrentStateName();
    // Children, sub-objects, then properties, read from or written into the element.
    virtual void Xml(TiXmlElement* element, bool write);
    virtual void XmlSubObjs(TiXmlElement* element, bool write);
    virtual void XmlChildren(TiXmlElement* element, bool write);
    virtual void XmlProperties(TiXmlElement* element, bool write);

    // The tree.
    const char* GetName() const { return m_name.c_str(); }
    const char* GetPath() const { return m_szPath; }
    uint32_t GetId() const { return m_uId; }
    const char* GetLookName() const { return m_lookName.c_str(); }
    const char* GetProtoName() const { return m_protoName.c_str(); }
    BaseObj* GetParent() const { return m_pParent; }
    int32_t GetRootIndex() const { return m_iRootIndex; }
    void SetRootIndex(int32_t index) { m_iRootIndex = index; }
    int GetChildCount() const { return m_children.Count(); }
    BaseObj* GetChildAt(int position) const;
    int GetNormalChildCount() const { return m_iNormalChildCount; }
    bool IsChildListFull() const { return m_children.Count() >= m_children.Capacity(); }
    // The first direct child of that name, or null.
    BaseObj* FindChild(const char* name) const;
    // To the last (first) place of the child's group.
    void BringChildToFront(BaseObj* child);
    void SendChildToBack(BaseObj* child);
    void SetAlwaysOnTop(bool onTop);
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop != 0; }
    int GetSubObjCount() const { return m_subObjs.Count(); }
    SubObj* GetSubObjAt(int position) const;
    // The middle part's image of the named image sub-object's state (0..9 by name, 10 every
    // state it has; a state without a middle part gets one); redraws when the current state
    // changed. False when the sub-object or the state is missing.
    bool SetSubObjStateImage(const char* subObjName, const char* imageset, const char* image, int stateIndex);
    // The image name of that state's middle part, or null.
    const char* GetSubObjStateImage(const char* subObjName, int stateIndex) const;
    // The prototype of the object's look and prototype names, or null.
    BaseObj* FindPrototype() const;

    // Named events.
    // Appends the callback to the name's entry (made on the first subscription) unless it is
    // there; a sixth callback on a name and a 21st name are refused.
    void SubscribeEvent(const char* name, EventCallbackFunctorBase* callback);
    // True when the callback was in the name's entry; the entry stays.
    bool UnsubscribeEvent(const char* name, EventCallbackFunctorBase* callback);
    // Calls every callback of the name in subscription order; the OR of their results. A
    // callback taken out during the firing is not called; one added during it waits for the
    // next firing.
    bool FireEvent(const char* name, EventArgs* args);

    // Properties; each setter does nothing when the value does not change.
    const UDim2& GetPosition() const { return m_kPosition; }
    const UDim2& GetSize() const { return m_kSize; }
    int GetRotation() const { return m_uRotation; }
    bool IsInheritOrientation() const { return m_bInheritOrientation != 0; }
    bool IsInheritPosition() const { return m_bInheritPosition != 0; }
    bool IsInheritSize() const { return m_bInheritSize != 0; }
    bool IsVisible() const { return m_bVisible != 0; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsEnabled() const { return m_bEnabled != 0; }
    float GetAlpha() const { return m_fAlpha; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool IsInheritAlpha() const { return m_bInheritAlpha != 0; }
    bool IsClippedByParent() const { return m_bClippedByParent != 0; }
    void SetClippedByParent(bool clipped);
    bool IsInteractEnabled() const { return m_bInteractEnabled != 0; }
    // Enabling also clears InteractTransparent and puts the object in the pointer pass;
    // disabling leaves it there: it still takes the hover, but no pointer events.
    void SetInteractEnabled(bool enabled);
    bool IsInteractTransparent() const { return m_bInteractTransparent != 0; }
    // Setting also clears InteractEnabled and Focusable and takes the object out of the
    // pointer pass; clearing puts it in.
    void SetInteractTransparent(bool transparent);
    bool IsPointed() const { return m_bPointed != 0; }
    bool IsFocusKept() const { return m_bFocusKept != 0; }
    void SetFocusKept(bool kept) { m_bFocusKept = kept; }
    bool IsFocusable() const { return m_bFocusable != 0; }
    void SetFocusable(bool focusable);
    bool IsFocused() const { return m_bFocused != 0; }
    bool IsInheritFocus() const { return m_bInheritFocus != 0; }
    void SetInheritFocus(bool inherit);
    bool IsAutoRepeatPressEnabled() const { return m_bAutoRepeatPressEnabled != 0; }
    // Set, the held press repeats: its updater joins the list; cleared, it leaves it.
    void SetAutoRepeatPressEnabled(bool enabled);
    AutoRepeatPressUpdater* GetAutoRepeatPressUpdater() const { return m_pAutoRepeatUpdater.get(); }
    int32_t GetAutoRepeatPressRate() const { return m_iAutoRepeatPressRate; }
    void SetAutoRepeatPressRate(int32_t milliseconds) { m_iAutoRepeatPressRate = milliseconds; }
    int32_t GetAutoRepeatPressDelay() const { return m_iAutoRepeatPressDelay; }
    void SetAutoRepeatPressDelay(int32_t milliseconds) { m_iAutoRepeatPressDelay = milliseconds; }
    // Widgets whose repeat goes on outside them clear it.
    bool IsStopRepeatOnLeave() const { return m_bStopRepeatOnLeave != 0; }
    void SetStopRepeatOnLeave(bool stop) { m_bStopRepeatOnLeave = stop; }
    bool IsChangePointerEnabled() const { return m_bChangePointerEnabled != 0; }
    void SetChangePointerEnabled(bool enabled) { m_bChangePointerEnabled = enabled; }
    const char* GetChangePointerState() const { return m_szChangePointerState; }
    // At most 63 characters kept.
    void SetChangePointerState(const char* state);
    const char* GetState() const { return m_szState; }
    bool IsAutoState() const { return m_bAutoState != 0; }
    void SetAutoState(bool autoState) { m_bAutoState = autoState; }
    bool IsReleaseOnHover() const { return m_bReleaseOnHover != 0; }
    void SetReleaseOnHover(bool release) { m_bReleaseOnHover = release; }
    bool IsReleaseOutside() const { return m_bReleaseOutside != 0; }
    void SetReleaseOutside(bool release) { m_bReleaseOutside = release; }

    // Derived values, current when returned.
    const Common::Quaternion& GetAbsOrientation();
    // Screen fractions: scale + offset / screen extent per axis.
    void GetAbsPosition(float& x, float& y);
    void GetAbsPositionPixels(float& x, float& y);
    void GetAbsSize(float& x, float& y);
    void GetAbsSizePixels(float& width, float& height);
    const Common::Matrix4& GetTransform();
    const Common::Matrix4& GetInverseTransform();
    const Rect& GetLocalVisibleRect();
    const Rect& GetClipRect();
    // The absolute orientation is exactly the one of 0, 90, 180 or 270 degrees.
    bool IsAxisAligned();
    // Axis-aligned: the clip rectangle contains the point; otherwise the point through the
    // inverse transform lies in the local visible rectangle.
    bool ContainsPoint(float x, float y);
    float GetAbsoluteAlpha();
    bool IsAbsEnabled();
    bool IsAbsFocused();
    BaseObj* GetFocusOwner();

    // Tooltips.
    // Replaces TooltipText; a non-empty text also replaces the tooltip with its one line.
    void SetTooltipText(const char* text, bool flag);
    void SetTooltipTextId(uint32_t id);
    void AddTooltipText(const char* text, const char* childName, const char* subObjName, bool flag);
    void AddTooltipImage(const char* image, const char* imageset, const char* childName,
                         const char* subObjName);
    void SetTooltipTextColor(const char* childName, const uint8_t (&colour)[4]);
    // Fills a shown tooltip again; the tooltip shows with the pointer objects.
    void RefreshTooltip() {}
    void CopyTooltip(const BaseObj& other);
    // The prototype name and both line lists; TooltipText stays.
    void ClearTooltip();
    // Kept as given: the string must outlive the object. Null means "Tooltip__auto__".
    void SetTooltipPrototype(const char* name) { m_pTooltipPrototype = name; }
    const char* GetTooltipPrototype() const { return m_pTooltipPrototype; }
    const char* GetTooltipText() const { return m_pTooltipText ? m_pTooltipText->c_str() : nullptr; }
    const Common::TArray<TooltipTextLine>& GetTooltipTextLines() const { return m_tooltipTextLines; }
    const Common::TArray<TooltipImageLine>& GetTooltipImageLines() const { return m_tooltipImageLines; }

    // Updaters.
    // Runs the updater list in its order.
    void RunUpdaters();
    // Takes the updater into the list (and its ownership) unless it is there already.
    void AddUpdater(ObjUpdater* updater);
    void AddPointerUpdater(ObjUpdater* updater);
    int GetUpdaterCount() const { return m_updaters.Count(); }
    ObjUpdater* GetUpdaterAt(int position) const;
    int GetPointerUpdaterCount() const { return m_pointerUpdaters.Count(); }
    // Whether the derived value still waits for its recomputation.
    bool IsPositionDirty() const;
    bool IsClippingDirty() const;
    bool IsEnabledDirty() const;
    bool IsEaseRunning() const;

    // One function per derived value, which its updater calls: computed from the parent's
    // current values and stored.
    const Common::Quaternion& ComputeAbsOrientation();
    const UDim2& ComputeAbsSize();
    const UDim2& ComputeAbsPosition();
    void ComputeTransform();
    void ComputeClipping();
    float ComputeAbsAlpha();
    bool ComputeAbsEnabled();
    BaseObj* ComputeFocusOwner();
    bool ComputeAbsFocused();

    // What each class declares it supports and makes itself.
    const Common::TSlotList<const char*>& GetDeclaredStates() const { return m_declaredStates; }
    const Common::TSlotList<const char*>& GetDeclaredEvents() const { return m_declaredEvents; }
    const Common::TSlotList<const char*>& GetOwnChildNames() const { return m_ownChildNames; }
    const Common::TSlotList<const char*>& GetOwnSubObjNames() const { return m_ownSubObjNames; }

protected:
    void DeclareState(const char* name) { m_declaredStates.Append(name); }
    void DeclareEvent(const char* name) { m_declaredEvents.Append(name); }
    void DeclareOwnChild(const char* name) { m_ownChildNames.Append(name); }
    void DeclareOwnSubObj(const char* name) { m_ownSubObjNames.Append(name); }

private:
    struct EventEntry
    {
        char m_szName[kShortNameSize] = {};
        Common::TSlotList<EventCallbackFunctorBase*> m_callbacks{kMaxCallbacks};
    };

    EventEntry* FindEvent(const char* name) const;
    void MoveChild(int from, int to);
    // The parent's list after this object's AlwaysOnTop changed.
    void RegroupChild(BaseObj* child, bool onTop);
    // 0..3 for an absolute orientation of exactly 0, 90, 180, 270 degrees, else -1.
    int QuarterTurn();
    void ApplyCurrentState();
    // What Init copies from a prototype, each through its setter.
    void CopyProperties(const BaseObj& prototype);
    void ReadProperties(const TiXmlElement& element);
    void WriteProperties(TiXmlElement& element) const;
    // The "Image" elements: a part's image where the object differs from its prototype.
    void ReadImageOverrides(const TiXmlElement& element);
    void WriteImageOverrides(TiXmlElement& element) const;
    bool IsUnderDrawnRoot() const;
    // Makes the object's own updaters and lists them in their running order.
    void CreateUpdaters();
    bool IsOwnUpdater(const ObjUpdater* updater) const;
    void DeleteUpdaters();

    BaseObj* m_pParent;
    Common::TSlotList<BaseObj*> m_children{kMaxChildren};
    Common::TSlotList<SubObj*> m_subObjs{kMaxSubObjs};
    std::string m_name;
    char m_szPath[kPathSize] = {};
    std::string m_lookName;
    std::string m_protoName;
    uint32_t m_uId = 0;
    int32_t m_iRootIndex = ROOT_DRAWN;
    uint16_t m_uRotation = 0;
    Common::Quaternion m_kLocalOrientation;
    UDim2 m_kPosition;
    UDim2 m_kSize{1.0f, 0.0f, 1.0f, 0.0f};
    Common::Quaternion m_kAbsOrientation;
    UDim2 m_kAbsPosition;
    UDim2 m_kAbsSize{1.0f, 0.0f, 1.0f, 0.0f};
    Common::Matrix4 m_kTransform = Common::Matrix4::Identity();
    Common::Matrix4 m_kInverseTransform = Common::Matrix4::Identity();
    uint8_t m_bInheritOrientation = 1;
    uint8_t m_bInheritPosition = 1;
    uint8_t m_bInheritSize = 1;
    uint8_t m_bVisible = 1;
    uint8_t m_bEnabled = 1;
    uint8_t m_bAbsEnabled = 1;
    float m_fAlpha = 1.0f;
    uint8_t m_bInheritAlpha = 1;
    float m_fAbsAlpha = 1.0f;
    uint8_t m_bClippedByParent = 1;
    Rect m_kLocalVisibleRect;
    Rect m_kClipRect;
    uint8_t m_bInteractEnabled = 0;
    uint8_t m_bInteractTransparent = 1;
    uint8_t m_bPointed = 0;
    uint8_t m_bFocusKept = 0;
    uint8_t m_bFocusable = 0;
    BaseObj* m_pFocusOwner = nullptr;
    uint8_t m_bFocused = 0;
    uint8_t m_bInheritFocus = 0;
    uint8_t m_bAbsFocused = 0;
    uint8_t m_bAutoRepeatPressEnabled = 0;
    uint8_t m_bStopRepeatOnLeave = 1;
    int32_t m_iAutoRepeatPressRate = 60;
    int32_t m_iAutoRepeatPressDelay = 300;
    uint8_t m_bChangePointerEnabled = 0;
    char m_szChangePointerState[kShortNameSize] = {};
    const char* m_pTooltipPrototype = nullptr;
    Common::TArray<TooltipTextLine> m_tooltipTextLines;
    Common::TArray<TooltipImageLine> m_tooltipImageLines;
    std::unique_ptr<std::string> m_pTooltipText;
    int32_t m_iNormalChildCount = 0;
    uint8_t m_bAlwaysOnTop = 0;
    std::unique_ptr<RedrawUpdater> m_pRedrawUpdater;
    std::unique_ptr<PositionUpdater> m_pPositionUpdater;
    std::unique_ptr<SizeUpdater> m_pSizeUpdater;
    std::unique_ptr<OrientationUpdater> m_pOrientationUpdater;
    std::unique_ptr<ObjUpdater> m_pMatrixUpdater;
    std::unique_ptr<ClippingUpdater> m_pClippingUpdater;
    std::unique_ptr<SubObjUpdater> m_pSubObjUpdater;
    std::unique_ptr<StateUpdater> m_pStateUpdater;
    std::unique_ptr<AlphaUpdater> m_pAlphaUpdater;
    std::unique_ptr<EnabledUpdater> m_pEnabledUpdater;
    std::unique_ptr<FocusableObjUpdater> m_pFocusOwnerUpdater;
    std::unique_ptr<FocusedUpdater> m_pFocusedUpdater;
    std::unique_ptr<EaseValueUpdater<UDim2>> m_pPositionEase;
    std::unique_ptr<EaseValueUpdater<UDim2>> m_pSizeEase;
    std::unique_ptr<EaseValueUpdater<int>> m_pRotationEase;
    std::unique_ptr<EaseValueUpdater<float>> m_pAlphaEase;
    std::unique_ptr<PointerUpdater> m_pPointerUpdater;
    std::unique_ptr<AutoRepeatPressUpdater> m_pAutoRepeatUpdater;
    Common::TSlotList<ObjUpdater*> m_updaters{kMaxUpdaters};
    Common::TSlotList<ObjUpdater*> m_pointerUpdaters{kMaxUpdaters};
    Common::TSlotList<EventEntry*> m_events{kMaxEvents};
    Common::TSlotList<const char*> m_declaredStates{kMaxDeclarations};
    Common::TSlotList<const char*> m_declaredEvents{kMaxDeclarations};
    Common::TSlotList<const char*> m_ownChildNames{kMaxDeclarations};
    Common::TSlotList<const char*> m_ownSubObjNames{kMaxDeclarations};
    char m_szState[kShortNameSize] = {};
    uint8_t m_bAutoState = 1;
    uint8_t m_bReleaseOnHover = 0;
    uint8_t m_bReleaseOutside = 0;
};
} // namespace ZorGui
