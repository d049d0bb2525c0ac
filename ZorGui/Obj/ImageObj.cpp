// ImageObj: its image sub-object.
#include "ZorGui/Obj/ImageObj.h"

#include <cstring>

#include "ZorGui/Obj/ObjFactory.h"
#include "ZorGui/SubObj/SubObj.h"

namespace ZorGui
{
namespace
{
const ObjFactory::Registration<ImageObj> s_registration("ImageObj");
}

ImageObj::ImageObj(const char* name, BaseObj* parent, const char* lookName, const char* protoName)
    : BaseObj(name, parent, lookName, protoName)
{
    DeclareOwnSubObj(kImgSubObjName);
}

void ImageObj::Init(BaseObj* prototype)
{
    BaseObj::Init(prototype);
    if (prototype)
        return;
    SubObj* image = SubObj::Create(kImgSubObjType, kImgSubObjName, this);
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
    if (!BaseObj::AddSubObj(subObj))
        return false;
    if (std::strcmp(subObj->GetName(), kImgSubObjName) == 0)
        m_pImgSubObj = subObj;
    return true;
}

bool ImageObj::RemoveSubObj(SubObj* subObj, bool deleteIt)
{
    if (subObj && subObj == m_pImgSubObj)
        m_pImgSubObj = nullptr;
    return BaseObj::RemoveSubObj(subObj, deleteIt);
}

void ImageObj::DeleteSubObj(SubObj* subObj)
{
    RemoveSubObj(subObj, true);
}
} // namespace ZorGui
