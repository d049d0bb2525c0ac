// BaseObj: the tree, the properties, the named events, the geometry and the object XML.
#include "ZorGui/Obj/BaseObj.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "ZorGui/Obj/AlphaUpdater.h"
#include "ZorGui/Obj/AutoRepeatPressUpdater.h"
#include "ZorGui/Obj/ClippingUpdater.h"
#include "ZorGui/Obj/EaseValueUpdater.h"
#include "ZorGui/Obj/EnabledUpdater.h"
#include "ZorGui/Obj/EventArgs.h"
#include "ZorGui/Obj/EventCallbackFunctorBase.h"
#include "ZorGui/Obj/FctUpdater.h"
#include "ZorGui/Obj/FocusableObjUpdater.h"
#include "ZorGui/Obj/FocusedUpdater.h"
#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/Obj/OrientationUpdater.h"
#include "ZorGui/Obj/PointerUpdater.h"
#include "ZorGui/Obj/PositionUpdater.h"
#include "ZorGui/Obj/RedrawUpdater.h"
#include "ZorGui/Obj/SizeUpdater.h"
#include "ZorGui/Obj/StateUpdater.h"
#include "ZorGui/Obj/SubObjUpdater.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/StringTable.h"
#include "ZorGui/SubObj/SubObj.h"
#include "ZorGui/System.h"
#include "ZorGui/XmlValues.h"

namespace ZorGui
{
namespace
{
// Implements a node of the GUI tree whose absolute geometry, alpha, enabling and focus derive from
// its own properties and its parent's. Setters store a property and mark updaters dirty; getters
// refresh the updater, whose Compute method asks the parent's getters in turn, so values become
// current on demand or when RunUpdaters runs. Handlers and tree changes fire named events to
// subscribed callbacks. Init copies a prototype and attaches the object, and Xml reads or writes
// children, sub-objects and properties. After Release the updaters are null, which the helpers
// here allow for.
const ObjFactory::Registration<BaseObj> s_baseObjRegistration("BaseObj");

constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kTooltipSubObj = "PrintableText__auto__";

const char* const kStateNames[BaseObj::kStateCount] = {
    "EnabledState",         "DisabledState",        "PointedState",          "FocusedState",
    "PushedState",          "SelectedEnabledState", "SelectedDisabledState", "SelectedPointedState",
    "SelectedFocusedState", "SelectedPushedState"};

// Rotations turn about the axis pointing into the screen's back.
Common::Quaternion Turn(int degrees)
{
    // About the axis (0, 0, -1), 90 degrees carry (1, 0) to (0, -1). The table of turned corners
    // in ComputeClipping relies on this direction.
    return Common::Quaternion::FromAxisAngle(float(degrees) * kDegreesToRadians,
                                             Common::Vector3(0.0f, 0.0f, -1.0f));
}

const Screen& CurrentScreen()
{
    // Returned while there is no System, so callers get a usable reference and need no null test.
    static const Screen s_none;
    System* system = System::GetInstance();
    return system ? system->GetScreen() : s_none;
}

ObjManager* CurrentManager()
{
    System* system = System::GetInstance();
    return system ? &system->GetObjManager() : nullptr;
}

uint32_t TextId(const char* text)
{
    System* system = System::GetInstance();
    return system ? system->GetStringTable().GetId(text) : StringTable::MakeId(text);
}

// At most 63 characters; null gives the empty name.
void CopyShortName(char (&out)[BaseObj::kShortNameSize], const char* text)
{
    std::snprintf(out, sizeof(out), "%s", text ? text : "");
}

void ScreenFractions(const UDim2& value, float& x, float& y)
{
    const Screen& screen = CurrentScreen();
    // The result is a fraction of the screen: scale 0.5 with offset 96 on a screen 1920 wide gives
    // 0.5 + 96 / 1920 = 0.55.
    x = value.x.scale + value.x.offset * screen.GetInverseWidth();
    y = value.y.scale + value.y.offset * screen.GetInverseHeight();
}

void ScreenPixels(const UDim2& value, float& x, float& y)
{
    const Screen& screen = CurrentScreen();
    value.ToPixels(screen.GetInverseWidth(), screen.GetInverseHeight(), x, y);
}

Common::Matrix4 Translation(float x, float y)
{
    Common::Matrix4 matrix = Common::Matrix4::Identity();
    // The translation sits in the last column, so in a product of matrices the rightmost one acts
    // on a point first. ComputeTransform is written in that order.
    matrix(0, 3) = x;
    matrix(1, 3) = y;
    return matrix;
}

// The "value" attribute as an integer; false when it is missing or no integer.
bool ReadIntValue(const TiXmlElement& element, int& value)
{
    return element.QueryIntAttribute("value", &value) == TIXML_SUCCESS;
}

// Brings an updater's value up to date; a released object keeps its last values.
template <typename U> void Refresh(const std::unique_ptr<U>& updater)
{
    if (updater)
        updater->Update();
}

template <typename U> void Dirty(const std::unique_ptr<U>& updater)
{
    if (updater)
        updater->Invalidate();
}
} // namespace

float EaseFrameMilliseconds()
{
    return CurrentScreen().GetFrameTime();
}

void EndEaseOf(BaseObj& owner)
{
    ObjEventArgs args(&owner);
    owner.OnEaseEnd(&args);
}

bool BaseObj::MakePath(const BaseObj* parent, const char* name, char (&out)[kPathSize])
{
    // snprintf returns the length it wanted to write, so a result of kPathSize or more means the
    // path was cut. Parent "root/panel" and name "ok" give "root/panel/ok". A null name or a cut
    // path empties the buffer, because a shortened path could equal that of another object.
    const int length = !name    ? -1
                       : parent ? std::snprintf(out, kPathSize, "%s/%s", parent->m_szPath, name)
                                : std::snprintf(out, kPathSize, "%s", name);
    if (length >= 0 && size_t(length) < kPathSize)
        return true;
    out[0] = 0;
    return false;
}

const char* BaseObj::GetStateName(int index)
{
    return index >= 0 && index < kStateCount ? kStateNames[index] : "Undefined";
}

BaseObj::BaseObj(const char* name, BaseObj* parent, const char* lookName, const char* protoName)
    : m_pParent(parent), m_name(name ? name : ""), m_lookName(lookName ? lookName : ""),
      m_protoName(protoName ? protoName : "")
{
    // The id is the checksum of the whole path, so the path has to be built first. The parent
    // serves only for the path and the root index at this point; it does not list this object
    // until Init calls AddChild.
    MakePath(parent, m_name.c_str(), m_szPath);
    m_uId = Common::Crc32String(m_szPath, 0xFFFFFFFFu);
    if (parent)
        m_iRootIndex = parent->m_iRootIndex;
    // Declares EnabledState, DisabledState, PointedState and FocusedState; the later entries of
    // kStateNames are not declared here.
    for (int i = 0; i <= 3; ++i)
        DeclareState(kStateNames[i]);
    for (const char* event :
         {"ChildAttachedEvent", "ChildDetachedEvent", "SubObjAddedEvent", "SubObjRemovedEvent", "DeleteEvent",
          "FocusGotEvent", "FocusLostEvent", "EndEase", "PointerMovedEvent", "PointerEnteredEvent",
          "PointerLeftEvent", "ButtonPressedEvent", "ButtonReleasedEvent", "ButtonRightPressedEvent",
          "ButtonRightReleasedEvent", "PointerScrolledEvent"})
        DeclareEvent(event);
    CreateUpdaters();
}

// Builds the updaters, then lists them in running order. Each ease stands before the updater that
// its setter marks dirty, and the matrix comes after position, size and orientation, so an eased
// step reaches the derived values in the same frame.
void BaseObj::CreateUpdaters()
{
    m_pRedrawUpdater = std::make_unique<RedrawUpdater>(this);
    m_pPositionUpdater = std::make_unique<PositionUpdater>(this);
    m_pSizeUpdater = std::make_unique<SizeUpdater>(this);
    m_pOrientationUpdater = std::make_unique<OrientationUpdater>(this);
    m_pMatrixUpdater = std::make_unique<FctUpdater<BaseObj>>(this, &BaseObj::ComputeTransform);
    m_pClippingUpdater = std::make_unique<ClippingUpdater>(this);
    m_pSubObjUpdater = std::make_unique<SubObjUpdater>(this);
    m_pStateUpdater = std::make_unique<StateUpdater>(this);
    m_pAlphaUpdater = std::make_unique<AlphaUpdater>(this);
    m_pEnabledUpdater = std::make_unique<EnabledUpdater>(this);
    m_pFocusOwnerUpdater = std::make_unique<FocusableObjUpdater>(this);
    m_pFocusedUpdater = std::make_unique<FocusedUpdater>(this);
    // An ease reads its property through the getter and writes it through the public setter with
    // mode 0, so each step marks the same updaters dirty as a direct call would.
    m_pPositionEase = std::make_unique<EaseValueUpdater<UDim2>>(
        this, [](BaseObj& o) { return o.GetPosition(); },
        [](BaseObj& o, const UDim2& v) { o.SetPosition(v, 0); });
    m_pSizeEase = std::make_unique<EaseValueUpdater<UDim2>>(
        this, [](BaseObj& o) { return o.GetSize(); }, [](BaseObj& o, const UDim2& v) { o.SetSize(v, 0); });
    m_pRotationEase = std::make_unique<EaseValueUpdater<int>>(
        this, [](BaseObj& o) { return o.GetRotation(); }, [](BaseObj& o, const int& v) { o.SetRotation(v); });
    m_pAlphaEase = std::make_unique<EaseValueUpdater<float>>(
        this, [](BaseObj& o) { return o.GetAlpha(); }, [](BaseObj& o, const float& v) { o.SetAlpha(v); });
    // These two stay out of the list below. SetInteractEnabled and SetInteractTransparent put the
    // first into the pointer list, and SetAutoRepeatPressEnabled puts the second into m_updaters.
    m_pPointerUpdater = std::make_unique<PointerUpdater>(this);
    m_pAutoRepeatUpdater = std::make_unique<AutoRepeatPressUpdater>(this);
    // The order they run in each frame.
    for (ObjUpdater* updater : std::initializer_list<ObjUpdater*>{
             m_pRedrawUpdater.get(), m_pPositionEase.get(), m_pPositionUpdater.get(), m_pSizeEase.get(),
             m_pSizeUpdater.get(), m_pRotationEase.get(), m_pOrientationUpdater.get(), m_pMatrixUpdater.get(),
             m_pClippingUpdater.get(), m_pSubObjUpdater.get(), m_pStateUpdater.get(), m_pAlphaEase.get(),
             m_pAlphaUpdater.get(), m_pEnabledUpdater.get(), m_pFocusOwnerUpdater.get(),
             m_pFocusedUpdater.get()})
        m_updaters.Append(updater);
}

// Tells the updaters held by unique_ptr fields from those handed over through AddUpdater or
// AddPointerUpdater. A field missing from this list would be deleted twice, once from the updater
// list and once by its own reset, so a new updater field has to be added here too.
bool BaseObj::IsOwnUpdater(const ObjUpdater* updater) const
{
    for (const ObjUpdater* own : std::initializer_list<const ObjUpdater*>{
             m_pRedrawUpdater.get(), m_pPositionEase.get(), m_pPositionUpdater.get(), m_pSizeEase.get(),
             m_pSizeUpdater.get(), m_pRotationEase.get(), m_pOrientationUpdater.get(), m_pMatrixUpdater.get(),
             m_pClippingUpdater.get(), m_pSubObjUpdater.get(), m_pStateUpdater.get(), m_pAlphaEase.get(),
             m_pAlphaUpdater.get(), m_pEnabledUpdater.get(), m_pFocusOwnerUpdater.get(),
             m_pFocusedUpdater.get(), m_pPointerUpdater.get(), m_pAutoRepeatUpdater.get()})
        if (own == updater)
            return true;
    return false;
}

void BaseObj::DeleteUpdaters()
{
    // The lists own what was added to them; the object's own updaters go with their fields.
    for (int i = 0; i < m_updaters.Count(); ++i)
        if (!IsOwnUpdater(m_updaters.GetAt(i)))
            delete m_updaters.GetAt(i);
    // An updater may sit in both lists. The first loop has already deleted those in m_updaters, so
    // they are skipped here, and for that test m_updaters must stay filled until this loop ends.
    for (int i = 0; i < m_pointerUpdaters.Count(); ++i)
        if (!IsOwnUpdater(m_pointerUpdaters.GetAt(i)) && m_updaters.Find(m_pointerUpdaters.GetAt(i)) < 0)
            delete m_pointerUpdaters.GetAt(i);
    m_updaters.Clear();
    m_pointerUpdaters.Clear();
    m_pRedrawUpdater.reset();
    m_pPositionUpdater.reset();
    m_pSizeUpdater.reset();
    m_pOrientationUpdater.reset();
    m_pMatrixUpdater.reset();
    m_pClippingUpdater.reset();
    m_pSubObjUpdater.reset();
    m_pStateUpdater.reset();
    m_pAlphaUpdater.reset();
    m_pEnabledUpdater.reset();
    m_pFocusOwnerUpdater.reset();
    m_pFocusedUpdater.reset();
    m_pPositionEase.reset();
    m_pSizeEase.reset();
    m_pRotationEase.reset();
    m_pAlphaEase.reset();
    m_pPointerUpdater.reset();
    m_pAutoRepeatUpdater.reset();
}

ObjUpdater* BaseObj::GetUpdaterAt(int position) const
{
    return position >= 0 && position < m_updaters.Count() ? m_updaters.GetAt(position) : nullptr;
}

void BaseObj::AddUpdater(ObjUpdater* updater)
{
    // The search keeps an updater from running twice in a frame. From here on the list owns an
    // added updater and DeleteUpdaters deletes it.
    if (updater && m_updaters.Find(updater) < 0)
        m_updaters.Append(updater);
}

void BaseObj::AddPointerUpdater(ObjUpdater* updater)
{
    if (updater && m_pointerUpdaters.Find(updater) < 0)
        m_pointerUpdaters.Append(updater);
}

void BaseObj::RunPointerUpdaters()
{
    for (int i = 0; i < m_pointerUpdaters.Count(); ++i)
        m_pointerUpdaters.GetAt(i)->Update();
}

void BaseObj::RunUpdaters()
{
    // Counted again each time: an updater's callbacks may release the object.
    for (int i = 0; i < m_updaters.Count(); ++i)
        m_updaters.GetAt(i)->Update();
}

bool BaseObj::IsPositionDirty() const
{
    return m_pPositionUpdater && m_pPositionUpdater->IsDirty();
}

bool BaseObj::IsClippingDirty() const
{
    return m_pClippingUpdater && m_pClippingUpdater->IsDirty();
}

bool BaseObj::IsEnabledDirty() const
{
    return m_pEnabledUpdater && m_pEnabledUpdater->IsDirty();
}

bool BaseObj::IsEaseRunning() const
{
    // An ease counts as running while its updater is dirty. After Release the pointers are null
    // and the answer is false.
    for (const ObjUpdater* ease : std::initializer_list<const ObjUpdater*>{
             m_pPositionEase.get(), m_pSizeEase.get(), m_pRotationEase.get(), m_pAlphaEase.get()})
        if (ease && ease->IsDirty())
            return true;
    return false;
}

void BaseObj::InvalidateRedraw()
{
    Dirty(m_pRedrawUpdater);
}

void BaseObj::InvalidatePosition()
{
    // The matrix is built from the position as well, so both are marked. The clip rectangle is not
    // marked here; the setters call InvalidateClipping themselves.
    Dirty(m_pPositionUpdater);
    Dirty(m_pMatrixUpdater);
}

void BaseObj::InvalidateSize()
{
    Dirty(m_pSizeUpdater);
    Dirty(m_pMatrixUpdater);
}

void BaseObj::InvalidateOrientation()
{
    Dirty(m_pOrientationUpdater);
    Dirty(m_pMatrixUpdater);
}

void BaseObj::InvalidateEnabled()
{
    Dirty(m_pEnabledUpdater);
}

void BaseObj::InvalidateAlpha()
{
    Dirty(m_pAlphaUpdater);
}

void BaseObj::InvalidateClipping()
{
    Dirty(m_pClippingUpdater);
}

void BaseObj::InvalidateFocusOwner()
{
    Dirty(m_pFocusOwnerUpdater);
}

void BaseObj::InvalidateFocused()
{
    Dirty(m_pFocusedUpdater);
}

void BaseObj::UpdateSubObjEachFrame(SubObj* subObj)
{
    if (m_pSubObjUpdater)
        m_pSubObjUpdater->Add(subObj);
}

void BaseObj::EasePosition(const UDim2& target, float seconds, const EaseFunction* function, int mode)
{
    if (m_pPositionEase)
        m_pPositionEase->Start(target, seconds, function, mode);
}

void BaseObj::EaseSize(const UDim2& target, float seconds, const EaseFunction* function, int mode)
{
    if (m_pSizeEase)
        m_pSizeEase->Start(target, seconds, function, mode);
}

void BaseObj::EaseRotation(int target, float seconds, const EaseFunction* function, int mode)
{
    if (m_pRotationEase)
        m_pRotationEase->Start(target, seconds, function, mode);
}

BaseObj::~BaseObj()
{
    // Release leaves empty lists and null updaters behind, so a second run here after an explicit
    // call deletes nothing twice.
    BaseObj::Release();
}

void BaseObj::Init(BaseObj* prototype)
{
    if (prototype)
    {
        // The prototype's children are rebuilt under this object, each with the original child as
        // its prototype. Without a System there is no manager and the children are left out, while
        // sub-objects and properties are still copied.
        if (ObjManager* manager = CurrentManager())
            for (int i = 0; i < prototype->GetChildCount(); ++i)
            {
                BaseObj* child = prototype->GetChildAt(i);
                manager->CreateObject(child->GetName(), this, child);
            }
        CopySubObjs(prototype);
        CopyProperties(*prototype);
    }
    // Attached only now, because CopyProperties has by then set the always-on-top flag by which
    // AddChild chooses the child's place.
    if (m_pParent)
        m_pParent->AddChild(this);
    // Needed even if the copied properties equalled the defaults: SetEnabled picks a state only
    // when its value changes.
    ApplyCurrentState();
}

void BaseObj::CopyProperties(const BaseObj& prototype)
{
    SetRotation(prototype.m_uRotation);
    SetPosition(prototype.m_kPosition, 0);
    SetSize(prototype.m_kSize, 0);
    SetInheritOrientation(prototype.m_bInheritOrientation);
    SetInheritPosition(prototype.m_bInheritPosition);
    SetInheritSize(prototype.m_bInheritSize);
    m_bVisible = prototype.m_bVisible;
    SetEnabled(prototype.m_bEnabled);
    SetAlpha(prototype.m_fAlpha);
    SetInheritAlpha(prototype.m_bInheritAlpha);
    SetClippedByParent(prototype.m_bClippedByParent);
    // The order of these calls matters. Setting transparent clears the interactive and the
    // focusable flag, so it comes after SetInteractEnabled and before SetFocusable; otherwise a
    // copied flag could be wiped out or the wrong one could win.
    SetInteractEnabled(prototype.m_bInteractEnabled);
    SetInteractTransparent(prototype.m_bInteractTransparent);
    m_bFocusKept = prototype.m_bFocusKept;
    SetFocusable(prototype.m_bFocusable);
    SetInheritFocus(prototype.m_bInheritFocus);
    SetAutoRepeatPressEnabled(prototype.m_bAutoRepeatPressEnabled);
    m_iAutoRepeatPressRate = prototype.m_iAutoRepeatPressRate;
    m_iAutoRepeatPressDelay = prototype.m_iAutoRepeatPressDelay;
    m_bChangePointerEnabled = prototype.m_bChangePointerEnabled;
    SetChangePointerState(prototype.m_szChangePointerState);
    SetTooltipText(prototype.GetTooltipText(), true);
    SetAlwaysOnTop(prototype.m_bAlwaysOnTop);
}

// Empties the object without freeing its own memory. The event entries go first, so a FireEvent
// from later steps finds nothing to call. Each list is cleared after its elements are deleted,
// which lets the destructor run this again.
void BaseObj::Release()
{
    m_declaredStates.Clear();
    m_declaredEvents.Clear();
    m_ownChildNames.Clear();
    m_ownSubObjNames.Clear();
    for (int i = 0; i < m_events.Count(); ++i)
        delete m_events.GetAt(i);
    m_events.Clear();
    // Before the sub-objects, because the sub-object updater has been given pointers to them.
    DeleteUpdaters();
    m_pTooltipText.reset();
    m_name.clear();
    m_pTooltipPrototype = nullptr;
    for (int i = 0; i < m_subObjs.Count(); ++i)
        delete m_subObjs.GetAt(i);
    m_subObjs.Clear();
    m_lookName.clear();
    m_protoName.clear();
    // Children are not deleted here: whoever takes the tree apart has to detach them first.
    if (m_children.Count() > 0)
        ENGINE_ASSERT(false, "Anormal behavior! This object should not have children");
}

void BaseObj::CopySubObjs(BaseObj* prototype)
{
    if (!prototype)
        return;
    for (int i = 0; i < prototype->GetSubObjCount(); ++i)
    {
        // Cloned with this object as owner, since AddSubObj refuses any other. A clone refused,
        // for instance because its name is already present, still belongs to this method and is
        // deleted.
        SubObj* clone = prototype->GetSubObjAt(i)->Clone(this);
        if (clone && !AddSubObj(clone))
            delete clone;
    }
}

// The tree.

BaseObj* BaseObj::GetChildAt(int position) const
{
    return position >= 0 && position < m_children.Count() ? m_children.GetAt(position) : nullptr;
}

SubObj* BaseObj::GetSubObjAt(int position) const
{
    return position >= 0 && position < m_subObjs.Count() ? m_subObjs.GetAt(position) : nullptr;
}

BaseObj* BaseObj::FindChild(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_children.Count(); ++i)
        if (std::strcmp(m_children.GetAt(i)->GetName(), name) == 0)
            return m_children.GetAt(i);
    return nullptr;
}

void BaseObj::AddChild(BaseObj* child)
{
    if (!child || m_children.Find(child) >= 0)
        return;
    // The child list is kept in two groups: normal children at 0 to m_iNormalChildCount - 1, then
    // the always-on-top ones. A normal child is inserted at the boundary: with two normal children
    // and one on top, it lands at index 2, the on-top child moves to 3 and the count becomes 3.
    if (child->m_bAlwaysOnTop)
    {
        if (m_children.Append(child) < 0)
            return;
    }
    else
    {
        if (m_children.Insert(child, m_iNormalChildCount) < 0)
            return;
        ++m_iNormalChildCount;
    }
    // Set only after the insertion, so a full list leaves the child's parent pointer as it was.
    // The event comes last and its callbacks find the child in place.
    child->m_pParent = this;
    ObjEventArgs args(child);
    FireEvent("ChildAttachedEvent", &args);
}

void BaseObj::RemoveChild(BaseObj* child)
{
    if (!child || m_children.Find(child) < 0)
        return;
    ObjEventArgs args(child);
    // Fired while the child is still attached, so callbacks can see its place in the tree.
    FireEvent("ChildDetachedEvent", &args);
    // Searched again because a callback may have moved or removed the child. A child from the
    // normal group lowers the boundary with it, or the two groups would get mixed up. The child
    // itself is not deleted.
    const int position = m_children.Find(child);
    if (position < 0)
        return;
    m_children.RemoveAt(position);
    if (position < m_iNormalChildCount)
        --m_iNormalChildCount;
    child->m_pParent = nullptr;
}

// The target counts in the list after the removal: among four children, moving 1 to 3 makes the
// child the last one. Both positions must be valid, and m_iNormalChildCount is left to the caller.
void BaseObj::MoveChild(int from, int to)
{
    if (from == to)
        return;
    BaseObj* child = m_children.RemoveAt(from);
    m_children.Insert(child, to);
}

void BaseObj::BringChildToFront(BaseObj* child)
{
    const int position = m_children.Find(child);
    if (position < 0)
        return;
    // The front is the last index of the child's own group. With five children of which three are
    // normal, a normal child goes to 2 and an on-top one to 4.
    MoveChild(position, position < m_iNormalChildCount ? m_iNormalChildCount - 1 : m_children.Count() - 1);
}

void BaseObj::SendChildToBack(BaseObj* child)
{
    const int position = m_children.Find(child);
    if (position < 0)
        return;
    // The back is the first index of the group: 0 for a normal child, m_iNormalChildCount for one
    // on top.
    MoveChild(position, position < m_iNormalChildCount ? 0 : m_iNormalChildCount);
}

void BaseObj::SetAlwaysOnTop(bool onTop)
{
    if (!m_pParent || onTop == (m_bAlwaysOnTop != 0))
        return;
    // The flag is set before regrouping, so a child not yet in the parent's list carries it into
    // AddChild.
    m_bAlwaysOnTop = onTop;
    m_pParent->RegroupChild(this, onTop);
}

void BaseObj::RegroupChild(BaseObj* child, bool onTop)
{
    // A child not attached yet (a prototype's flag copied during its Init) is placed by
    // AddChild according to its flag.
    const int position = m_children.Find(child);
    // Must be called only when the flag has really changed, which SetAlwaysOnTop checks; a
    // repeated call would shift the boundary without a child crossing it.
    if (position < 0)
        return;
    if (onTop)
    {
        // The child leaves the normal group for the end of the list and the boundary drops by one.
        // With three normal children and one on top, raising index 1 moves it to 3 and leaves two
        // normal ones.
        MoveChild(position, m_children.Count() - 1);
        if (m_iNormalChildCount == 0)
            ENGINE_ASSERT(false, "Child doesn't link to parent");
        else
            --m_iNormalChildCount;
        return;
    }
    // At index 0 it becomes the rearmost normal child, and the boundary rises by one to take it
    // in.
    MoveChild(position, 0);
    if (m_children.Count() <= m_iNormalChildCount)
        ENGINE_ASSERT(false, "Child doesn't link to parent");
    else
        ++m_iNormalChildCount;
}

// On true the sub-object belongs to this object, and Release or RemoveSubObj deletes it. On false
// the caller still owns it, whether it was refused for its owner, for a name already in use or
// because the list is full.
bool BaseObj::AddSubObj(SubObj* subObj)
{
    if (!subObj)
        return false;
    if (subObj->GetOwner() != this)
    {
        ENGINE_ASSERT(false, "Cannot add a SubObj of another object");
        return false;
    }
    if (FindSubObj(subObj->GetName()))
    {
        ENGINE_ASSERT(false, "Sub object with same name already composes this object");
        return false;
    }
    if (m_subObjs.Append(subObj) < 0)
        return false;
    SubObjEventArgs args(subObj);
    FireEvent("SubObjAddedEvent", &args);
    return true;
}

bool BaseObj::RemoveSubObj(SubObj* subObj, bool deleteIt)
{
    if (!subObj || m_subObjs.Find(subObj) < 0)
        return false;
    SubObjEventArgs args(subObj);
    FireEvent("SubObjRemovedEvent", &args);
    // The callbacks of the event may have removed the sub-object already, so its position is
    // looked up again before anything is taken out.
    const int position = m_subObjs.Find(subObj);
    if (position < 0)
        return false;
    // Taken out of the per-frame updater before the delete, or that updater would keep a dangling
    // pointer. With deleteIt false the sub-object passes to the caller.
    if (m_pSubObjUpdater)
        m_pSubObjUpdater->Remove(subObj);
    m_subObjs.RemoveAt(position);
    if (deleteIt)
        delete subObj;
    return true;
}

SubObj* BaseObj::FindSubObj(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_subObjs.Count(); ++i)
        if (std::strcmp(m_subObjs.GetAt(i)->GetName(), name) == 0)
            return m_subObjs.GetAt(i);
    return nullptr;
}

// Named events.

BaseObj::EventEntry* BaseObj::FindEvent(const char* name) const
{
    if (!name)
        return nullptr;
    // Stored names are cut to kShortNameSize - 1 characters, so only that many are compared and a
    // longer name still finds its entry. Two names that differ only beyond that length are
    // therefore the same event.
    for (int i = 0; i < m_events.Count(); ++i)
        if (std::strncmp(m_events.GetAt(i)->m_szName, name, kShortNameSize - 1) == 0)
            return m_events.GetAt(i);
    return nullptr;
}

void BaseObj::SubscribeEvent(const char* name, EventCallbackFunctorBase* callback)
{
    if (!name || !callback)
        return;
    if (EventEntry* entry = FindEvent(name))
    {
        // A callback already subscribed is not added again, so one event calls it once.
        if (entry->m_callbacks.Find(callback) < 0)
            entry->m_callbacks.Append(callback);
        return;
    }
    // Checked before the entry is built, because after entry.release() nothing would delete an
    // entry that the list refused.
    if (m_events.Count() >= m_events.Capacity())
        return;
    auto entry = std::make_unique<EventEntry>();
    CopyShortName(entry->m_szName, name);
    entry->m_callbacks.Append(callback);
    m_events.Append(entry.release());
}

bool BaseObj::UnsubscribeEvent(const char* name, EventCallbackFunctorBase* callback)
{
    EventEntry* entry = FindEvent(name);
    const int position = entry ? entry->m_callbacks.Find(callback) : -1;
    if (position < 0)
        return false;
    // The entry stays in the list even without callbacks; firing it then calls nothing and returns
    // false.
    entry->m_callbacks.RemoveAt(position);
    return true;
}

bool BaseObj::FireEvent(const char* name, EventArgs* args)
{
    const EventEntry* entry = FindEvent(name);
    if (!entry)
        return false;
    // The callbacks of the moment; each is called only while it is still subscribed, and the
    // entry is looked up again each time because a callback may release this object.
    EventCallbackFunctorBase* callbacks[kMaxCallbacks] = {};
    const int count = entry->m_callbacks.Count();
    for (int i = 0; i < count; ++i)
        callbacks[i] = entry->m_callbacks.GetAt(i);
    bool handled = false;
    for (int i = 0; i < count; ++i)
    {
        entry = FindEvent(name);
        if (!entry)
            break;
        // The result is gathered with |= so that the remaining callbacks run even after one has
        // returned true. A callback subscribed during this loop is not in the copied array and
        // waits for the next event.
        if (entry->m_callbacks.Find(callbacks[i]) >= 0)
            handled |= callbacks[i]->Call(args);
    }
    return handled;
}

// Properties.

void BaseObj::SetPosition(const UDim2& position, int mode)
{
    UDim2 value = position;
    if (mode == 1)
    {
        float targetX = 0.0f, targetY = 0.0f, currentX = 0.0f, currentY = 0.0f;
        ScreenPixels(position, targetX, targetY);
        GetAbsPositionPixels(currentX, currentY);
        value = UDim2(0.0f, targetX - currentX, 0.0f, targetY - currentY);
    }
    if (value == m_kPosition)
        return;
    m_kPosition = value;
    InvalidatePosition();
    // The clip rectangle is derived from the position too, and InvalidatePosition does not mark
    // it.
    InvalidateClipping();
}

void BaseObj::MoveBy(const UDim2& delta, int mode)
{
    UDim2 added = delta;
    if (mode == 1)
    {
        // Mode 1 turns the whole delta into screen pixels, so a scale of 0.1 on a screen 1000 wide
        // adds an offset of 100 and leaves the stored scale alone.
        float x = 0.0f, y = 0.0f;
        ScreenPixels(delta, x, y);
        added = UDim2(0.0f, x, 0.0f, y);
    }
    if (added == UDim2())
        return;
    m_kPosition = m_kPosition + added;
    InvalidatePosition();
    InvalidateClipping();
}

void BaseObj::SetSize(const UDim2& size, int mode)
{
    UDim2 value = size;
    if (mode == 1)
    {
        float targetX = 0.0f, targetY = 0.0f, currentX = 0.0f, currentY = 0.0f;
        ScreenPixels(size, targetX, targetY);
        GetAbsSizePixels(currentX, currentY);
        value = UDim2(0.0f, targetX - currentX, 0.0f, targetY - currentY);
    }
    if (value == m_kSize)
        return;
    m_kSize = value;
    InvalidateRedraw();
    InvalidateSize();
    InvalidateClipping();
}

void BaseObj::ResizeBy(const UDim2& factor, int mode)
{
    float testX = factor.x.scale + factor.x.offset, testY = factor.y.scale + factor.y.offset;
    bool zero = factor == UDim2();
    if (mode == 1)
    {
        ScreenPixels(factor, testX, testY);
        zero = testX == 0.0f && testY == 0.0f;
    }
    if (zero)
        return;
    m_kSize = UDim2(m_kSize.x.scale * factor.x.scale, m_kSize.x.offset * factor.x.offset,
                    m_kSize.y.scale * factor.y.scale, m_kSize.y.offset * factor.y.offset);
    InvalidateRedraw();
    InvalidateSize();
    InvalidateClipping();
}

void BaseObj::SetRotation(int degrees)
{
    // The remainder keeps the sign of the dividend: -90 stays -90 and becomes 270 below, while 725
    // becomes 5. The stored rotation is thus 0 to 359.
    int rotation = degrees % 360;
    if (rotation < 0)
        rotation += 360;
    if (rotation == m_uRotation)
        return;
    m_uRotation = uint16_t(rotation);
    m_kLocalOrientation = Turn(rotation);
    InvalidatePosition();
    InvalidateOrientation();
    InvalidateClipping();
}

void BaseObj::RotateBy(int degrees)
{
    const int delta = degrees % 360;
    if (delta == 0)
        return;
    // The delta is reduced first, so the sum lies between -359 and 718 and one addition and one
    // remainder are enough: 30 - 90 = -60 becomes 300, and 300 + 90 = 390 becomes 30.
    int rotation = m_uRotation + delta;
    if (rotation < 0)
        rotation += 360;
    m_uRotation = uint16_t(rotation % 360);
    m_kLocalOrientation = Turn(m_uRotation);
    InvalidateOrientation();
    InvalidateClipping();
}

void BaseObj::SetInheritOrientation(bool inherit)
{
    if (inherit == (m_bInheritOrientation != 0))
        return;
    m_bInheritOrientation = inherit;
    InvalidateOrientation();
}

void BaseObj::SetInheritPosition(bool inherit)
{
    if (inherit == (m_bInheritPosition != 0))
        return;
    m_bInheritPosition = inherit;
    InvalidatePosition();
    InvalidateClipping();
}

void BaseObj::SetInheritSize(bool inherit)
{
    if (inherit == (m_bInheritSize != 0))
        return;
    m_bInheritSize = inherit;
    InvalidateRedraw();
    InvalidateSize();
    InvalidateClipping();
}

void BaseObj::SetEnabled(bool enabled)
{
    if (enabled == (m_bEnabled != 0))
        return;
    m_bEnabled = enabled;
    // Marked before the state is chosen, because ApplyCurrentState reads IsAbsEnabled and would
    // otherwise see the old value.
    InvalidateEnabled();
    ApplyCurrentState();
}

void BaseObj::SetInheritAlpha(bool inherit)
{
    if (inherit == (m_bInheritAlpha != 0))
        return;
    m_bInheritAlpha = inherit;
    InvalidateAlpha();
    InvalidateRedraw();
}

void BaseObj::SetAlpha(float alpha)
{
    // Written as a negated comparison so that a NaN, for which every comparison is false, becomes
    // 0 instead of passing through.
    const float clamped = !(alpha > 0.0f) ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    if (clamped == m_fAlpha)
        return;
    m_fAlpha = clamped;
    InvalidateAlpha();
    InvalidateRedraw();
}

void BaseObj::SetClippedByParent(bool clipped)
{
    if (clipped == (m_bClippedByParent != 0))
        return;
    m_bClippedByParent = clipped;
    InvalidateClipping();
    InvalidateRedraw();
}

void BaseObj::SetInteractEnabled(bool enabled)
{
    if (enabled == (m_bInteractEnabled != 0))
        return;
    m_bInteractEnabled = enabled;
    if (!enabled)
        return;
    // Interactive and transparent exclude each other, so switching one on clears the other.
    // Switching interaction off only clears the flag and leaves the pointer updater listed.
    m_bInteractTransparent = 0;
    AddPointerUpdater(m_pPointerUpdater.get());
}

void BaseObj::SetAutoRepeatPressEnabled(bool enabled)
{
    m_bAutoRepeatPressEnabled = enabled;
    if (!m_pAutoRepeatUpdater)
        return;
    if (enabled)
    {
        AddUpdater(m_pAutoRepeatUpdater.get());
        return;
    }
    // Cleared as well as unlisted, so a press held at this moment does not go on repeating if the
    // option is set again. The updater stays with its field, and only its place in the list is
    // given up.
    m_pAutoRepeatUpdater->Clear();
    if (const int position = m_updaters.Find(m_pAutoRepeatUpdater.get()); position >= 0)
        m_updaters.RemoveAt(position);
}

void BaseObj::SetInteractTransparent(bool transparent)
{
    if (transparent == (m_bInteractTransparent != 0))
        return;
    m_bInteractTransparent = transparent;
    if (!transparent)
    {
        // While the object was transparent its pointer updater was out of the lists, so it has to
        // be put back here.
        if (!m_bInteractEnabled)
            AddPointerUpdater(m_pPointerUpdater.get());
        return;
    }
    m_bInteractEnabled = 0;
    if (m_bFocusable)
    {
        // The focus owner is derived from this flag, here and in descendants that look upward for
        // one, so clearing it directly needs the same invalidation as SetFocusable.
        m_bFocusable = 0;
        InvalidateFocusOwner();
    }
    // Only unlisted, not deleted: the field still owns the updater, and switching transparency off
    // adds it again. Both lists are searched because AddUpdater could have placed it in the
    // general one.
    for (Common::TSlotList<ObjUpdater*>* list : {&m_updaters, &m_pointerUpdaters})
        if (const int position = list->Find(m_pPointerUpdater.get()); position >= 0)
            list->RemoveAt(position);
}

void BaseObj::SetFocusable(bool focusable)
{
    if (focusable == (m_bFocusable != 0))
        return;
    m_bFocusable = focusable;
    InvalidateFocusOwner();
}

void BaseObj::SetInheritFocus(bool inherit)
{
    if (inherit == (m_bInheritFocus != 0))
        return;
    m_bInheritFocus = inherit;
    InvalidateFocused();
}

void BaseObj::SetChangePointerState(const char* state)
{
    CopyShortName(m_szChangePointerState, state);
}

// Derived values.

const Common::Quaternion& BaseObj::ComputeAbsOrientation()
{
    if (m_pParent && m_bInheritOrientation)
        m_kAbsOrientation = m_pParent->GetAbsOrientation().Multiply(m_kLocalOrientation);
    else
        m_kAbsOrientation = m_kLocalOrientation;
    return m_kAbsOrientation;
}

const UDim2& BaseObj::ComputeAbsSize()
{
    // Without a parent or without inheritance the size is measured against the screen directly.
    if (!m_pParent || !m_bInheritSize)
    {
        m_kAbsSize = m_kSize;
        return m_kAbsSize;
    }
    float parentX = 0.0f, parentY = 0.0f;
    // The parent's size comes as screen fractions with its offset folded in, so only the scale is
    // multiplied and the offset stays in pixels. Under a parent half a screen wide, scale 0.5 with
    // offset 10 becomes scale 0.25 with offset 10.
    m_pParent->GetAbsSize(parentX, parentY);
    m_kAbsSize =
        UDim2(m_kSize.x.scale * parentX, m_kSize.x.offset, m_kSize.y.scale * parentY, m_kSize.y.offset);
    return m_kAbsSize;
}

const UDim2& BaseObj::ComputeAbsPosition()
{
    if (!m_pParent || !m_bInheritPosition)
    {
        m_kAbsPosition = m_kPosition;
        return m_kAbsPosition;
    }
    const Common::Quaternion& orientation = m_pParent->GetAbsOrientation();
    float parentWidth = 0.0f, parentHeight = 0.0f, originX = 0.0f, originY = 0.0f;
    // The parent's size is taken in pixels but its origin as a screen fraction, because the result
    // joins them: the origin becomes the scale and the turned distance the offset.
    m_pParent->GetAbsSizePixels(parentWidth, parentHeight);
    m_pParent->GetAbsPosition(originX, originY);
    // The offset in the parent's pixels, turned with the parent, from the parent's origin.
    const Common::Vector3 local(m_kPosition.x.ToPixels(1.0f / parentWidth),
                                m_kPosition.y.ToPixels(1.0f / parentHeight), 0.0f);
    // In a parent 200 pixels wide, scale 0.5 with offset 10 is 110 pixels along x. If the parent
    // is turned by 90 degrees, (110, 0) becomes (0, -110).
    const Common::Vector3 turned = orientation.RotateVector(local);
    m_kAbsPosition = UDim2(originX, turned.x, originY, turned.y);
    return m_kAbsPosition;
}

void BaseObj::ComputeTransform()
{
    const Common::Matrix4 rotation = GetAbsOrientation().ToMatrix4();
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f;
    GetAbsSizePixels(width, height);
    GetAbsPositionPixels(x, y);
    // The halves are rounded so that the turning point falls on a whole pixel. The rightmost
    // translation moves that point to the origin, the rotation turns about it, and the left one
    // puts it in place: with x = 100 and width 40, local x 20 stays at 120 at any angle when the
    // point is also at half height.
    const float halfWidth = RoundPixel(width * 0.5f);
    const float halfHeight = RoundPixel(height * 0.5f);
    // About the pixel centre.
    m_kTransform = Translation(x + halfWidth, y + halfHeight)
                       .Multiply(rotation)
                       .Multiply(Translation(-halfWidth, -halfHeight));
    // The last row is written out exactly, so rounding in the products cannot leave a projective
    // part in the matrix or in its inverse.
    m_kTransform(3, 0) = 0.0f;
    m_kTransform(3, 1) = 0.0f;
    m_kTransform(3, 2) = 0.0f;
    m_kTransform(3, 3) = 1.0f;
    m_kInverseTransform = m_kTransform.Inverse();
}

int BaseObj::QuarterTurn()
{
    // Compares with the absolute orientation, so the parent's turn counts as well. The index is
    // the number of quarter turns, which ComputeClipping uses for its tables, and -1 stands for
    // any other angle.
    static const Common::Quaternion s_turns[4] = {Turn(0), Turn(90), Turn(180), Turn(270)};
    const Common::Quaternion& orientation = GetAbsOrientation();
    for (int i = 0; i < 4; ++i)
        if (orientation.Equals(s_turns[i]))
            return i;
    return -1;
}

void BaseObj::ComputeClipping()
{
    // Clipping by the parent already includes the clipping of its ancestors that apply to it;
    // without it only the screen limits the object.
    const Rect inherited =
        m_pParent && m_bClippedByParent ? m_pParent->GetClipRect() : CurrentScreen().GetRect();
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f;
    GetAbsSizePixels(width, height);
    GetAbsPositionPixels(x, y);
    const int quarter = QuarterTurn();
    if (quarter < 0)
    {
        // A rectangle at an odd angle has no axis-aligned clip of its own. The whole object counts
        // as visible in its own space, and the clip rectangle is just the inherited one.
        m_kLocalVisibleRect = Rect(0.0f, 0.0f, width, height);
        m_kClipRect = inherited;
        return;
    }
    // The rectangle a quarter turn covers.
    const float turnedX[4] = {x, x, x - width, x - height};
    const float turnedY[4] = {y, y - width, y - height, y};
    // Quarter turns 1 and 3 swap width and height. At (100, 50) with size 40 x 20, quarter 1
    // covers x from 100 to 120 and y from 10 to 50.
    const bool sideways = quarter == 1 || quarter == 3;
    const float turnedWidth = sideways ? height : width;
    const float turnedHeight = sideways ? width : height;
    m_kClipRect = Rect::FromPositionSize(turnedX[quarter], turnedY[quarter], turnedWidth, turnedHeight)
                      .Intersection(inherited);
    // Moved by the turned origin to make it relative to the object: with that origin at x = 100, a
    // clip starting at 120 gives a local left edge of 20.
    m_kLocalVisibleRect = m_kClipRect;
    m_kLocalVisibleRect.Move(-turnedX[quarter], -turnedY[quarter]);
}

float BaseObj::ComputeAbsAlpha()
{
    // The factors multiply down the tree, so 0.5 under a parent at 0.5 gives 0.25.
    m_fAbsAlpha = m_pParent && m_bInheritAlpha ? m_fAlpha * m_pParent->GetAbsoluteAlpha() : m_fAlpha;
    return m_fAbsAlpha;
}

bool BaseObj::ComputeAbsEnabled()
{
    // Unlike alpha or focus, this has no inherit flag: one disabled ancestor disables everything
    // below it.
    m_bAbsEnabled = m_bEnabled && (!m_pParent || m_pParent->IsAbsEnabled());
    return m_bAbsEnabled != 0;
}

BaseObj* BaseObj::ComputeFocusOwner()
{
    // The nearest focusable object, starting with this one and going up; null when there is none
    // on the way to the root.
    m_pFocusOwner = m_bFocusable ? this : (m_pParent ? m_pParent->GetFocusOwner() : nullptr);
    return m_pFocusOwner;
}

bool BaseObj::ComputeAbsFocused()
{
    // Only a child that inherits the focus follows its parent's.
    m_bAbsFocused = m_bFocused || (m_bInheritFocus && m_pParent && m_pParent->IsAbsFocused());
    return m_bAbsFocused != 0;
}

const Common::Quaternion& BaseObj::GetAbsOrientation()
{
    // Setters only mark the updater dirty, so a field read without this refresh could be stale.
    // The same holds for the getters below. The returned reference names the field itself, so
    // later changes show through it.
    Refresh(m_pOrientationUpdater);
    return m_kAbsOrientation;
}

void BaseObj::GetAbsPosition(float& x, float& y)
{
    Refresh(m_pPositionUpdater);
    ScreenFractions(m_kAbsPosition, x, y);
}

void BaseObj::GetAbsPositionPixels(float& x, float& y)
{
    Refresh(m_pPositionUpdater);
    ScreenPixels(m_kAbsPosition, x, y);
}

void BaseObj::GetAbsSize(float& x, float& y)
{
    Refresh(m_pSizeUpdater);
    ScreenFractions(m_kAbsSize, x, y);
}

void BaseObj::GetAbsSizePixels(float& width, float& height)
{
    Refresh(m_pSizeUpdater);
    ScreenPixels(m_kAbsSize, width, height);
}

const Common::Matrix4& BaseObj::GetTransform()
{
    Refresh(m_pMatrixUpdater);
    return m_kTransform;
}

const Common::Matrix4& BaseObj::GetInverseTransform()
{
    Refresh(m_pMatrixUpdater);
    return m_kInverseTransform;
}

const Rect& BaseObj::GetLocalVisibleRect()
{
    Refresh(m_pClippingUpdater);
    return m_kLocalVisibleRect;
}

const Rect& BaseObj::GetClipRect()
{
    Refresh(m_pClippingUpdater);
    return m_kClipRect;
}

bool BaseObj::IsAxisAligned()
{
    return QuarterTurn() >= 0;
}

bool BaseObj::ContainsPoint(float x, float y)
{
    // For quarter turns the clip rectangle is the exact covered area. At any other angle the point
    // is taken back into the object's own space, where the rectangle is upright again.
    if (IsAxisAligned())
        return GetClipRect().Contains(x, y);
    const Common::Vector4 local = GetInverseTransform().Transform(Common::Vector4(x, y, 0.0f, 1.0f));
    return GetLocalVisibleRect().Contains(local.x, local.y);
}

float BaseObj::GetAbsoluteAlpha()
{
    Refresh(m_pAlphaUpdater);
    return m_fAbsAlpha;
}

bool BaseObj::IsAbsEnabled()
{
    Refresh(m_pEnabledUpdater);
    return m_bAbsEnabled != 0;
}

bool BaseObj::IsAbsFocused()
{
    Refresh(m_pFocusedUpdater);
    return m_bAbsFocused != 0;
}

BaseObj* BaseObj::GetFocusOwner()
{
    Refresh(m_pFocusOwnerUpdater);
    return m_pFocusOwner;
}

bool BaseObj::HitTest(float x, float y)
{
    // Tests the clip rectangle alone, which at an odd angle is the inherited one; ContainsPoint is
    // the test that follows the turned shape.
    return GetClipRect().Contains(x, y);
}

// Handlers.

bool BaseObj::OnPointerMoved(PointerEventArgs* args)
{
    FireEvent("PointerMovedEvent", args);
    return false;
}

bool BaseObj::OnPointerEntered(PointerEventArgs* args)
{
    m_bPointed = 1;
    // The state is chosen before the event, so callbacks already see the new one. Their answer is
    // not passed on: this handler returns false either way, unlike OnPointerScrolled.
    if (m_bAutoState)
        ApplyCurrentState();
    FireEvent("PointerEnteredEvent", args);
    return false;
}

bool BaseObj::OnPointerLeft(PointerEventArgs* args)
{
    // Without this flag a held press goes on repeating after the pointer has left, until the
    // release clears it.
    if (m_bStopRepeatOnLeave && m_pAutoRepeatUpdater)
        m_pAutoRepeatUpdater->Clear();
    m_bPointed = 0;
    if (m_bAutoState)
        ApplyCurrentState();
    FireEvent("PointerLeftEvent", args);
    return false;
}

bool BaseObj::OnPointerScrolled(PointerEventArgs* args)
{
    return FireEvent("PointerScrolledEvent", args);
}

bool BaseObj::OnButtonPressed(PointerEventArgs* args)
{
    // Done before the event, whose callbacks may delete the object. The auto-repeat updater
    // delivers its repeats through this same method; Arm ignores a press with the same button and
    // character while active, so a repeat does not start the wait again.
    if (args && m_pAutoRepeatUpdater)
        m_pAutoRepeatUpdater->Arm(*args);
    // Ids 0 and 12 are the presses that match releases 1 and 13 in OnButtonReleased. Null
    // arguments give -1, which fires nothing and returns false.
    const int32_t id = args ? args->m_iButtonId : -1;
    if (id == 0)
        return FireEvent("ButtonPressedEvent", args);
    if (id == 12)
        return FireEvent("ButtonRightPressedEvent", args);
    return false;
}

bool BaseObj::OnButtonReleased(PointerEventArgs* args)
{
    if (m_pAutoRepeatUpdater)
        m_pAutoRepeatUpdater->Clear();
    const int32_t id = args ? args->m_iButtonId : -1;
    if (id == 1)
        return FireEvent("ButtonReleasedEvent", args);
    if (id == 13)
        return FireEvent("ButtonRightReleasedEvent", args);
    return false;
}

bool BaseObj::OnFocusGot(PointerEventArgs* args)
{
    m_bFocused = 1;
    // Marked before the state is chosen, because CurrentStateName reads IsAbsFocused and would
    // otherwise see the old focus.
    InvalidateFocused();
    if (m_bAutoState)
        ApplyCurrentState();
    FireEvent("FocusGotEvent", args);
    return true;
}

bool BaseObj::OnFocusLost(PointerEventArgs* args)
{
    m_bFocused = 0;
    InvalidateFocused();
    if (m_bAutoState)
        ApplyCurrentState();
    FireEvent("FocusLostEvent", args);
    return true;
}

bool BaseObj::OnEaseEnd(ObjEventArgs* args)
{
    FireEvent("EndEase", args);
    return true;
}

// States.

void BaseObj::SetState(const char* name)
{
    // The stored state is cut to the short length, so only that many characters are compared.
    // Setting the same state again leaves the state updater clean.
    if (!name || std::strncmp(name, m_szState, kShortNameSize - 1) == 0)
        return;
    CopyShortName(m_szState, name);
    if (m_pStateUpdater)
        m_pStateUpdater->Invalidate();
}

const char* BaseObj::CurrentStateName()
{
    // Disabled wins over focused, whether it comes from the object itself or from an ancestor.
    if (!IsAbsEnabled())
        return "DisabledState";
    return IsAbsFocused() ? "FocusedState" : "EnabledState";
}

void BaseObj::ApplyCurrentState()
{
    SetState(CurrentStateName());
}

// Tooltips.

void BaseObj::SetTooltipText(const char* text, bool)
{
    // Null stops after dropping the stored string and leaves the tooltip's lines; an empty text
    // clears the lines as well. As the old string is freed first, text must not be this object's
    // own GetTooltipText.
    m_pTooltipText.reset();
    if (!text)
        return;
    ClearTooltip();
    m_pTooltipText = std::make_unique<std::string>(text);
    // An empty text leaves the tooltip without a line.
    if (*text)
        SetTooltipTextId(TextId(text));
}

void BaseObj::SetTooltipTextId(uint32_t id)
{
    // Replaces the whole tooltip with this one line, whereas AddTooltipText and AddTooltipImage
    // append to it.
    ClearTooltip();
    TooltipTextLine& line = m_tooltipTextLines.Add();
    CopyShortName(line.m_szChildName, "");
    CopyShortName(line.m_szSubObjName, kTooltipSubObj);
    line.m_uTextId = id;
    line.m_uColour = kTooltipColour;
}

void BaseObj::AddTooltipText(const char* text, const char* childName, const char* subObjName, bool)
{
    if (!text || !*text)
        return;
    TooltipTextLine& line = m_tooltipTextLines.Add();
    CopyShortName(line.m_szChildName, childName);
    CopyShortName(line.m_szSubObjName, subObjName);
    line.m_uTextId = TextId(text);
    line.m_uColour = kTooltipColour;
}

void BaseObj::AddTooltipImage(const char* image, const char* imageset, const char* childName,
                              const char* subObjName)
{
    if (!image || !*image || !imageset || !*imageset)
        return;
    TooltipImageLine& line = m_tooltipImageLines.Add();
    CopyShortName(line.m_szChildName, childName);
    CopyShortName(line.m_szSubObjName, subObjName);
    CopyShortName(line.m_szImageset, imageset);
    CopyShortName(line.m_szImage, image);
}

void BaseObj::SetTooltipTextColor(const char* childName, const uint8_t (&colour)[4])
{
    if (!childName)
        return;
    uint32_t word = 0;
    // The four bytes are copied in memory order, so they match the stored word whatever the
    // machine's byte order. Only the first line with this child name is changed, and the tooltip
    // is refreshed only if the colour differs.
    std::memcpy(&word, colour, sizeof(word));
    for (TooltipTextLine& line : m_tooltipTextLines)
    {
        if (std::strcmp(line.m_szChildName, childName) != 0)
            continue;
        if (line.m_uColour != word)
        {
            line.m_uColour = word;
            RefreshTooltip();
        }
        return;
    }
}

void BaseObj::CopyTooltip(const BaseObj& other)
{
    m_pTooltipPrototype = other.m_pTooltipPrototype;
    m_tooltipTextLines = other.m_tooltipTextLines;
    m_tooltipImageLines = other.m_tooltipImageLines;
}

void BaseObj::ClearTooltip()
{
    m_pTooltipPrototype = nullptr;
    m_tooltipTextLines.RemoveAll();
    m_tooltipImageLines.RemoveAll();
}

// Object XML.

void BaseObj::Xml(TiXmlElement* element, bool write)
{
    if (!element)
        return;
    XmlChildren(element, write);
    XmlSubObjs(element, write);
    XmlProperties(element, write);
}

void BaseObj::XmlChildren(TiXmlElement* element, bool write)
{
    if (!element)
        return;
    if (write)
    {
        for (int i = 0; i < GetChildCount(); ++i)
        {
            BaseObj* child = GetChildAt(i);
            TiXmlElement& written = AddChildElement(*element, "Child");
            written.SetAttribute("name", child->GetName());
            // A "Node" is written without look and proto, and the reading branch takes their
            // absence as the sign to create one by type.
            if (std::strcmp(child->TypeName(), "Node") != 0)
            {
                written.SetAttribute("look", child->GetLookName());
                written.SetAttribute("proto", child->GetProtoName());
            }
            child->Xml(&written, true);
        }
        return;
    }
    ObjManager* manager = CurrentManager();
    if (!manager)
        return;
    for (TiXmlElement* read = element->FirstChildElement("Child"); read;
         read = read->NextSiblingElement("Child"))
    {
        const char* name = read->Attribute("name");
        if (!name)
            continue;
        const char* look = read->Attribute("look");
        const char* proto = read->Attribute("proto");
        BaseObj* child = nullptr;
        // Both attributes are needed; with only one of them the child is read as a plain Node.
        if (look && proto)
            child = manager->CreateFromLook(name, this, look, proto);
        else
            child = manager->CreateByType("Node", name, this);
        // A child that could not be created is skipped together with everything below it; the
        // others are still read.
        if (child)
            child->Xml(read, false);
    }
}

void BaseObj::XmlSubObjs(TiXmlElement* element, bool write)
{
    if (!element)
        return;
    if (write)
    {
        for (int i = 0; i < GetSubObjCount(); ++i)
        {
            SubObj* subObj = GetSubObjAt(i);
            TiXmlElement& written = AddChildElement(*element, "SubObj");
            written.SetAttribute("type", subObj->GetTypeName());
            written.SetAttribute("name", subObj->GetName());
            subObj->SerializeXml(written, true);
        }
        return;
    }
    for (TiXmlElement* read = element->FirstChildElement("SubObj"); read;
         read = read->NextSiblingElement("SubObj"))
    {
        const char* name = read->Attribute("name");
        SubObj* subObj = name ? SubObj::Create(read->Attribute("type"), name, this) : nullptr;
        if (!subObj)
            continue;
        // A name already in use, for instance by a sub-object copied from the prototype, keeps the
        // existing one; the new one is deleted and its element is not read.
        if (!AddSubObj(subObj))
        {
            delete subObj;
            continue;
        }
        subObj->SerializeXml(*read, false);
    }
}

namespace
{
// One property element: how it is read into an object and written from it.
struct PropertyXml
{
    // Plain function pointers suffice because the lambdas in the table capture nothing; the object
    // is passed in as an argument.
    const char* m_szName;
    void (*m_pRead)(BaseObj& object, const TiXmlElement& element);
    void (*m_pWrite)(const BaseObj& object, TiXmlElement& element);
};

// The setter and getter are template arguments, not function arguments, which keeps the lambdas
// free of captures. Any non-zero integer reads as true, and a missing or non-integer value leaves
// the property as it is.
template <void (BaseObj::*Set)(bool), bool (BaseObj::*Get)() const> PropertyXml Flag(const char* name)
{
    return {name,
            [](BaseObj& object, const TiXmlElement& element)
            {
                int value = 0;
                if (ReadIntValue(element, value))
                    (object.*Set)(value != 0);
            },
            [](const BaseObj& object, TiXmlElement& element)
            { element.SetAttribute("value", (object.*Get)() ? 1 : 0); }};
}

template <void (BaseObj::*Set)(int32_t), int32_t (BaseObj::*Get)() const>
PropertyXml Integer(const char* name)
{
    return {name,
            [](BaseObj& object, const TiXmlElement& element)
            {
                int value = 0;
                if (ReadIntValue(element, value))
                    (object.*Set)(value);
            },
            [](const BaseObj& object, TiXmlElement& element)
            { element.SetAttribute("value", (object.*Get)()); }};
}

// A UDim2 element read over the current value, so a missing attribute keeps its field.
template <void (BaseObj::*Set)(const UDim2&, int), const UDim2& (BaseObj::*Get)() const>
PropertyXml Dimension(const char* name)
{
    return {name,
            [](BaseObj& object, const TiXmlElement& element)
            {
                // Starting from the current value matters for partial elements: the setter
                // receives both axes at once, so fields left at zero would overwrite what the
                // object had.
                UDim2 value = (object.*Get)();
                value.ReadXml(element);
                (object.*Set)(value, 0);
            },
            [](const BaseObj& object, TiXmlElement& element) { (object.*Get)().WriteXml(element); }};
}

// In the order they are read.
const PropertyXml kProperties[] = {
    {"Rotation",
     [](BaseObj& object, const TiXmlElement& element)
     {
         int value = 0;
         // SetRotation brings the value into 0 to 359, so -90 in a file is stored, and later
         // written, as 270.
         if (ReadIntValue(element, value))
             object.SetRotation(value);
     },
     [](const BaseObj& object, TiXmlElement& element)
     { element.SetAttribute("value", object.GetRotation()); }},
    Dimension<&BaseObj::SetPosition, &BaseObj::GetPosition>("Position"),
    Dimension<&BaseObj::SetSize, &BaseObj::GetSize>("Size"),
    Flag<&BaseObj::SetInheritOrientation, &BaseObj::IsInheritOrientation>("InheritOrientation"),
    Flag<&BaseObj::SetInheritPosition, &BaseObj::IsInheritPosition>("InheritPosition"),
    Flag<&BaseObj::SetInheritSize, &BaseObj::IsInheritSize>("InheritSize"),
    Flag<&BaseObj::SetVisible, &BaseObj::IsVisible>("Visible"),
    Flag<&BaseObj::SetEnabled, &BaseObj::IsEnabled>("Enabled"),
    {"Alpha",
     [](BaseObj& object, const TiXmlElement& element)
     {
         double value = 0.0;
         // Limited while still a double, so a value such as 1e300 is not cast beyond the range of
         // a float.
         if (ReadDoubleAttribute(element, "value", value))
             object.SetAlpha(float(value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value)));
     },
     [](const BaseObj& object, TiXmlElement& element)
     { element.SetDoubleAttribute("value", object.GetAlpha()); }},
    Flag<&BaseObj::SetInheritAlpha, &BaseObj::IsInheritAlpha>("InheritAlpha"),
    Flag<&BaseObj::SetClippedByParent, &BaseObj::IsClippedByParent>("ClippedByParent"),
    Flag<&BaseObj::SetInteractEnabled, &BaseObj::IsInteractEnabled>("InteractEnabled"),
    Flag<&BaseObj::SetInteractTransparent, &BaseObj::IsInteractTransparent>("InteractTransparent"),
    Flag<&BaseObj::SetFocusKept, &BaseObj::IsFocusKept>("FocusKept"),
    Flag<&BaseObj::SetFocusable, &BaseObj::IsFocusable>("Focusable"),
    Flag<&BaseObj::SetInheritFocus, &BaseObj::IsInheritFocus>("InheritFocus"),
    Flag<&BaseObj::SetAutoRepeatPressEnabled, &BaseObj::IsAutoRepeatPressEnabled>("AutoRepeatPressEnabled"),
    Integer<&BaseObj::SetAutoRepeatPressRate, &BaseObj::GetAutoRepeatPressRate>("AutoRepeatPressRate"),
    Integer<&BaseObj::SetAutoRepeatPressDelay, &BaseObj::GetAutoRepeatPressDelay>("AutoRepeatPressDelay"),
    Flag<&BaseObj::SetChangePointerEnabled, &BaseObj::IsChangePointerEnabled>("ChangePointerEnabled"),
    {"ChangePointerState",
     [](BaseObj& object, const TiXmlElement& element)
     {
         if (const char* name = element.Attribute("name"))
             object.SetChangePointerState(name);
     },
     [](const BaseObj& object, TiXmlElement& element)
     { element.SetAttribute("name", object.GetChangePointerState()); }},
    {"TooltipText",
     [](BaseObj& object, const TiXmlElement& element)
     {
         if (const char* text = element.Attribute("value"))
             object.SetTooltipText(text, true);
     },
     [](const BaseObj& object, TiXmlElement& element)
     {
         const char* text = object.GetTooltipText();
         element.SetAttribute("value", text ? text : "");
     }},
    Flag<&BaseObj::SetAlwaysOnTop, &BaseObj::IsAlwaysOnTop>("AlwaysOnTop"),
};
// These two are indexes into kProperties, where "Rotation" is entry 0; they have to follow if
// entries are moved or inserted before them.
constexpr size_t kPosition = 1;
constexpr size_t kSize = 2;
} // namespace

void BaseObj::XmlProperties(TiXmlElement* element, bool write)
{
    if (!element)
        return;
    if (write)
        WriteProperties(*element);
    else
        ReadProperties(*element);
}

void BaseObj::ReadProperties(const TiXmlElement& element)
{
    // Runs in table order, not in the order of the file. That matters for flags which clear
    // others: InteractTransparent is applied after InteractEnabled and before Focusable. Only the
    // first element of each name is read, and a missing one leaves the property alone.
    for (const PropertyXml& property : kProperties)
        if (const TiXmlElement* read = element.FirstChildElement(property.m_szName))
            property.m_pRead(*this, *read);
    ReadImageOverrides(element);
}

void BaseObj::WriteProperties(TiXmlElement& element) const
{
    // Written first and for each object, since the early return below drops the rest. Their place
    // in the file does not affect reading, which looks elements up by name.
    for (const size_t index : {kPosition, kSize})
        kProperties[index].m_pWrite(*this, AddChildElement(element, kProperties[index].m_szName));
    // A layout's own node keeps only its placement.
    if (IsUnderDrawnRoot())
        return;
    // Position and size are passed over here because they are already written; a second element of
    // that name would never be read.
    for (size_t index = 0; index < std::size(kProperties); ++index)
        if (index != kPosition && index != kSize)
            kProperties[index].m_pWrite(*this, AddChildElement(element, kProperties[index].m_szName));
    WriteImageOverrides(element);
}

bool BaseObj::IsUnderDrawnRoot() const
{
    // True only for direct children of a drawn root: the parent must exist and have no parent
    // itself. Objects further down are written in full.
    return m_pParent && !m_pParent->m_pParent && m_pParent->m_iRootIndex == ROOT_DRAWN;
}
} // namespace ZorGui
