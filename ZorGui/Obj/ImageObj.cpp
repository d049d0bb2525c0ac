// ImageObj: its image sub-object.
#include "ZorGui/Obj/ImageObj.h"

#include <cstring>

#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/SubObj/ImgSubObj.h"

namespace ZorGui
{
namespace
{
// Shows images through one image sub-object, whose pointer is cached in m_pImgSubObj. AddSubObj
// and RemoveSubObj keep that pointer in step with the base class, and SetImage and GetImage work
// through it. Init either adds the sub-object or, given a prototype, copies the images of the
// prototype's current state.
const ObjFactory::Registration<ImageObj> s_imageObjRegistration("ImageObj");
}

ImageObj::ImageObj(const char* name, BaseObj* parent, const char* lookName, const char* protoName)
    : BaseObj(name, parent, lookName, protoName)
{
    DeclareOwnSubObj(kImgSubObjName);
}

void ImageObj::Init(BaseObj* prototype)
{
    // Must run first: SetImage below does nothing until the image sub-object has been added.
    BaseObj::Init(prototype);
    if (prototype)
    {
        const auto* images = dynamic_cast<const ImgSubObj*>(prototype->FindSubObj(kImgSubObjName));
        const StateImgSubObj* state = images ? images->GetCurrentImgState() : nullptr;
        for (int part = 0; state && part < StateImgSubObj::kPartCount; ++part)
            if (const ImgInfo* info = state->GetPart(part); info && info->GetImage())
                SetImage(info->GetImagesetName(), info->GetImageName(), part);
        return;
    }
    SubObj* image = SubObj::Create(kImgSubObjType, kImgSubObjName, this);
    // A refused sub-object still belongs to this method, which has to delete it.
    if (image && !AddSubObj(image))
        delete image;
}

void ImageObj::Release()
{
    m_pImgSubObj = nullptr;
    BaseObj::Release();
}

bool ImageObj::AddSubObj(SubObj* subObj)
{
    // The pointer is cached only once the base class has accepted the sub-object.
    if (!BaseObj::AddSubObj(subObj))
        return false;
    if (std::strcmp(subObj->GetName(), kImgSubObjName) == 0)
        m_pImgSubObj = subObj;
    return true;
}

bool ImageObj::RemoveSubObj(SubObj* subObj, bool deleteIt)
{
    // Cleared before the base call, which may delete the sub-object.
    if (subObj && subObj == m_pImgSubObj)
        m_pImgSubObj = nullptr;
    return BaseObj::RemoveSubObj(subObj, deleteIt);
}

void ImageObj::SetImage(const char* imageset, const char* image, int part)
{
    auto* images = dynamic_cast<ImgSubObj*>(m_pImgSubObj);
    if (!images || part < 0 || part >= StateImgSubObj::kPartCount)
        return;
    StateImgSubObj* state = images->GetCurrentImgState();
    if (!state)
    {
        // With no current state, the image goes to state 0, which is reused if it exists, so
        // repeated calls do not add duplicates.
        const char* const enabled = GetStateName(0);
        state = images->FindImgState(enabled);
        if (!state)
            state = static_cast<StateImgSubObj*>(images->AddState(enabled, nullptr));
        // Also as the default while there is none, so the object's next state keeps it shown.
        if (*images->GetDefaultStateName())
            images->SetState(enabled);
        else
            images->SetDefaultState(enabled);
    }
    if (!state)
        return;
    // Only the current state changes; images of the other states stay as they were.
    state->MakePart(part)->SetImage(imageset, image);
    InvalidateRedraw();
}

const char* ImageObj::GetImage(int part) const
{
    const auto* images = dynamic_cast<const ImgSubObj*>(m_pImgSubObj);
    const StateImgSubObj* state = images ? images->GetCurrentImgState() : nullptr;
    const ImgInfo* info = state ? state->GetPart(part) : nullptr;
    return info ? info->GetImageName() : nullptr;
}

void ImageObj::DeleteSubObj(SubObj* subObj)
{
    RemoveSubObj(subObj, true);
}
} // namespace ZorGui
